// The Bullet world behind the physics components: building bodies from colliders, following Transforms,
// stepping, writing dynamic poses back, ray casts and trigger reports.
#include "platform/physics/world.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <cmath>
#include <functional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace k9::physics_detail {
namespace {

World* gWorld = nullptr;

// Orders entries by their collider's object, for the lookups in byObject_.
struct ByObject {
  static const GameObject* Of(const Entry* e) { return e->collider->gameObject(); }
  bool operator()(const Entry* e, const GameObject* go) const { return std::less<const GameObject*>()(Of(e), go); }
  bool operator()(const GameObject* go, const Entry* e) const { return std::less<const GameObject*>()(go, Of(e)); }
};

btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat FromBt(const btQuaternion& q) { return Quat{q.w(), q.x(), q.y(), q.z()}; }

btTransform Pose(Vec3 p, Quat q) { return btTransform(ToBt(glm::normalize(q)), ToBt(p)); }

// Poses written back and read again through a parent chain come back with rounding: treat those as unchanged.
bool Near(Vec3 a, Vec3 b) { return glm::dot(a - b, a - b) < 1e-8f; }
bool Near(Quat a, Quat b) { return std::abs(glm::dot(a, b)) > 1.0f - 1e-7f; }

// Exact equality of every lane, as glm's ==, without an early exit per lane: these tests run for every static
// collider before every step and ray cast, and nearly always find everything equal.
bool Same(const Vec3& a, const Vec3& b) { return (a.x == b.x) & (a.y == b.y) & (a.z == b.z); }
bool Same(const Quat& a, const Quat& b) { return (a.x == b.x) & (a.y == b.y) & (a.z == b.z) & (a.w == b.w); }

// The ten local values of a transform (position, rotation, scale: declared in a row, floats only) against those
// remembered, lane by lane with float equality as glm's == (NaN never equal, -0 equal to 0). This runs for every
// level of every static collider before each step and ray cast, so it compares four lanes an instruction where
// it can.
bool SameLocals(const Transform& t, const ChainLink& l) {
  static_assert(sizeof(Vec3) == 3 * sizeof(float) && sizeof(Quat) == 4 * sizeof(float));
#if defined(__SSE2__)
  const float* a = &t.localPosition().x;
  const float* b = &l.position.x;
  const __m128 lo = _mm_cmpeq_ps(_mm_loadu_ps(a), _mm_loadu_ps(b));           // lanes 0-3
  const __m128 mid = _mm_cmpeq_ps(_mm_loadu_ps(a + 4), _mm_loadu_ps(b + 4));  // lanes 4-7
  const __m128 hi = _mm_cmpeq_ps(_mm_loadu_ps(a + 6), _mm_loadu_ps(b + 6));   // lanes 6-9
  return _mm_movemask_ps(_mm_and_ps(_mm_and_ps(lo, mid), hi)) == 0xf;
#else
  return Same(t.localPosition(), l.position) && Same(t.localRotation(), l.rotation) && Same(t.localScale(), l.scale);
#endif
}

// Remembers the local values of `t`'s chain (see ChainLink); chains deeper than the entry holds are not kept.
// Every level is watched from now on, so that a write to any of them lists it (Transform::TakeChanged).
void Remember(Entry& e, Transform& t) {
  int n = 0;
  for (Transform* p = &t; p; p = p->parent()) {
    p->Watch();
    if (n < Entry::kChainDepth) e.chain[n] = ChainLink{p, p->localPosition(), p->localRotation(), p->localScale()};
    ++n;
  }
  e.chainDepth = n <= Entry::kChainDepth ? n : 0;
}

// True when the collider's transform chain is the remembered one, level by level, with the same local values (so
// the same world pose, bit for bit: the pose is a function of those values only). The first level is always the
// collider's own transform (a collider never changes object); a deeper level is read only once the level below
// has been found to hang under it. The levels are read through the remembered pointers rather than by walking
// the parents, so that the reads of one chain need not wait for each other.
bool ChainUnchanged(const Entry& e) {
  const int n = e.chainDepth;
  if (n == 0) return false;
  for (int i = 0; i < n; ++i) {
    const ChainLink& l = e.chain[i];
    const Transform* p = l.transform;
    if (!SameLocals(*p, l)) return false;
    if (p->parent() != (i + 1 < n ? e.chain[i + 1].transform : nullptr)) return false;
  }
  return true;
}

ShapeKey MakeKey(const Collider& c, Vec3 scale) {
  ShapeKey k;
  k.kind = c.shape();
  k.center = c.center();
  k.scale = scale;
  k.trigger = c.isTrigger();
  switch (k.kind) {
    case ColliderShape::Box:
      k.size = static_cast<const BoxCollider&>(c).size();
      break;
    case ColliderShape::Sphere:
      k.size = {static_cast<const SphereCollider&>(c).radius(), 0, 0};
      break;
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      k.size = {cap.radius(), cap.height(), static_cast<float>(cap.direction())};
      break;
    }
    case ColliderShape::Mesh:
      k.meshVersion = static_cast<const MeshCollider&>(c).meshVersion();
      break;
  }
  return k;
}

