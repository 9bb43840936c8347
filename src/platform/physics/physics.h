// Physics: the world's queries and the rules of trigger contacts. The world is one Bullet dynamics world per
// Engine, created the first time a collider is enabled (or by Physics::Install) and destroyed with the Engine.
//
// Fixed step (Stage::FixedStep, after every component's FixedUpdate): static and kinematic colliders are moved to
// their Transforms, rigid bodies take their fields, the world steps by 0.02 s, dynamic bodies write their pose to
// their Transforms, then trigger contacts are reported.
//
// Trigger contacts: a trigger collider and any other collider of another object (solid or trigger) that overlap
// form a contact. Each contact is reported to every component of both objects (disabled components included,
// so that a handler can enable one), with the other object's collider as the argument:
//   OnTriggerEnter   the first fixed step in which they overlap (no OnTriggerStay in that step),
//   OnTriggerStay    every later fixed step while they still overlap,
//   OnTriggerExit    the first fixed step in which they no longer overlap.
// Contacts are reported in a fixed order (the order in which the colliders entered the world), so that runs
// repeat exactly. A collider that leaves the world (disabled, object deactivated or destroyed) gets no further
// calls, and every object it was touching gets OnTriggerExit with it: at once, or, when it leaves during the
// trigger reports of a fixed step, at the end of those reports. The Collider& argument is valid only during the
// call; keep a Ref to its object when it is needed later.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/math.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace k9 {

class Engine;
class GameObject;
class Transform;

// What a ray cast met. Valid until the hit object is destroyed; copy what you need.
struct RaycastHit {
  Vec3 point{0, 0, 0};   // world, metres
  Vec3 normal{0, 1, 0};  // surface normal at the point, unit length
  float distance = 0;    // metres from the ray's origin
  Collider* collider = nullptr;

  GameObject* gameObject() const { return collider ? collider->gameObject() : nullptr; }
  Transform* transform() const { return collider ? collider->transform() : nullptr; }
};

namespace Physics {
// Makes sure `engine` has its physics world (colliders do this by themselves when first enabled).
void Install(Engine& engine);
// Casts a ray from `origin` along `direction` (need not be unit length) for at most `maxDistance` metres and
// returns true when it meets a solid collider; `hit`, when given, receives the nearest one. Triggers are passed
// through, and so is a collider the ray starts inside. Sees the Transforms as they are at the call.
bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit = nullptr);
// Which solid colliders a query meets; unset: all of them. Called during the query only.
using ColliderFilter = std::function<bool(const Collider&)>;
// Sweeps a sphere of `radius` metres from `origin` along `direction` (need not be unit length) for at most
// `maxDistance` metres; true when it meets a solid collider that `accept` lets through. `hit` gets the nearest:
// `distance` is how far the centre travelled before touching, `point` and `normal` the contact. A sphere that
// starts overlapping a shape meets it at distance 0 when it moves further into it, and not when it moves out.
bool SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit* hit = nullptr,
                const ColliderFilter& accept = {});
// A solid collider that a sphere of `radius` metres at `center` overlaps (accepted by `accept`), nullptr when
// none. The pointer is valid until that collider is destroyed.
Collider* OverlapSphere(Vec3 center, float radius, const ColliderFilter& accept = {});
// Gravity, m/s² (default 0, −9.81, 0).
Vec3 gravity();
void SetGravity(Vec3 g);
// Number of colliders in the world now (diagnostics and tests).
int colliderCount();
// How many times the world has taken a collider's pose or shape anew from its Transform and fields since it was
// made (diagnostics and tests): a query or step re-reads only the colliders that moved or changed since the last
// one; kinematic bodies too, whenever their pose differs from the one Bullet holds.
uint64_t colliderSyncs();
// A run of queries that nothing moves between (the follow camera's wall checks, one after another in its late
// update): every query brings the world up to date with its Transforms first, which costs a pass over every
// collider; within a run only the first one does. Runs nest; each Begin needs its End. A step in between ends
// nothing but is itself up to date.
void BeginQueryRun();
void EndQueryRun();
}  // namespace Physics

}  // namespace k9
