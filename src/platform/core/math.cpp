#include "platform/core/math.h"

#include <cmath>

namespace k9 {

Quat EulerDegrees(float x, float y, float z) {
  // Yaw about Y, then pitch about X, then roll about Z, so that (0, y, 0) turns the +Z forward axis in the
  // ground plane the way a character faces.
  Quat qy = glm::angleAxis(glm::radians(y), kUp);
  Quat qx = glm::angleAxis(glm::radians(x), kRight);
  Quat qz = glm::angleAxis(glm::radians(z), kForward);
  return qy * qx * qz;
}

Quat LookRotation(Vec3 direction, Vec3 up) {
  float len = glm::length(direction);
  if (len < 1e-6f) return kIdentity;
  Vec3 f = direction / len;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) r = glm::cross(Vec3{0, 0, 1}, f);  // looking straight up or down
  if (glm::length(r) < 1e-6f) r = kRight;
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: the local axes in world space
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace k9