// MakeKey(c, key.scale) == key, without building the key: the collider's own fields still give `key`. The shape
// kind is the collider's class, fixed for its life.
bool KeyHolds(const Collider& c, const ShapeKey& key) {
  if (!Same(c.center(), key.center) || c.isTrigger() != key.trigger) return false;
  switch (key.kind) {
    case ColliderShape::Box:
      return Same(static_cast<const BoxCollider&>(c).size(), key.size);
    case ColliderShape::Sphere:
      return Same(Vec3{static_cast<const SphereCollider&>(c).radius(), 0, 0}, key.size);
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      return Same(Vec3{cap.radius(), cap.height(), static_cast<float>(cap.direction())}, key.size);
    }
    case ColliderShape::Mesh:
      return static_cast<const MeshCollider&>(c).meshVersion() == key.meshVersion;
  }
  return false;
}

// A static entry whose chain and collider fields still hold the values its Bullet object was made from.
bool StaticUnchanged(const Entry& e) {
  return e.role == Role::Static && ChainUnchanged(e) && KeyHolds(*e.collider, e.key);
}

// Gives the Bullet object the collider's surface values when they differ from those it was last given.
void ApplySurface(Entry& e, const Collider& c) {
  if (!(c.friction() == e.friction)) e.object->setFriction(e.friction = c.friction());
  if (!(c.bounciness() == e.bounciness)) e.object->setRestitution(e.bounciness = c.bounciness());
}

float MaxOf(Vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

// The collision shape of `c` at `scale`, without its centre offset; nullptr for an empty mesh.
std::unique_ptr<btCollisionShape> MakePrimitive(const Collider& c, Vec3 scale, std::unique_ptr<btTriangleMesh>& tris) {
  constexpr float kMin = 1e-3f;  // Bullet dislikes degenerate shapes
  switch (c.shape()) {
    case ColliderShape::Box: {
      Vec3 half = glm::max(glm::abs(static_cast<const BoxCollider&>(c).size()) * scale * 0.5f, Vec3{kMin});
      return std::make_unique<btBoxShape>(ToBt(half));
    }
    case ColliderShape::Sphere:
      return std::make_unique<btSphereShape>(
          std::max(kMin, std::abs(static_cast<const SphereCollider&>(c).radius()) * MaxOf(scale)));
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      int axis = std::clamp(cap.direction(), 0, 2);
      float across = 0;
      for (int i = 0; i < 3; ++i)
        if (i != axis) across = std::max(across, scale[i]);
      float r = std::max(kMin, std::abs(cap.radius()) * across);
      float straight = std::max(0.0f, std::abs(cap.height()) * scale[axis] - 2 * r);
      if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, straight);
      if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, straight);
      return std::make_unique<btCapsuleShape>(r, straight);
    }
    case ColliderShape::Mesh: {
      const auto& mesh = static_cast<const MeshCollider&>(c);
      const auto& v = mesh.vertices();
      const auto& idx = mesh.indices();
      tris = std::make_unique<btTriangleMesh>(true, false);
      for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
        tris->addTriangle(ToBt(v[idx[i]]), ToBt(v[idx[i + 1]]), ToBt(v[idx[i + 2]]));
      }
      if (tris->getNumTriangles() == 0) {
        tris.reset();
        return nullptr;
      }
      auto shape = std::make_unique<btBvhTriangleMeshShape>(tris.get(), true);
      shape->setLocalScaling(ToBt(scale));
      return shape;
    }
  }
  return nullptr;
}

// Whether a pair's contact test found a point at or inside the surface (the test's result callback skips
// points with a positive distance).
struct TouchResult final : btManifoldResult {
  TouchResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) : btManifoldResult(a, b) {}
  void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
    if (!(depth > 0)) touching = true;
  }
  bool touching = false;
};

// The filter of Bullet's default contact-test callback: the trigger tests against what its default groups let it.
bool PassesDefaultFilter(const btBroadphaseProxy* proxy) {
  return (proxy->m_collisionFilterGroup & btBroadphaseProxy::AllFilter) != 0 &&
         (btBroadphaseProxy::DefaultFilter & proxy->m_collisionFilterMask) != 0;
}

