// The physics components' side: they enter and leave the world with their lifecycle, and queue what they are
// told for the next fixed step.
#include "platform/physics/physics.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/world.h"

namespace k9 {

using physics_detail::World;

// The derived part is already destroyed here, so World::Remove must not call shape() on this
// collider. A collider that has left the world has no entry and is skipped.
Collider::~Collider() {
  if (entry_)
    if (World* w = World::Find()) w->Remove(*this);
}

RigidBody* Collider::attachedRigidbody() const {
  return entry_ && entry_->role != physics_detail::Role::Static ? entry_->body : nullptr;
}

void Collider::OnEnable() { World::Get().Add(*this); }

// Reached through NoteChange only while `entry_` is set, hence no null check before the
// dereference.
void Collider::FieldChanged() {
  if (World* w = World::Find()) w->ColliderChanged(*entry_);
}

void Collider::OnDisable() {
  if (World* w = World::Find()) w->Remove(*this);
}

// The data is copied, so the caller may free its arrays afterwards. The spans must not point into
// this collider's own vectors, which assign overwrites.
void MeshCollider::SetMesh(std::span<const Vec3> vertices, std::span<const uint32_t> indices) {
  vertices_.assign(vertices.begin(), vertices.end());
  indices_.assign(indices.begin(), indices.end());
  // Bumped before the world is told, and also while the collider is outside it, where NoteChange
  // does nothing.
  ++version_;
  NoteChange();
}

void RigidBody::OnEnable() { World::Get().RefreshObject(*gameObject()); }

void RigidBody::OnDisable() {
  if (World* w = World::Find()) w->RefreshObject(*gameObject());
}

// The flag marks a velocity as newly set, so that even a zero vector counts as a request to stop.
void RigidBody::SetVelocity(Vec3 v) {
  velocity_ = v;
  velocityDirty_ = true;
}

void RigidBody::SetAngularVelocity(Vec3 w) {
  angularVelocity_ = w;
  angularDirty_ = true;
}

// Calls add up in two sums, force and impulse. Acceleration and VelocityChange are scaled by the
// mass at the time of the call: with mass 2, an acceleration of 3 adds 6 to the force.
void RigidBody::AddForce(Vec3 force, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force:
      pendingForce_ += force;
      break;
    case ForceMode::Acceleration:
      pendingForce_ += force * mass;
      break;
    case ForceMode::Impulse:
      pendingImpulse_ += force;
      break;
    case ForceMode::VelocityChange:
      pendingImpulse_ += force * mass;
      break;
  }
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
  if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange)
    pendingTorqueImpulse_ += torque;
  else
    pendingTorque_ += torque;
}

// Unlike forces, targets do not add up: a later call replaces the earlier one.
void RigidBody::MovePosition(Vec3 position) {
  movePosition_ = position;
  hasMovePosition_ = true;
}

void RigidBody::MoveRotation(Quat rotation) {
  // Callers may pass a quaternion that has drifted from unit length, which would not be a pure
  // rotation.
  moveRotation_ = glm::normalize(rotation);
  hasMoveRotation_ = true;
}

namespace Physics {

void Install(Engine& engine) {
  (void)engine;  // the world belongs to the current engine, which is `engine` while it exists
  World::Get();
}

bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit) {
  return World::Get().Raycast(origin, direction, maxDistance, hit);
}

bool SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit* hit,
                const ColliderFilter& accept) {
  return World::Get().SphereCast(origin, radius, direction, maxDistance, hit, accept);
}

Collider* OverlapSphere(Vec3 center, float radius, const ColliderFilter& accept) {
  return World::Get().OverlapSphere(center, radius, accept);
}

Vec3 gravity() {
  btVector3 g = World::Get().bullet().getGravity();
  return {g.x(), g.y(), g.z()};
}

// Gravity is stored only in the Bullet world, so Get makes sure there is one to hold it.
void SetGravity(Vec3 g) { World::Get().bullet().setGravity(btVector3(g.x, g.y, g.z)); }

// Uses Find, so that asking for the count does not create a world.
int colliderCount() {
  World* w = World::Find();
  return w ? w->count() : 0;
}

uint64_t colliderSyncs() {
  World* w = World::Find();
  return w ? w->syncs() : 0;
}

void BeginQueryRun() {
  if (World* w = World::Find()) w->BeginQueryRun();
}
void EndQueryRun() {
  if (World* w = World::Find()) w->EndQueryRun();
}

}  // namespace Physics
}  // namespace k9
