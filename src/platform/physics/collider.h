// Colliders: the shapes a game object takes part in physics with. A collider is solid (it blocks rigid bodies
// and ray casts) or a trigger (it blocks nothing, ray casts pass through it, and it reports the colliders that
// overlap it through Component::OnTriggerEnter / OnTriggerStay / OnTriggerExit, see physics.h).
//
// Ownership: the collider component belongs to its GameObject; the physics world (one per Engine, created on
// first use and destroyed with the Engine) owns the physics body behind it. A collider is in the world exactly
// while it is enabled and its object is active in the hierarchy: disabling, deactivating or destroying it takes
// it out at once. Shape fields (center, size, radius, ...) and isTrigger may be changed at any time, through
// their setters (which tell the world); the world picks the change up before its next step or ray cast. The object's
// scale (lossyScale) is applied to the shape.
//
// A collider without a RigidBody on its object is static: it follows its Transform before every step and ray
// cast (moving it by hand is fine, it just pushes nothing). Level geometry is made of such colliders: BoxCollider
// for walls and floors, MeshCollider for triangle meshes.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace k9 {

class RigidBody;
namespace physics_detail {
struct Entry;
class World;
}  // namespace physics_detail

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

class Collider : public Component {
 public:
  ~Collider() override;

  // Offset of the shape from the object's origin, metres, in the object's axes.
  const Vec3& center() const { return center_; }
  void SetCenter(const Vec3& c) { Set(center_, c); }
  // A trigger reports overlaps and blocks nothing.
  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger) { Set(isTrigger_, trigger); }
  // Surface friction coefficient (0: ice).
  float friction() const { return friction_; }
  void SetFriction(float f) { Set(friction_, f); }
  // Restitution 0..1.
  float bounciness() const { return bounciness_; }
  void SetBounciness(float b) { Set(bounciness_, b); }

  virtual ColliderShape shape() const = 0;
  // The RigidBody on the same object when this collider is the shape it simulates; nullptr otherwise.
  RigidBody* attachedRigidbody() const;
  // True while the collider is in the physics world (enabled, object active, shape valid).
  bool inWorld() const { return entry_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Sets a field and tells the world, which then looks at this collider in its next sync.
  template <class T>
  void Set(T& field, const T& value) {
    field = value;
    NoteChange();
  }
  void NoteChange() {
    if (entry_) FieldChanged();
  }

 private:
  friend class physics_detail::World;
  void FieldChanged();
  Vec3 center_{0, 0, 0};
  bool isTrigger_ = false;
  float friction_ = 0.5f;
  float bounciness_ = 0.0f;
  physics_detail::Entry* entry_ = nullptr;  // owned by the world; reset when the collider leaves it
};

// A box in the object's axes.
class BoxCollider final : public Collider {
 public:
  // Full edge lengths, metres.
  const Vec3& size() const { return size_; }
  void SetSize(const Vec3& s) { Set(size_, s); }
  ColliderShape shape() const override { return ColliderShape::Box; }

 private:
  Vec3 size_{1, 1, 1};
};

class SphereCollider final : public Collider {
 public:
  float radius() const { return radius_; }  // metres
  void SetRadius(float r) { Set(radius_, r); }
  ColliderShape shape() const override { return ColliderShape::Sphere; }

 private:
  float radius_ = 0.5f;
};

// A capsule along one of the object's axes: direction 0 = X, 1 = Y (upright, the default), 2 = Z.
class CapsuleCollider final : public Collider {
 public:
  float radius() const { return radius_; }  // metres
  void SetRadius(float r) { Set(radius_, r); }
  float height() const { return height_; }  // full length including both caps, metres; at least 2 × radius
  void SetHeight(float h) { Set(height_, h); }
  int direction() const { return direction_; }
  void SetDirection(int d) { Set(direction_, d); }
  ColliderShape shape() const override { return ColliderShape::Capsule; }

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// A triangle mesh for static level geometry (floors, ramps, the cabin shell). Always static: a RigidBody on its
// object does not move it. Vertices are in the object's local space, metres.
class MeshCollider final : public Collider {
 public:
  ColliderShape shape() const override { return ColliderShape::Mesh; }
  // Replaces the triangles (three indices a triangle); the world rebuilds the shape before its next step.
  void SetMesh(std::span<const Vec3> vertices, std::span<const uint32_t> indices);
  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  // Bumped on every SetMesh, so that the world knows when to rebuild.
  uint32_t meshVersion() const { return version_; }

 private:
  std::vector<Vec3> vertices_;
  std::vector<uint32_t> indices_;
  uint32_t version_ = 0;
};

}  // namespace k9