// Bullet's single-object contact test (broadphase box query, then one fresh closest-point algorithm per
// candidate), with the narrow phase skipped for a static partner whose pose stamp and the trigger's are those of
// the last test: the same shapes at the same poses give the same answer.
struct TriggerQuery final : btBroadphaseAabbCallback {
  btCollisionWorld* world = nullptr;
  Entry* self = nullptr;
  std::vector<Entry*>* out = nullptr;
  bool process(const btBroadphaseProxy* proxy) override {
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (obj == self->object.get() || !PassesDefaultFilter(obj->getBroadphaseHandle())) return true;
    auto* other = static_cast<Entry*>(obj->getUserPointer());
    bool memo = other && other->role == Role::Static;
    if (memo)
      for (const TouchMemo& m : self->touches)
        if (m.seq == other->seq) {
          if (m.stamp == other->stamp && m.selfStamp == self->stamp) {
            self->touchesNext.push_back(m);
            if (m.touching) out->push_back(other);
            return true;
          }
          break;
        }
    bool touching = Test(*self->object, *obj);
    if (touching && other) out->push_back(other);
    if (memo) self->touchesNext.push_back({other->seq, other->stamp, self->stamp, touching});
    return true;
  }
  bool Test(btCollisionObject& a, btCollisionObject& b) const {
    btCollisionObjectWrapper wa(nullptr, a.getCollisionShape(), &a, a.getWorldTransform(), -1, -1);
    btCollisionObjectWrapper wb(nullptr, b.getCollisionShape(), &b, b.getWorldTransform(), -1, -1);
    btCollisionAlgorithm* algorithm =
        world->getDispatcher()->findAlgorithm(&wa, &wb, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (!algorithm) return false;
    TouchResult result(&wa, &wb);
    algorithm->processCollision(&wa, &wb, world->getDispatchInfo(), &result);
    algorithm->~btCollisionAlgorithm();
    world->getDispatcher()->freeCollisionAlgorithm(algorithm);
    return result.touching;
  }
};

// The nearest solid hit, skipping triggers and shapes the ray starts inside (reported at distance 0).
struct SolidRayCallback final : btCollisionWorld::ClosestRayResultCallback {
  SolidRayCallback(const btVector3& from, const btVector3& to, float length)
      : ClosestRayResultCallback(from, to), length_(length) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (obj->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    if (r.m_hitFraction * length_ < 1e-4f) return m_closestHitFraction;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
  float length_;
};

// A solid collider the caller's filter accepts: the common test of the sphere queries.
bool Accepts(const btBroadphaseProxy* proxy, const Physics::ColliderFilter& accept) {
  const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (obj->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
  const auto* e = static_cast<const Entry*>(obj->getUserPointer());
  return !accept || (e && e->collider && accept(*e->collider));
}

// The nearest solid the swept sphere meets, among those the filter accepts.
struct SolidSweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
  SolidSweepCallback(const btVector3& from, const btVector3& to, const Physics::ColliderFilter& accept)
      : ClosestConvexResultCallback(from, to), accept_(accept) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return ClosestConvexResultCallback::needsCollision(proxy) && Accepts(proxy, accept_);
  }
  const Physics::ColliderFilter& accept_;
};

// The first solid the sphere overlaps (a contact at negative distance), among those the filter accepts.
struct SolidOverlapCallback final : btCollisionWorld::ContactResultCallback {
  SolidOverlapCallback(const btCollisionObject* self, const Physics::ColliderFilter& accept)
      : self_(self), accept_(accept) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return !found && ContactResultCallback::needsCollision(proxy) && Accepts(proxy, accept_);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    if (found || cp.getDistance() >= 0) return 0;
    const btCollisionObject* other =
        a->getCollisionObject() == self_ ? b->getCollisionObject() : a->getCollisionObject();
    if (const auto* e = static_cast<const Entry*>(other->getUserPointer())) found = e->collider;
    return 0;
  }
  const btCollisionObject* self_;
  const Physics::ColliderFilter& accept_;
  Collider* found = nullptr;
};

std::vector<Entry*> gOverlaps;  // scratch for ReportTriggers, kept to avoid steady-state allocation

// Bullet's broadphase moves a proxy whose box has not been set for two steps from its moving tree to its fixed
// tree, where the box loses the margin the moving tree keeps around it (and the trees change shape): ray casts
// that graze an edge, and the order in which contacts are found, would then differ. Static objects used to have
// their boxes set every step, so none ever moved over. Now that only moved ones are set, the broadphase's stage
// is held at one value outside its own pass: every proxy then sits in that stage's list, and the list its pass
// moves over (the next stage's) is always empty, as it used to be.
constexpr int kHeldStage = 0;
void HoldStage(btBroadphaseInterface& broadphase) {
  static_cast<btDbvtBroadphase&>(broadphase).m_stageCurrent = kHeldStage;
}

}  // namespace

// Bullet's world, with two of its per-step passes over every collision object narrowed to the objects they act
// on: the box pass sets the boxes of the active objects, and the kinematic pass saves the poses of the active
// kinematic bodies. The static objects of a scene (nearly all of its objects) sleep from their second step on,
// and no kinematic body is one of them; so only the world's rigid bodies and the static objects in their first
// step can be active (World::AwakeObjects), and the passes visit just those, the box pass in the order of the
// world's objects as Bullet's own does.
class BulletWorld final : public btDiscreteDynamicsWorld {
 public:
  BulletWorld(World& owner, btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
              btCollisionConfiguration* config)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), owner_(owner) {}

  void updateAabbs() override {
    owner_.AwakeObjects(awake_);
    std::sort(awake_.begin(), awake_.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
      return a->getWorldArrayIndex() < b->getWorldArrayIndex();
    });
    for (btCollisionObject* o : awake_)
      if (m_forceUpdateAllAabbs || o->isActive()) updateSingleAabb(o);
  }

  void saveKinematicState(btScalar timeStep) override {
    owner_.AwakeObjects(awake_);
    for (btCollisionObject* o : awake_) {
      btRigidBody* body = btRigidBody::upcast(o);
      if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
        body->saveKinematicState(timeStep);
    }
  }

 private:
  World& owner_;
  std::vector<btCollisionObject*> awake_;
};

void World::AwakeObjects(std::vector<btCollisionObject*>& out) {
  RefreshLists();
  out.clear();
  for (Entry* e : bodies_) out.push_back(e->object.get());
  for (uint64_t seq : firstStep_)
    if (Entry* e = FindEntry(seq); e && e->object && e->role == Role::Static) out.push_back(e->object.get());
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

World::World()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<BulletWorld>(*this, dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get())) {
  world_->setGravity(btVector3(0, -9.81f, 0));
  // Bullet sets the box of every active object each step; static objects are put to sleep after their first
  // step (see Build), and the world sets a static box itself whenever it moves one (SyncEntry).
  world_->setForceUpdateAllAabbs(false);
  HoldStage(*broadphase_);
}

