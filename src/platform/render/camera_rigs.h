// Camera rigs: components that move a Camera's object each LateUpdate (after the characters have moved).
//   FollowCamera    third-person follow of a target (the dog): smoothed, orbited by the player's look input,
//                   recentred behind the target only once it runs straight, kept clear of solids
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

// How far the centre of a sphere of `radius` can travel from `from` along `direction` (unit) before it touches a
// solid, when that is within `maxDistance`; nullopt when the way is clear. Installed by whoever owns the physics
// world; unset: no wall check.
using CameraCastFn = std::function<std::optional<float>(Vec3 from, Vec3 direction, float maxDistance, float radius)>;
void SetCameraCast(CameraCastFn cast);
const CameraCastFn& CameraCast();
// Brackets a run of casts that nothing moves between (one follow camera's wall checks in its late update): called
// with true before the first and false after the last, so that whoever installed the cast can bring its world up
// to date once for the run instead of before every cast. Unset: nothing is called.
using CameraCastRunFn = std::function<void(bool begin)>;
void SetCameraCastRun(CameraCastRunFn run);

// The player's look input of this frame, radians: x turns the view right, y tilts it up. Read once per
// FollowCamera::LateUpdate. Installed by whoever owns the input; unset: no look input.
using CameraLookFn = std::function<Vec2()>;
void SetCameraLook(CameraLookFn look);
const CameraLookFn& CameraLook();

class FollowCamera : public Component {
 public:
  struct Settings {
    float distance = 6.0f;           // metres behind the target
    float height = 3.0f;             // metres above the target's origin
    float lookHeight = 0.9f;         // the point looked at, metres above the target's origin
    float positionLag = 6.0f;        // 1/s: how fast the camera closes on its wanted position
    float turnLag = 2.5f;            // 1/s: how fast it swings round behind the target once that runs straight
    float straightTurnRate = 25.0f;  // degrees/s: the target turning slower than this for straightSeconds...
    float straightSeconds = 0.3f;    // ...while moving counts as running straight, and the camera recentres
    float lookHoldSeconds = 1.5f;    // game seconds after the player's last look input before it recentres
    // Degrees the player may orbit the arm below (the view tilts up) and above (it looks down more steeply)
    // the default height angle that distance and height make.
    float pitchMin = -10.0f;
    float pitchMax = 50.0f;
    float collisionRadius = 0.3f;  // metres kept clear of every solid round the camera
    float minDistance = 1.2f;      // metres: closer than this along the arm, the camera rises over the target instead
    // Metres above the target's origin the camera stays under, coming in closer instead (a ceiling that is a
    // look only, which the wall check cannot see).
    float maxHeight = 1e9f;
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

  // Puts the camera at its wanted pose at once, behind the target at the default height (the swap to play).
  void Snap();
  void OnEnable() override;
  void LateUpdate() override;

  // Radians the camera's view has turned about the vertical since it was made by anything but look input
  // (recentring, snaps, the view swinging after the lagging position), positive to the right. Controllers that
  // hold a stick's frame against the camera's own turns read it.
  float autoTurn() const { return autoTurn_; }
  // Radians: the arm's heading round the target (0: behind a target that faces +Z) and its tilt above the
  // default height angle (positive: more steeply down).
  float yaw() const { return yaw_; }
  float pitch() const { return pitch_; }

 private:
  Vec3 Pivot() const;
  Vec3 Wanted(bool* pulledIn) const;           // where the camera goes; *pulledIn: an obstacle brought it closer
  float Clear(Vec3 pivot, Vec3 offset) const;  // metres the camera may go along `offset` from the pivot
  Vec3 KeepClear(Vec3 pivot, Vec3 p) const;    // `p` pulled in toward the pivot until its sphere is clear
  void TrackTarget(float dt);                  // updates how long the target has run straight
  void TrackHeading(float lookTurn);           // adds this frame's turn that was not look input to autoTurn_
  float yaw_ = 0;                              // radians
  float pitch_ = 0;                            // radians above the default height angle
  bool placed_ = false;
  float autoTurn_ = 0;
  float heading_ = 0;  // the view's heading at the last TrackHeading
  bool headed_ = false;
  double lastLook_ = -1e9;  // game time of the last look input
  // The target's heading where its current straight run began, when that was, and its last pose.
  float runYaw_ = 0;
  double runSince_ = 0;
  Vec3 lastTarget_{0, 0, 0};
  float speed_ = 0;  // m/s over the ground, smoothed
};

class PathCamera : public Component {
 public:
  std::vector<Vec3> points;  // world positions, flown through with a smooth (Catmull-Rom) curve
  Ref<GameObject> lookAt;    // looked at while flying; none: look along the path
  Vec3 lookOffset{0, 0.8f, 0};
  float duration = 3.0f;  // seconds from the first point to the last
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
  View mainView;           // the menu's wide shot
  View dogView;            // close on the dog in the garage
  float blendTime = 0.8f;  // seconds to move between views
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
