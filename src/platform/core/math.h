// Maths types of the engine: GLM vectors and quaternions under the engine's own names. Units are metres and
// radians unless a function says otherwise.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace k9 {
using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};
inline const Quat kIdentity{1, 0, 0, 0};

// Rotation from Euler angles in degrees (x pitch, y yaw, z roll), applied z, x, y.
Quat EulerDegrees(float x, float y, float z);
inline Quat EulerDegrees(Vec3 e) { return EulerDegrees(e.x, e.y, e.z); }
// The rotation that turns +Z toward `direction` with +Y as close to `up` as it can be; identity for a zero direction.
Quat LookRotation(Vec3 direction, Vec3 up = kUp);
// Distance between two points, metres.
inline float Distance(Vec3 a, Vec3 b) { return glm::length(a - b); }
}  // namespace k9
