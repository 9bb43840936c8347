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
}  // namespace

void SetCameraCast(CameraCastFn cast) { CastSlot() = std::move(cast); }
const CameraCastFn& CameraCast() { return CastSlot(); }

FollowCamera::Settings FollowCamera::Ground() { return {}; }

FollowCamera::Settings FollowCamera::Airplane() {
  Settings s;
  s.distance = 3.4f;
  s.height = 1.55f;
  s.lookHeight = 0.6f;
  s.positionLag = 8.0f;
  s.turnLag = 6.0f;
  s.collisionRadius = 0.2f;
  s.minDistance = 0.8f;
  s.clearanceBelow = 0.5f;
  return s;
}

Vec3 FollowCamera::Wanted(float& yaw) const {
  const Transform& t = target->transform();
  Vec3 pivot = t.position() + Vec3(0, settings.lookHeight, 0);
  Vec3 back(-std::sin(yaw), 0, -std::cos(yaw));
  Vec3 offset = back * settings.distance + Vec3(0, settings.height - settings.lookHeight, 0);
  float len = glm::length(offset);
  Vec3 dir = offset / len;
  // Pull in front of walls between the target and the camera.
  if (const auto& cast = CameraCast()) {
    float clear = len;
    if (auto hit = cast(pivot, dir, len, settings.collisionRadius)) clear = *hit - settings.collisionRadius * 0.5f;
    if (settings.clearanceBelow > 0) {
      // The line to a point that far under the camera: the share of it that is clear is the share of the
      // way back the camera may go.
      const Vec3 low = offset - Vec3(0, settings.clearanceBelow, 0);
      const float lowLen = glm::length(low);
      if (auto hit = cast(pivot, low / lowLen, lowLen, settings.collisionRadius))
        clear = std::min(clear, len * (*hit - settings.collisionRadius * 0.5f) / lowLen);
    }
    if (clear < len) len = std::max(clear, settings.minDistance);
  }
  Vec3 p = pivot + dir * len;
  p.x = std::clamp(p.x, settings.minBounds.x, settings.maxBounds.x);
  p.z = std::clamp(p.z, settings.minBounds.y, settings.maxBounds.y);
  return p;
}

void FollowCamera::Snap() {
  if (!target) return;
  yaw_ = YawOf(target->transform());
  Vec3 p = Wanted(yaw_);
  transform()->SetPosition(p);
  transform()->LookAt(target->transform().position() + Vec3(0, settings.lookHeight, 0));
  placed_ = true;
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
  yaw_ += WrapAngle(YawOf(target->transform()) - yaw_) * Approach(settings.turnLag, dt);
  Vec3 wanted = Wanted(yaw_);
  Vec3 p = transform()->position();
  p += (wanted - p) * Approach(settings.positionLag, dt);
  // The wall check wins over smoothing: never lag behind into a wall.
  if (CameraCast()) {
    Vec3 pivot = target->transform().position() + Vec3(0, settings.lookHeight, 0);
    if (glm::length(p - pivot) > glm::length(wanted - pivot) + 0.05f) p = wanted;
  }
  transform()->SetPosition(p);
  transform()->LookAt(target->transform().position() + Vec3(0, settings.lookHeight, 0));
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
