#include "platform/render/camera_rigs.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/pose.h"

namespace k9 {
namespace {
CameraCastFn& CastSlot() {
  static CameraCastFn cast;
  return cast;
}
CameraCastRunFn& RunSlot() {
  static CameraCastRunFn run;
  return run;
}
// The casts made while one lives are one run (SetCameraCastRun).
class CastRun {
 public:
  CastRun() : run_(RunSlot()) {
    if (run_) run_(true);
  }
  ~CastRun() {
    if (run_) run_(false);
  }
  CastRun(const CastRun&) = delete;
  CastRun& operator=(const CastRun&) = delete;

 private:
  CameraCastRunFn run_;  // a copy: the pair of calls goes to the same function
};
CameraLookFn& LookSlot() {
  static CameraLookFn look;
  return look;
}
constexpr float kSkin = 0.05f;               // metres left between the camera's sphere and what stopped it
constexpr float kMovingSpeed = 0.5f;         // m/s over the ground: slower, the target stands and the camera stays put
constexpr float kSpeedRate = 8.0f;           // 1/s: how fast the target's measured speed follows its steps
constexpr float kEaseSeconds = 0.5f;         // a recentring swing eases in over this long
constexpr float kRiseStep = 0.1745329f;      // radians (10°) between the heights tried over a close wall
constexpr float kMaxElevation = 1.3962634f;  // radians (80°): the steepest the camera looks down on its target
// Frame-rate independent smoothing: the fraction of the gap closed in `dt` at `rate` per second.
float Approach(float rate, float dt) { return 1.0f - std::exp(-rate * dt); }
float WrapAngle(float a) {
  constexpr float kTwoPi = 6.2831853f;
  while (a > 3.14159265f) a -= kTwoPi;
  while (a < -3.14159265f) a += kTwoPi;
  return a;
}
float YawOf(const Transform& t) {
  Vec3 f = t.forward();
  return std::atan2(f.x, f.z);
}
// The arm from the look point out to the camera: `length` metres behind `yaw`, raised by `elevation` radians.
Vec3 Arm(float yaw, float elevation, float length) {
  const Vec3 back(-std::sin(yaw), 0, -std::cos(yaw));
  return (back * std::cos(elevation) + Vec3(0, std::sin(elevation), 0)) * length;
}
}  // namespace

void SetCameraCast(CameraCastFn cast) { CastSlot() = std::move(cast); }
void SetCameraCastRun(CameraCastRunFn run) { RunSlot() = std::move(run); }
const CameraCastFn& CameraCast() { return CastSlot(); }
void SetCameraLook(CameraLookFn look) { LookSlot() = std::move(look); }
const CameraLookFn& CameraLook() { return LookSlot(); }

FollowCamera::Settings FollowCamera::Ground() { return {}; }

FollowCamera::Settings FollowCamera::Airplane() {
  Settings s;
  s.distance = 3.4f;
  s.height = 1.55f;
  s.lookHeight = 0.6f;
  s.positionLag = 8.0f;
  s.turnLag = 3.0f;  // the aisle turns at its ends; the camera should be round behind soon after
  s.collisionRadius = 0.2f;
  s.minDistance = 0.8f;
  s.clearanceBelow = 0.5f;
  s.maxHeight = 1.8f;  // the cabin's ceiling, 2.05 m over the floor, with the camera's radius to spare
  return s;
}

Vec3 FollowCamera::Pivot() const { return target->transform().position() + Vec3(0, settings.lookHeight, 0); }

float FollowCamera::Clear(Vec3 pivot, Vec3 offset) const {
  const float len = glm::length(offset);
  const CameraCastFn& cast = CameraCast();
  if (!cast || len < 1e-4f) return len;
  const float r = settings.collisionRadius;
  float clear = len;
  if (auto hit = cast(pivot, offset / len, len, r)) clear = std::max(0.0f, *hit - kSkin);
  if (settings.clearanceBelow > 0) {
    // The line to a point that far under the camera: the share of it that is clear is the share of the way
    // back the camera may go, so that it does not hang over a low obstacle's top.
    const Vec3 low = offset - Vec3(0, settings.clearanceBelow, 0);
    const float lowLen = glm::length(low);
    if (auto hit = cast(pivot, low / lowLen, lowLen, r))
      clear = std::min(clear, len * std::max(0.0f, *hit - kSkin) / lowLen);
  }
  return clear;
}

Vec3 FollowCamera::Wanted(bool* pulledIn) const {
  const Vec3 pivot = Pivot();
  const float rise = settings.height - settings.lookHeight;
  const float len = std::sqrt(settings.distance * settings.distance + rise * rise);
  const float elevation = std::atan2(rise, settings.distance) + pitch_;
  // The arm at an elevation, shortened to stay under maxHeight.
  const float headroom = settings.maxHeight - settings.lookHeight;
  auto arm = [&](float e) {
    const float up = std::sin(e);
    return Arm(yaw_, e, up * len > headroom && up > 0 ? std::max(headroom, 0.0f) / up : len);
  };
  Vec3 offset = arm(elevation);
  float reach = glm::length(offset);
  float clear = Clear(pivot, offset);
  if (clear < std::min(reach, settings.minDistance)) {
    // A wall or a counter right behind the target: look down on it from higher up instead of from inside it.
    for (float e = elevation + kRiseStep; e <= kMaxElevation + 1e-4f; e += kRiseStep) {
      const Vec3 o = arm(e);
      const float c = Clear(pivot, o);
      if (c > clear) {
        clear = c;
        offset = o;
        reach = glm::length(o);
      }
      if (c >= std::min(glm::length(o), settings.minDistance)) break;
    }
  }
  if (pulledIn) *pulledIn = clear < len;
  Vec3 p = reach > 1e-4f ? pivot + offset * (std::min(clear, reach) / reach) : pivot;
  p.x = std::clamp(p.x, settings.minBounds.x, settings.maxBounds.x);
  p.z = std::clamp(p.z, settings.minBounds.y, settings.maxBounds.y);
  return p;
}

Vec3 FollowCamera::KeepClear(Vec3 pivot, Vec3 p) const {
  const CameraCastFn& cast = CameraCast();
  const Vec3 offset = p - pivot;
  const float len = glm::length(offset);
  if (!cast || len < 1e-4f) return p;
  if (auto hit = cast(pivot, offset / len, len, settings.collisionRadius); hit && *hit - kSkin < len)
    return pivot + offset * (std::max(0.0f, *hit - kSkin) / len);
  return p;
}

void FollowCamera::TrackTarget(float dt) {
  const Vec3 pos = target->transform().position();
  const float yaw = YawOf(target->transform());
  const Vec3 step = pos - lastTarget_;
  lastTarget_ = pos;
  if (dt <= 0) return;  // paused: the run neither goes on nor ends
  // Smoothed: the target moves in fixed steps, and a frame without one must not read as standing.
  speed_ += (std::sqrt(step.x * step.x + step.z * step.z) / dt - speed_) * Approach(kSpeedRate, dt);
  // A run is straight while the heading stays within what the allowed turn rate makes over straightSeconds
  // of where the run began; standing, or turning more, begins a new one.
  const float allowed = glm::radians(settings.straightTurnRate) * settings.straightSeconds;
  if (speed_ < kMovingSpeed || std::abs(WrapAngle(yaw - runYaw_)) > allowed) {
    runYaw_ = yaw;
    runSince_ = Time::time;
  }
}

void FollowCamera::TrackHeading(float lookTurn) {
  const float heading = YawOf(*transform());
  if (headed_) autoTurn_ += WrapAngle(heading - heading_) - lookTurn;
  heading_ = heading;
  headed_ = true;
}

void FollowCamera::Snap() {
  if (!target) return;
  yaw_ = YawOf(target->transform());
  pitch_ = 0;
  lastTarget_ = target->transform().position();
  speed_ = 0;
  runYaw_ = yaw_;
  runSince_ = Time::time;
  {
    CastRun run;
    transform()->SetPosition(Wanted(nullptr));
  }
  transform()->LookAt(Pivot());
  placed_ = true;
  TrackHeading(0);
}

void FollowCamera::OnEnable() {
  placed_ = false;
  if (target) Snap();
}

void FollowCamera::LateUpdate() {
  if (!target) return;
  if (!placed_) {
    Snap();
    return;
  }
  const float dt = Time::deltaTime;
  const Vec2 look = CameraLook() ? CameraLook()() : Vec2{0, 0};
  if (look.x != 0 || look.y != 0) {
    yaw_ += look.x;
    pitch_ = std::clamp(pitch_ - look.y, glm::radians(settings.pitchMin), glm::radians(settings.pitchMax));
    lastLook_ = Time::time;
  }
  TrackTarget(dt);
  // Behind the target again only once it runs straight and the player has left the view alone for a while:
  // chasing every turn would swing the camera-relative stick round with it.
  const double straightFor = Time::time - runSince_ - settings.straightSeconds;
  if (dt > 0 && straightFor > 0 && Time::time - lastLook_ >= settings.lookHoldSeconds) {
    const float ease = std::min(1.0f, static_cast<float>(straightFor) / kEaseSeconds);
    yaw_ += WrapAngle(YawOf(target->transform()) - yaw_) * Approach(settings.turnLag * ease, dt);
  }
  yaw_ = WrapAngle(yaw_);
  const Vec3 pivot = Pivot();
  bool pulledIn = false;
  CastRun run;  // nothing moves from here to the last wall check
  const Vec3 wanted = Wanted(&pulledIn);
  Vec3 p = transform()->position();
  p += (wanted - p) * Approach(settings.positionLag, dt);
  // The wall check wins over smoothing: never lag behind the place an obstacle pulled the camera in to, and
  // never into a wall, nor sideways into a corner, on the way.
  if (CameraCast()) {
    if (pulledIn && glm::length(p - pivot) > glm::length(wanted - pivot) + 0.05f) p = wanted;
    p = KeepClear(pivot, p);
  }
  transform()->SetPosition(p);
  if (glm::length(pivot - p) > 1e-3f) transform()->LookAt(pivot);
  TrackHeading(look.x);
}

Vec3 PathCamera::Evaluate(float t) const {
  if (points.empty()) return transform()->position();
  if (points.size() == 1) return points[0];
  t = std::clamp(t, 0.0f, 1.0f);
  const float f = t * static_cast<float>(points.size() - 1);
  const size_t i = std::min(static_cast<size_t>(f), points.size() - 2);
  const float u = f - static_cast<float>(i);
  auto P = [&](ptrdiff_t k) {
    k = std::clamp<ptrdiff_t>(k, 0, static_cast<ptrdiff_t>(points.size()) - 1);
    return points[static_cast<size_t>(k)];
  };
  const auto si = static_cast<ptrdiff_t>(i);
  Vec3 p0 = P(si - 1), p1 = P(si), p2 = P(si + 1), p3 = P(si + 2);
  // Catmull-Rom through p1..p2; ease the whole flight in and out.
  const float u2 = u * u, u3 = u2 * u;
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u3);
}

