// Character controllers: how the player's dog and the menu dogs move.
//
// ThirdPersonController turns and runs a character from two input axes relative to a camera. It drives the
// RigidBody and CapsuleCollider of its object (added with defaults in Awake when missing), so the character is
// stopped by walls and receives trigger contacts. Input comes through the public `horizontal` / `vertical`
// fields (−1..1), which the input module or game code sets every frame, or through `axisSource` when set; this
// module knows nothing of the input module.
// The axes are read in a latched frame: when the stick leaves the dead zone, or turns more than
// kRelatchDegrees from the way it pointed when last latched (a key pressed or released), the frame becomes
// the camera's flat heading of that moment. While the stick is held, the frame turns only with the camera's
// turns that `cameraDrift` does not count (the player's own look input), so a camera swinging round behind
// the character does not steer it in circles.
//
// WalkToTarget walks its character over the navigation mesh to a target point through the NavAgent of its
// object (added in Awake when missing) and stops there; walking() and speed() feed the walking animation.
//
// Both are plain components owned by their GameObject; the camera and the target are held by handle and may be
// destroyed at any time (the controller then acts as if none were set).
#pragma once
#include <functional>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace k9 {

class RigidBody;
class CapsuleCollider;
class NavAgent;

class ThirdPersonController final : public Component {
 public:
  float horizontal = 0;              // −1 (left) .. 1 (right)
  float vertical = 0;                // −1 (back) .. 1 (forward)
  std::function<Vec2()> axisSource;  // when set, read every fixed step as (horizontal, vertical) instead
  float runSpeed = 7.0f;             // m/s at full stick
  float turnSpeed = 720.0f;          // degrees per second toward the stick direction
  float acceleration = 40.0f;        // m/s², how fast the ground speed follows the stick
  float deadZone = 0.1f;             // stick length below which the character stands
  // Radians the camera has turned by itself (recentring) since it was made; the latched frame does not follow
  // these turns. Unset: 0, plain camera-relative.
  std::function<float()> cameraDrift;
  static constexpr float kRelatchDegrees = 40.0f;

  // The camera the axes are relative to (its forward, flattened, is "up" on the stick); none: world axes
  // (vertical = +Z, horizontal = +X).
  void SetCamera(Transform* camera) { camera_ = camera ? camera->gameObject() : nullptr; }
  Transform* camera() const { return camera_ ? &camera_->transform() : nullptr; }

  // Ground speed the body made in the last fixed step, m/s (0 against a wall).
  float speed() const { return speed_; }
  // True while the character runs (speed above 0.1 m/s); the animation's run flag.
  bool moving() const { return speed_ > 0.1f; }
  // The stick direction of the last fixed step in world space, flat, length 0..1.
  Vec3 moveDirection() const { return move_; }
  // The flat world direction (unit) that "vertical = +1" means now: the latched frame while the stick is held,
  // else the camera's heading (world +Z without a camera). Bots turn a wanted direction into axes with it.
  Vec3 inputForward() const;

  void Awake() override;
  void FixedUpdate() override;

 private:
  float CameraYaw() const;  // radians, the camera's flat heading (0: +Z, positive toward +X)
  float FrameYaw() const;   // radians, the heading "vertical = +1" means now
  Ref<GameObject> camera_;
  Ref<RigidBody> body_;      // the body FixedUpdate drives
  bool held_ = false;        // the stick is out of the dead zone and the frame latched
  Vec2 latchedStick_{0, 1};  // the stick's direction (unit) when the frame was latched
  float latchedDrift_ = 0;   // cameraDrift() then
  Vec3 move_{0, 0, 0};
  float speed_ = 0;
  float drive_ = 0;  // commanded ground speed, m/s
};

class WalkToTarget final : public Component {
 public:
  float repathDistance = 0.25f;  // metres the target may move before the path is asked for again

  // The point to walk to; nullptr stops the character where it is.
  void SetTarget(Transform* target);
  Transform* target() const { return target_ ? &target_->transform() : nullptr; }

  // True while the character is on its way (a path is pending or being walked); the walking animation's flag.
  bool walking() const;
  // Current speed over the ground, m/s.
  float speed() const;
  NavAgent* agent() const { return agent_.get(); }

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  Ref<GameObject> target_;
  Ref<NavAgent> agent_;
  Vec3 lastAsked_{0, 0, 0};
  bool asked_ = false;
};

}  // namespace k9
