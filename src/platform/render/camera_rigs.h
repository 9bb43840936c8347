// Camera rigs: components that move a Camera's object each LateUpdate (after the characters have moved).
//   FollowCamera    third-person follow of a target (the dog), smoothed, pulled in front of walls
//   PathCamera      the mission's opening camera: flies along a path of points while looking at a target
//   MenuCameraRig   the main menu's two views, blended by the animation flag "DogCamera"
// Times are seconds of game time; distances metres. Targets are held as Ref handles: a destroyed target
// leaves the camera where it is.
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace k9 {

// Distance along `direction` (unit) from `from` to the first solid surface within `maxDistance` for a sphere
// of `radius`; nullopt when clear. Installed by whoever owns the physics world; unset: no wall check.
using CameraCastFn = std::function<std::optional<float>(Vec3 from, Vec3 direction, float maxDistance, float radius)>;
void SetCameraCast(CameraCastFn cast);
const CameraCastFn& CameraCast();

class FollowCamera : public Component {
 public:
  struct Settings {
    float distance = 6.0f;       // metres behind the target
    float height = 3.0f;         // metres above the target's origin
    float lookHeight = 0.9f;     // the point looked at, metres above the target's origin
    float positionLag = 6.0f;    // 1/s: how fast the camera closes on its wanted position
    float turnLag = 5.0f;        // 1/s: how fast it swings round behind the target's heading
    float collisionRadius = 0.3f;
    float minDistance = 1.2f;    // never closer than this after the wall check
    // Metres under the camera kept clear along the way back from the target: a low obstacle behind the target
    // (a counter, a seat back) pulls the camera in instead of letting it hang over the obstacle's top, which
    // would fill the bottom of the view. 0: only what lies on the straight line counts.
    float clearanceBelow = 0.0f;
    Vec2 minBounds{-1e9f, -1e9f};  // x, z clamp when no physics is installed
    Vec2 maxBounds{1e9f, 1e9f};
  };
  // The ground missions' camera and the airplane missions' lower, closer one (the cabin is narrow).
  static Settings Ground();
  static Settings Airplane();

  Ref<GameObject> target;
  Settings settings = Ground();

  // Puts the camera at its wanted pose at once (the swap to play).
  void Snap();
  void OnEnable() override;
  void LateUpdate() override;

 private:
  Vec3 Wanted(float& yaw) const;
  float yaw_ = 0;  // radians, the camera's heading around the target
  bool placed_ = false;
};

class PathCamera : public Component {
 public:
  std::vector<Vec3> points;      // world positions, flown through with a smooth (Catmull-Rom) curve
  Ref<GameObject> lookAt;        // looked at while flying; none: look along the path
  Vec3 lookOffset{0, 0.8f, 0};
  float duration = 3.0f;         // seconds from the first point to the last
  bool loop = false;

  void OnEnable() override { elapsed_ = 0; }
  void LateUpdate() override;
  // The point of the curve at `t` in 0..1.
  Vec3 Evaluate(float t) const;

 private:
  float elapsed_ = 0;
};

class MenuCameraRig : public Component {
 public:
  struct View {
    Vec3 position{0, 2, -6};
    Vec3 lookAt{0, 1, 0};
    float fieldOfView = 50.0f;
  };
  View mainView;               // the menu's wide shot
  View dogView;                // close on the dog in the garage
  float blendTime = 0.8f;      // seconds to move between views
  // The "DogCamera" flag: read from the rig's Animator (its pose's cameraAmount) when it has one; otherwise
  // set by hand and eased over blendTime seconds of real time.
  bool dogCamera = false;

  void LateUpdate() override;
  // 0 at the main view, 1 at the dog view.
  float blend() const { return blend_; }

 private:
  float blend_ = 0;
};

}  // namespace k9