World::~World() {
  // Every collider has left by now (the engine destroys its objects before its hooks); free what remains.
  for (auto& e : entries_) {
    if (e->object) world_->removeCollisionObject(e->object.get());
    if (e->collider) e->collider->entry_ = nullptr;
  }
  entries_.clear();
  if (gWorld == this) gWorld = nullptr;
}

World* World::Find() { return gWorld; }

World& World::Get() {
  if (gWorld) return *gWorld;
  auto world = std::make_shared<World>();
  gWorld = world.get();
  // The hook owns the world, so that it lives exactly as long as the engine's hooks.
  Engine::Current().AddHook(Stage::FixedStep, [world](float dt) { world->Step(dt); });
  return *gWorld;
}

Entry* World::FindEntry(uint64_t seq) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), seq,
                             [](const std::unique_ptr<Entry>& e, uint64_t s) { return e->seq < s; });
  return it != entries_.end() && (*it)->seq == seq ? it->get() : nullptr;
}

Role World::DesiredRole(const Entry& e, RigidBody** body) const {
  *body = nullptr;
  const Collider& c = *e.collider;
  if (c.isTrigger() || c.shape() == ColliderShape::Mesh) return Role::Static;
  GameObject* go = c.gameObject();
  RigidBody* rb = go->GetComponent<RigidBody>();
  if (!rb || !rb->alive() || !rb->isActiveAndEnabled()) return Role::Static;
  // The first solid, non-mesh collider in the world is the one the body simulates.
  for (const auto& comp : go->components()) {
    auto* other = dynamic_cast<Collider*>(comp.get());
    if (!other || !other->entry_ || other->isTrigger() || other->shape() == ColliderShape::Mesh) continue;
    if (other != &c) return Role::Static;
    break;
  }
  *body = rb;
  return rb->isKinematic ? Role::Kinematic : Role::Dynamic;
}

void World::Build(Entry& e) {
  listsDirty_ = true;
  Collider& c = *e.collider;
  Transform& t = c.gameObject()->transform();
  Vec3 p, scale;
  Quat q;
  t.GetWorldPose(p, q, scale);
  scale = glm::abs(scale);
  Remember(e, t);
  e.key = MakeKey(c, scale);
  e.primitive = MakePrimitive(c, scale, e.triangles);
  e.stamp = nextStamp_++;
  if (!e.primitive) return;
  btCollisionShape* shape = e.primitive.get();
  if (c.center() != Vec3{0, 0, 0}) {
    e.compound = std::make_unique<btCompoundShape>(false, 1);
    e.compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(c.center() * scale)), shape);
    shape = e.compound.get();
  }
  RigidBody* rb = nullptr;
  e.role = DesiredRole(e, &rb);
  e.body = rb;
  e.lastPosition = p;
  e.lastRotation = q;
  if (e.role == Role::Static) {
    e.object = std::make_unique<btCollisionObject>();
    e.object->setCollisionShape(shape);
    e.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  } else {
    float mass = e.role == Role::Dynamic ? std::max(1e-4f, rb->mass) : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    auto body = std::make_unique<btRigidBody>(info);
    if (e.role == Role::Kinematic)
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setActivationState(DISABLE_DEACTIVATION);
    e.appliedMass = mass;
    e.object = std::move(body);
  }
  if (c.isTrigger())
    e.object->setCollisionFlags(e.object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  e.object->setUserPointer(&e);
  e.posed = e.role == Role::Kinematic;
  e.posedPosition = p;
  e.posedRotation = q;
  e.object->setWorldTransform(Pose(p, q));
  e.object->setInterpolationWorldTransform(Pose(p, q));
  e.object->setFriction(e.friction = c.friction());
  e.object->setRestitution(e.bounciness = c.bounciness());
  if (btRigidBody* body = e.rigid()) {
    world_->addRigidBody(body);
    if (e.role == Role::Dynamic) {
      body->setLinearVelocity(ToBt(rb->velocity_));
      body->setAngularVelocity(ToBt(rb->angularVelocity_));
    }
    rb->inWorld_ = true;
  } else {
    world_->addCollisionObject(e.object.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    // Awake for its first step, whose box pass widens its box by the contact margin in the order of the world's
    // objects, as for every other object; asleep after it (Step), so that the pass skips it from then on.
    firstStep_.push_back(e.seq);
    StaticBoxChanged(e);
  }
  listsDirty_ = true;
}

void World::Unlink(Entry& e) {
  if (e.role == Role::Static) StaticBoxChanged(e);
  listsDirty_ = true;
  if (e.object) {
    if (btRigidBody* body = e.rigid())
      world_->removeRigidBody(body);
    else
      world_->removeCollisionObject(e.object.get());
  }
  e.object.reset();
  e.compound.reset();
  e.primitive.reset();
  e.triangles.reset();
  if (e.body) e.body->inWorld_ = false;
  e.body = nullptr;
  e.role = Role::Static;
}

void World::Add(Collider& c) {
  if (c.entry_) return;
  auto owned = std::make_unique<Entry>();
  Entry* e = owned.get();
  e->collider = &c;
  e->seq = nextSeq_++;
  c.entry_ = e;
  entries_.push_back(std::move(owned));
  Build(*e);
  RefreshObject(*c.gameObject());
}

void World::Remove(Collider& c) {
  Entry* e = c.entry_;
  if (!e) return;
  const uint64_t seq = e->seq;
  auto pendingEvent = [&](const Pair& p, Kind kind) -> Event* {
    if (!dispatching_) return nullptr;
    for (size_t j = dispatchIndex_ + 1; j < events_.size(); ++j)
      if (!events_[j].cancelled && events_[j].pair == p && events_[j].kind == kind) return &events_[j];
    return nullptr;
  };
  // Touching partners get their exit, unless they have not yet been told of the contact.
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->a != seq && it->b != seq) {
      ++it;
      continue;
    }
    uint64_t partner = it->a == seq ? it->b : it->a;
    if (Event* enter = pendingEvent(*it, Kind::Enter))
      enter->cancelled = true;
    else
      departures_.push_back({partner, &c});
    if (Event* stay = pendingEvent(*it, Kind::Stay)) stay->cancelled = true;
    it = pairs_.erase(it);
  }
  // Exits of this step not yet told: the partner still gets its exit.
  if (dispatching_)
    for (size_t j = dispatchIndex_ + 1; j < events_.size(); ++j) {
      Event& ev = events_[j];
      if (ev.cancelled || (ev.pair.a != seq && ev.pair.b != seq)) continue;
      ev.cancelled = true;
      if (ev.kind == Kind::Exit) departures_.push_back({ev.pair.a == seq ? ev.pair.b : ev.pair.a, &c});
    }
  Unlink(*e);
  c.entry_ = nullptr;
  auto pos = std::find_if(entries_.begin(), entries_.end(), [e](const auto& p) { return p.get() == e; });
  entries_.erase(pos);
  listsDirty_ = true;
  ++removals_;
  RefreshObject(*c.gameObject());
  if (!dispatching_) FlushDepartures();
}