void PathCamera::LateUpdate() {
  if (points.empty()) return;
  elapsed_ += Time::deltaTime;
  float t = duration > 0 ? elapsed_ / duration : 1.0f;
  if (loop) t = t - std::floor(t);
  t = std::clamp(t, 0.0f, 1.0f);
  const float eased = t * t * (3.0f - 2.0f * t);
  Vec3 p = Evaluate(eased);
  transform()->SetPosition(p);
  if (lookAt) {
    transform()->LookAt(lookAt->transform().position() + lookOffset);
  } else {
    Vec3 ahead = Evaluate(std::min(eased + 0.02f, 1.0f));
    if (glm::length(ahead - p) > 1e-3f) transform()->LookAt(ahead);
  }
}

void MenuCameraRig::LateUpdate() {
  if (const Pose* pose = FindPose(*gameObject()); pose && GetComponent<Animator>()) {
    // The rig's Animator (kind CameraRig) eases "DogCamera" into cameraAmount.
    dogCamera = pose->cameraAmount > 0.5f;
    blend_ = pose->cameraAmount;
  } else {
    const float target = dogCamera ? 1.0f : 0.0f;
    const float step = blendTime > 0 ? Time::unscaledDeltaTime / blendTime : 1.0f;
    blend_ = blend_ < target ? std::min(target, blend_ + step) : std::max(target, blend_ - step);
  }
  const float e = blend_ * blend_ * (3.0f - 2.0f * blend_);
  Vec3 pos = glm::mix(mainView.position, dogView.position, e);
  Vec3 look = glm::mix(mainView.lookAt, dogView.lookAt, e);
  transform()->SetPosition(pos);
  transform()->LookAt(look);
  if (Camera* cam = GetComponent<Camera>()) cam->fieldOfView = glm::mix(mainView.fieldOfView, dogView.fieldOfView, e);
}

}  // namespace k9
