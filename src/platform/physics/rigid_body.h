// RigidBody: makes its object's first enabled solid collider a moving body. Dynamic bodies are moved by the
// simulation and write their pose back to the Transform after every fixed step; kinematic bodies follow their
// Transform (or MovePosition / MoveRotation) and push dynamic bodies without being pushed.
//
// Ownership: the component belongs to its GameObject; the physics world owns the simulated body, which exists
// while this component and a solid collider of the object are both enabled and the object is active. Public
// fields are read before every fixed step, so they may be changed at any time. Setting the Transform of a
// dynamic body by hand teleports it (its velocity is kept).
// Other colliders of the same object (triggers, further solid shapes) follow the Transform like static ones.
#pragma once
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace k9 {

namespace physics_detail {
class World;
}

// Axes a body may not move along or turn about, as bit flags.
enum BodyConstraints : uint32_t {
  ConstraintsNone = 0,
  FreezePositionX = 1u << 0,
  FreezePositionY = 1u << 1,
  FreezePositionZ = 1u << 2,
  FreezeRotationX = 1u << 3,
  FreezeRotationY = 1u << 4,
  FreezeRotationZ = 1u << 5,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};
inline BodyConstraints operator|(BodyConstraints a, BodyConstraints b) {
  return static_cast<BodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

enum class ForceMode {
  Force,           // newtons, applied over the next fixed step
  Acceleration,    // m/s², applied over the next fixed step, mass ignored
  Impulse,         // newton-seconds, applied at once at the next step
  VelocityChange,  // m/s, added at once at the next step, mass ignored
};

class RigidBody final : public Component {
 public:
  float mass = 1.0f;          // kilograms, > 0
  float drag = 0.0f;          // linear damping, fraction of speed lost per second, 0..1
  float angularDrag = 0.05f;  // angular damping, fraction lost per second, 0..1
  bool useGravity = true;
  bool isKinematic = false;  // true: follows its Transform, never moved by the simulation
  BodyConstraints constraints = ConstraintsNone;

  // Linear velocity, m/s (world): the value after the last fixed step, or the last one set.
  Vec3 velocity() const { return velocity_; }
  void SetVelocity(Vec3 v);
  // Angular velocity, radians per second about world axes.
  Vec3 angularVelocity() const { return angularVelocity_; }
  void SetAngularVelocity(Vec3 w);

  // Queues a push through the body's centre for the next fixed step (ignored by kinematic bodies).
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  // Queues a turning push about world axes for the next fixed step (N·m; N·m·s for Impulse).
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  // Moves the body to `position` (world, metres) at the next fixed step: a kinematic body sweeps there and
  // pushes what is in the way, a dynamic one is placed there. The Transform follows after the step.
  void MovePosition(Vec3 position);
  // Turns the body to `rotation` (world) at the next fixed step.
  void MoveRotation(Quat rotation);
  // True while the simulated body exists (see above).
  bool inWorld() const { return inWorld_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class physics_detail::World;
  Vec3 velocity_{0, 0, 0};
  Vec3 angularVelocity_{0, 0, 0};
  Vec3 pendingForce_{0, 0, 0};          // N over the step
  Vec3 pendingImpulse_{0, 0, 0};        // N·s
  Vec3 pendingTorque_{0, 0, 0};         // N·m over the step
  Vec3 pendingTorqueImpulse_{0, 0, 0};  // N·m·s
  Vec3 movePosition_{0, 0, 0};
  Quat moveRotation_{1, 0, 0, 0};
  bool hasMovePosition_ = false;
  bool hasMoveRotation_ = false;
  bool velocityDirty_ = false;
  bool angularDirty_ = false;
  bool inWorld_ = false;
};

}  // namespace k9