void World::RefreshObject(GameObject& go) {
  for (const auto& comp : go.components()) {
    auto* c = dynamic_cast<Collider*>(comp.get());
    if (!c || !c->entry_) continue;
    Entry& e = *c->entry_;
    RigidBody* rb = nullptr;
    Role role = DesiredRole(e, &rb);
    if (role == e.role && rb == e.body) continue;
    Unlink(e);
    Build(e);
  }
}

void World::SyncEntry(Entry& e, bool stepping) {
  Collider& c = *e.collider;
  Transform& t = c.gameObject()->transform();
  if (StaticUnchanged(e)) {
    // The usual case: nothing its pose, scale or shape came from has changed.
    if (e.object) ApplySurface(e, c);
    return;
  }
  bool roleStale = e.body && e.body->isKinematic != (e.role == Role::Kinematic);
  // A static collider whose chain holds the values its pose and scale came from: only its own fields can differ.
  bool still = e.role == Role::Static && ChainUnchanged(e);
  Vec3 p, scale;
  Quat q;
  if (still) {
    scale = e.key.scale;
  } else {
    t.GetWorldPose(p, q, scale);
    scale = glm::abs(scale);
  }
  if (roleStale || !(MakeKey(c, scale) == e.key)) {
    ++syncs_;
    Unlink(e);
    Build(e);
    RefreshObject(*c.gameObject());
    return;
  }
  if (e.role == Role::Static && !still) Remember(e, t);
  if (!e.object) return;
  ApplySurface(e, c);
  if (still) return;
  RigidBody* rb = e.body;
  switch (e.role) {
    case Role::Static:
      if (Near(p, e.lastPosition) && Near(q, e.lastRotation)) return;
      ++syncs_;
      e.object->setWorldTransform(Pose(p, q));
      e.lastPosition = p;
      e.lastRotation = q;
      e.stamp = nextStamp_++;
      StaticBoxChanged(e);
      world_->updateSingleAabb(e.object.get());
      StaticBoxChanged(e);
      return;
    case Role::Kinematic:
      if (stepping && rb->hasMovePosition_) p = rb->movePosition_;
      if (stepping && rb->hasMoveRotation_) q = rb->moveRotation_;
      if (e.posed && Same(p, e.posedPosition) && Same(q, e.posedRotation)) return;
      ++syncs_;
      e.object->setWorldTransform(Pose(p, q));
      world_->updateSingleAabb(e.object.get());
      e.posed = true;
      e.posedPosition = p;
      e.posedRotation = q;
      return;
    case Role::Dynamic:
      break;
  }
  btRigidBody* body = e.rigid();
  bool teleport = !Near(p, e.lastPosition) || !Near(q, e.lastRotation);
  if (stepping && rb->hasMovePosition_) p = rb->movePosition_, teleport = true;
  if (stepping && rb->hasMoveRotation_) q = rb->moveRotation_, teleport = true;
  if (teleport) {
    ++syncs_;
    body->setWorldTransform(Pose(p, q));
    body->setInterpolationWorldTransform(Pose(p, q));
    e.lastPosition = p;
    e.lastRotation = q;
    world_->updateSingleAabb(body);
  }
  if (!stepping) return;
  rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
  float mass = std::max(1e-4f, rb->mass);
  if (mass != e.appliedMass) {
    btVector3 inertia(0, 0, 0);
    body->getCollisionShape()->calculateLocalInertia(mass, inertia);
    body->setMassProps(mass, inertia);
    body->updateInertiaTensor();
    e.appliedMass = mass;
  }
  body->setDamping(std::clamp(rb->drag, 0.0f, 1.0f), std::clamp(rb->angularDrag, 0.0f, 1.0f));
  body->setGravity(rb->useGravity ? world_->getGravity() : btVector3(0, 0, 0));
  auto free = [&](uint32_t flag) { return (rb->constraints & flag) ? 0.0f : 1.0f; };
  body->setLinearFactor(btVector3(free(FreezePositionX), free(FreezePositionY), free(FreezePositionZ)));
  body->setAngularFactor(btVector3(free(FreezeRotationX), free(FreezeRotationY), free(FreezeRotationZ)));
  if (rb->velocityDirty_) body->setLinearVelocity(ToBt(rb->velocity_));
  if (rb->angularDirty_) body->setAngularVelocity(ToBt(rb->angularVelocity_));
  // Bullet's factors scale pushes, not a velocity already there: a frozen axis also loses its speed.
  body->setLinearVelocity(body->getLinearVelocity() * body->getLinearFactor());
  body->setAngularVelocity(body->getAngularVelocity() * body->getAngularFactor());
  rb->velocityDirty_ = rb->angularDirty_ = false;
  body->applyCentralForce(ToBt(rb->pendingForce_));
  body->applyCentralImpulse(ToBt(rb->pendingImpulse_));
  body->applyTorque(ToBt(rb->pendingTorque_));
  body->applyTorqueImpulse(ToBt(rb->pendingTorqueImpulse_));
  rb->pendingForce_ = rb->pendingImpulse_ = rb->pendingTorque_ = rb->pendingTorqueImpulse_ = Vec3{0, 0, 0};
}

void World::SyncAll(bool stepping) {
  // Only an entry that may have changed is looked at: those under a watched transform that was written or
  // re-parented (every level of a collider's chain is watched), those whose collider fields were set, those
  // that were not settled after their last sync (a chain too deep to remember), and the bodies with something
  // from their rigid body to hand over: a dynamic body at every step (forces, velocities, damping), a kinematic
  // one with a move to make, any body whose kinematic flag was flipped. Every other entry would find its chain,
  // its fields and its pose as they were, and do nothing. They are synced in entry order, as a walk over all
  // entries would.
  RefreshLists();
  Transform::TakeChanged(changed_);
  candidates_.clear();
  for (const Transform* t : changed_) CollectWatched(*t, candidates_);
  for (uint64_t seq : pending_)
    if (Entry* e = FindEntry(seq)) e->pending = false, candidates_.push_back(e);
  pending_.clear();
  for (uint64_t seq : unsettled_)
    if (Entry* e = FindEntry(seq)) candidates_.push_back(e);
  unsettled_.clear();
  for (Entry* e : bodies_) {
    const RigidBody& rb = *e->body;
    const bool roleStale = rb.isKinematic != (e->role == Role::Kinematic);
    const bool move = e->role == Role::Dynamic || rb.hasMovePosition_ || rb.hasMoveRotation_;
    if (roleStale || (stepping && move)) candidates_.push_back(e);
  }
  std::sort(candidates_.begin(), candidates_.end(), [](const Entry* a, const Entry* b) { return a->seq < b->seq; });
  candidates_.erase(std::unique(candidates_.begin(), candidates_.end()), candidates_.end());
  for (Entry* owned : candidates_) {
    Entry& e = *owned;
    if (StaticUnchanged(e)) {
      if (e.object) ApplySurface(e, *e.collider);
      continue;
    }
    SyncEntry(e, stepping);
    if (e.role == Role::Static && !StaticUnchanged(e)) unsettled_.push_back(e.seq);
    // A body's chain is watched as it is now (a static entry's is, by Remember): re-parented, it hangs from
    // transforms that were not.
    if (e.role != Role::Static)
      for (Transform* p = &e.collider->gameObject()->transform(); p; p = p->parent()) p->Watch();
  }
}

void World::ColliderChanged(Entry& e) {
  if (e.pending) return;
  e.pending = true;
  pending_.push_back(e.seq);
}

void World::CollectWatched(const Transform& t, std::vector<Entry*>& out) const {
  auto [from, to] = std::equal_range(byObject_.begin(), byObject_.end(), t.gameObject(), ByObject{});
  out.insert(out.end(), from, to);
  for (const Transform* child : t.children())
    if (child->watched()) CollectWatched(*child, out);
}

void World::SyncForQuery() {
  if (queryRuns_ > 0 && runSynced_) return;
  SyncAll(false);
  runSynced_ = queryRuns_ > 0;
}

void World::RefreshLists() {
  if (!listsDirty_) return;
  listsDirty_ = false;
  bodies_.clear();
  triggers_.clear();
  byObject_.clear();
  for (const auto& owned : entries_) {
    byObject_.push_back(owned.get());
    if (!owned->object) continue;
    if (owned->role != Role::Static) bodies_.push_back(owned.get());
    if (owned->key.trigger) triggers_.push_back(owned.get());
  }
  std::stable_sort(byObject_.begin(), byObject_.end(), [](const Entry* a, const Entry* b) {
    return std::less<const GameObject*>()(a->collider->gameObject(), b->collider->gameObject());
  });
}

void World::WriteBack() {
  RefreshLists();
  for (Entry* owned : bodies_) {
    Entry& e = *owned;
    btRigidBody* body = e.rigid();
    RigidBody* rb = e.body;
    Transform& t = e.collider->gameObject()->transform();
    rb->velocity_ = FromBt(body->getLinearVelocity());
    rb->angularVelocity_ = FromBt(body->getAngularVelocity());
    if (e.role == Role::Dynamic) {
      const btTransform& tr = body->getWorldTransform();
      t.SetPosition(FromBt(tr.getOrigin()));
      t.SetRotation(FromBt(tr.getRotation()));
      moved_.push_back(&t);
    } else {
      if (rb->hasMovePosition_) t.SetPosition(rb->movePosition_);
      if (rb->hasMoveRotation_) t.SetRotation(rb->moveRotation_);
      if (rb->hasMovePosition_ || rb->hasMoveRotation_) moved_.push_back(&t);
      rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
    }
    Vec3 scale;
    t.GetWorldPose(e.lastPosition, e.lastRotation, scale);
  }
}

void World::SyncMoved() {
  // Between the first sync and here only WriteBack has written transforms (no game code runs inside the step),
  // so every other entry would find nothing to do.
  // Those are the colliders under the moved transforms; they are synced in entry order.
  if (moved_.empty()) return;
  RefreshLists();
  followers_.clear();
  for (const Transform* t : moved_) CollectEntries(*t, followers_);
  std::sort(followers_.begin(), followers_.end(), [](const Entry* a, const Entry* b) { return a->seq < b->seq; });
  followers_.erase(std::unique(followers_.begin(), followers_.end()), followers_.end());
  for (Entry* e : followers_) SyncEntry(*e, false);
}

void World::CollectEntries(const Transform& t, std::vector<Entry*>& out) const {
  auto [from, to] = std::equal_range(byObject_.begin(), byObject_.end(), t.gameObject(), ByObject{});
  out.insert(out.end(), from, to);
  for (const Transform* child : t.children()) CollectEntries(*child, out);
}

void World::Step(float dt) {
  SyncAll(true);
  world_->stepSimulation(dt, 0);
  HoldStage(*broadphase_);  // the step's pass moved it on
  for (uint64_t seq : firstStep_)
    if (Entry* e = FindEntry(seq); e && e->role == Role::Static && e->object) {
      e->object->setActivationState(ISLAND_SLEEPING);
      StaticBoxChanged(*e);  // new in the broadphase, and widened in this step
    }
  firstStep_.clear();
  moved_.clear();
  WriteBack();
  SyncMoved();  // colliders that follow a body's object (its triggers) catch up before the reports
  ReportTriggers();
}

void World::ReportTriggers() {
  scratch_.clear();
  RefreshLists();
  for (Entry* owned : triggers_) {
    Entry& e = *owned;
    gOverlaps.clear();
    if (e.overlapsKept && e.overlapsStamp == e.stamp)
      OverlapsOfBodies(e, gOverlaps);
    else
      Overlaps(e, gOverlaps);
    for (Entry* other : gOverlaps) {
      if (other == &e || other->collider->gameObject() == e.collider->gameObject()) continue;
      scratch_.push_back(Pair{std::min(e.seq, other->seq), std::max(e.seq, other->seq)});
    }
  }
  std::sort(scratch_.begin(), scratch_.end());
  scratch_.erase(std::unique(scratch_.begin(), scratch_.end()), scratch_.end());

  events_.clear();
  size_t i = 0, j = 0;
  while (i < pairs_.size() || j < scratch_.size()) {
    if (j == scratch_.size() || (i < pairs_.size() && pairs_[i] < scratch_[j]))
      events_.push_back({Kind::Exit, pairs_[i++], false});
    else if (i == pairs_.size() || scratch_[j] < pairs_[i])
      events_.push_back({Kind::Enter, scratch_[j++], false});
    else
      events_.push_back({Kind::Stay, scratch_[j++], false}), ++i;
  }
  pairs_.swap(scratch_);

  dispatching_ = true;
  for (dispatchIndex_ = 0; dispatchIndex_ < events_.size(); ++dispatchIndex_) {
    Event ev = events_[dispatchIndex_];
    if (ev.cancelled) continue;
    Entry* a = FindEntry(ev.pair.a);
    Entry* b = FindEntry(ev.pair.b);
    if (!a || !b) continue;
    Collider* ca = a->collider;
    Collider* cb = b->collider;
    Notify(*a, *cb, ev.kind);
    if ((b = FindEntry(ev.pair.b))) Notify(*b, *ca, ev.kind);
  }
  dispatching_ = false;
  events_.clear();
  FlushDepartures();
}

void World::Overlaps(Entry& trigger, std::vector<Entry*>& out) {
  btVector3 lo, hi;
  trigger.object->getCollisionShape()->getAabb(trigger.object->getWorldTransform(), lo, hi);
  TriggerQuery query;
  query.world = world_.get();
  query.self = &trigger;
  query.out = &out;
  trigger.touchesNext.clear();
  broadphase_->aabbTest(lo, hi, query);
  trigger.touches.swap(trigger.touchesNext);
  // Remembered for the steps in which no static object changes (OverlapsOfBodies).
  trigger.overlapsKept = true;
  trigger.overlapsStamp = trigger.stamp;
  trigger.queryMin = lo;
  trigger.queryMax = hi;
  trigger.staticTouching.clear();
  for (Entry* other : out)
    if (other->role == Role::Static) trigger.staticTouching.push_back(other);
}

void World::StaticBoxChanged(const Entry& e) {
  if (!e.object) return;
  auto* proxy = static_cast<const btDbvtProxy*>(e.object->getBroadphaseHandle());
  if (!proxy || !proxy->leaf) return;
  const btDbvtVolume& box = proxy->leaf->volume;
  RefreshLists();
  for (Entry* kept : triggers_) {
    Entry& t = *kept;
    if (t.overlapsKept && Intersect(box, btDbvtVolume::FromMM(t.queryMin, t.queryMax))) t.overlapsKept = false;
  }
}

void World::OverlapsOfBodies(Entry& trigger, std::vector<Entry*>& out) {
  // Neither the trigger nor a static object whose broadphase box meets its query box has been built, moved,
  // widened or taken out since the trigger's last full query (StaticBoxChanged): the broadphase would offer the
  // same static candidates, whose remembered answers hold. Only the moving bodies are tested again, those whose box in
  // the broadphase tree meets the query box, as the broadphase's own query would find them.
  out.insert(out.end(), trigger.staticTouching.begin(), trigger.staticTouching.end());
  const btDbvtVolume bounds = btDbvtVolume::FromMM(trigger.queryMin, trigger.queryMax);
  TriggerQuery query;
  query.world = world_.get();
  query.self = &trigger;
  for (Entry* body : bodies_) {
    btCollisionObject* obj = body->object.get();
    auto* proxy = static_cast<btDbvtProxy*>(obj->getBroadphaseHandle());
    if (!proxy || !Intersect(proxy->leaf->volume, bounds) || !PassesDefaultFilter(proxy)) continue;
    if (query.Test(*trigger.object, *obj)) out.push_back(body);
  }
}

void World::Notify(Entry& target, Collider& other, Kind kind) {
  // The target is in the world when this is called; it can only have left if an entry was removed since.
  const uint64_t seq = target.seq;
  const uint64_t removals = removals_;
  GameObject* go = target.collider->gameObject();
  const auto& comps = go->components();
  for (size_t i = 0; i < comps.size(); ++i) {
    // A handler took the target out of the world: no further calls.
    if (removals_ != removals && !FindEntry(seq)) return;
    Component* comp = comps[i].get();
    if (!comp->alive()) continue;
    switch (kind) {
      case Kind::Enter:
        comp->OnTriggerEnter(other);
        break;
      case Kind::Stay:
        comp->OnTriggerStay(other);
        break;
      case Kind::Exit:
        comp->OnTriggerExit(other);
        break;
    }
  }
}

void World::FlushDepartures() {
  while (!departures_.empty()) {
    std::vector<Departure> batch;
    batch.swap(departures_);
    for (const Departure& d : batch)
      if (Entry* partner = FindEntry(d.partner)) Notify(*partner, *d.leaving, Kind::Exit);
  }
}

// What a ray or a sweep met, in the module's terms; a hit with no normal faces back along the cast.
static void FillHit(RaycastHit& hit, const btCollisionObject* object, const btVector3& point, const btVector3& normal,
                    float distance, Vec3 dir) {
  auto* e = static_cast<const Entry*>(object->getUserPointer());
  hit.point = FromBt(point);
  hit.normal = normal.length2() > 0 ? FromBt(normal.normalized()) : -dir;
  hit.distance = distance;
  hit.collider = e ? e->collider : nullptr;
}

bool World::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit) {
  float len = glm::length(direction);
  if (!(len > 1e-6f) || !(maxDistance > 0)) return false;
  maxDistance = std::min(maxDistance, 1e6f);
  SyncForQuery();
  Vec3 dir = direction / len;
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  SolidRayCallback cb(from, to, maxDistance);
  world_->rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  if (hit)
    FillHit(*hit, cb.m_collisionObject, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction * maxDistance,
            dir);
  return true;
}

bool World::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit* hit,
                       const Physics::ColliderFilter& accept) {
  float len = glm::length(direction);
  if (!(len > 1e-6f) || !(maxDistance > 0) || !(radius > 0)) return false;
  maxDistance = std::min(maxDistance, 1e6f);
  SyncForQuery();
  Vec3 dir = direction / len;
  btSphereShape sphere(radius);
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  btTransform a = btTransform::getIdentity(), b = btTransform::getIdentity();
  a.setOrigin(from);
  b.setOrigin(to);
  SolidSweepCallback cb(from, to, accept);
  world_->convexSweepTest(&sphere, a, b, cb);
  if (!cb.hasHit()) return false;
  if (hit)
    FillHit(*hit, cb.m_hitCollisionObject, cb.m_hitPointWorld, cb.m_hitNormalWorld,
            cb.m_closestHitFraction * maxDistance, dir);
  return true;
}

Collider* World::OverlapSphere(Vec3 center, float radius, const Physics::ColliderFilter& accept) {
  if (!(radius > 0)) return nullptr;
  SyncForQuery();
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  btTransform at = btTransform::getIdentity();
  at.setOrigin(ToBt(center));
  probe.setWorldTransform(at);
  SolidOverlapCallback cb(&probe, accept);
  world_->contactTest(&probe, cb);
  return cb.found;
}

}  // namespace k9::physics_detail
