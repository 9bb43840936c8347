// Internal to platform/physics: the Bullet world behind the colliders and rigid bodies. Not for game code.
//
// One World per Engine: created by World::Get() on first use, owned by the engine's fixed-step hook (so it dies
// with the engine, after every object has left it). Entries are kept in the order the colliders entered the
// world; that order is the order of trigger reports.
#pragma once
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/physics/physics.h"

namespace k9 {
class GameObject;

namespace physics_detail {

enum class Role { Static, Kinematic, Dynamic };

// What the Bullet shape was built from; a difference means the shape must be rebuilt.
struct ShapeKey {
  ColliderShape kind = ColliderShape::Box;
  bool trigger = false;
  uint32_t meshVersion = 0;
  Vec3 center{0, 0, 0};
  Vec3 size{0, 0, 0};  // box size, or (radius, height, direction) for spheres and capsules
  Vec3 scale{1, 1, 1};
  bool operator==(const ShapeKey&) const = default;
};

// One level of a static collider's transform chain as it was when its Bullet pose was last computed: while every
// level still holds these local values, the world pose is the same and need not be computed again.
struct ChainLink {
  const Transform* transform = nullptr;
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1, 1, 1};
};

// What a trigger's last overlap test found against one static partner, and the poses both had then.
struct TouchMemo {
  uint64_t seq = 0;        // the partner's entry
  uint64_t stamp = 0;      // the partner's pose stamp then
  uint64_t selfStamp = 0;  // the trigger's pose stamp then
  bool touching = false;
};

struct Entry {
  static constexpr int kChainDepth =
      8;  // deeper chains are not remembered and always recomputed (scene content nests 5-6 deep)
  Entry() = default;
  ~Entry() { object.reset(); }  // the Bullet object goes before the shapes it was made with
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;

  // What the sync of an unchanged static entry reads (the usual case) comes first, together: with a chain two
  // deep it spans three cache lines.
  Collider* collider = nullptr;
  Role role = Role::Static;
  int chainDepth = 0;                         // 0: nothing remembered
  float friction = 0, bounciness = 0;         // the surface values the Bullet object was last given
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody for Kinematic and Dynamic
  ShapeKey key;
  ChainLink chain[kChainDepth];
  std::unique_ptr<btCollisionShape> primitive;
  std::unique_ptr<btTriangleMesh> triangles;
  std::unique_ptr<btCompoundShape> compound;  // wraps the primitive when center is not zero
  uint64_t seq = 0;                           // entry order; pairs are keyed by it
  RigidBody* body = nullptr;                  // the component this entry simulates (Kinematic / Dynamic)
  float appliedMass = 0;
  Vec3 lastPosition{0, 0, 0};  // the Transform pose the Bullet object was last given or wrote
  Quat lastRotation{1, 0, 0, 0};
  // A kinematic body's pose as last handed to Bullet (exactly): the same pose again is not handed over, since
  // it would leave the body's transform and box as they are.
  bool posed = false;
  Vec3 posedPosition{0, 0, 0};
  Quat posedRotation{1, 0, 0, 0};
  // Changes whenever a static object's Bullet pose or shape may have changed (new object, moved): two static
  // objects with the stamps of an earlier overlap test overlap as they did then.
  uint64_t stamp = 0;
  std::vector<TouchMemo> touches, touchesNext;  // a trigger's memo of static partners, kept to avoid allocation
  // A trigger's last full overlap query, kept while no static box near it changes: its own stamp then, its box,
  // the static partners it touched.
  bool overlapsKept = false;
  uint64_t overlapsStamp = 0;
  btVector3 queryMin{0, 0, 0}, queryMax{0, 0, 0};
  std::vector<Entry*> staticTouching;
  bool pending = false;  // in the world's list of entries whose collider fields were set
  btRigidBody* rigid() const { return role == Role::Static ? nullptr : static_cast<btRigidBody*>(object.get()); }
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world of the current engine; nullptr when it has none.
  static World* Find();
  // The world of the current engine, created (and hooked into the fixed step) when missing.
  static World& Get();

  void Add(Collider& c);
  void Remove(Collider& c);
  // Re-decides which collider of `go` a RigidBody simulates (a rigid body was enabled or disabled).
  void RefreshObject(GameObject& go);
  // The collider of `e` had a field set: the entry is looked at in the next sync.
  void ColliderChanged(Entry& e);

  void Step(float dt);
  bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit);
  bool SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit* hit,
                  const Physics::ColliderFilter& accept);
  Collider* OverlapSphere(Vec3 center, float radius, const Physics::ColliderFilter& accept);
  int count() const { return static_cast<int>(entries_.size()); }
  uint64_t syncs() const { return syncs_; }
  void BeginQueryRun() {
    if (queryRuns_++ == 0) runSynced_ = false;
  }
  void EndQueryRun() {
    if (queryRuns_ > 0) --queryRuns_;
  }
  btDiscreteDynamicsWorld& bullet() { return *world_; }
  // Every object of the Bullet world that may be active: the rigid bodies and the static objects not yet through
  // their first step (the others sleep). Each once, in no particular order.
  void AwakeObjects(std::vector<btCollisionObject*>& out);

 private:
  enum class Kind { Enter, Stay, Exit };
  struct Pair {
    uint64_t a, b;  // a < b
    auto operator<=>(const Pair&) const = default;
  };
  struct Event {
    Kind kind;
    Pair pair;
    bool cancelled;
  };
  struct Departure {
    uint64_t partner;
    Collider* leaving;
  };

  Entry* FindEntry(uint64_t seq) const;
  void Build(Entry& e);   // (re)creates the Bullet objects of `e` from its collider
  void Unlink(Entry& e);  // takes them out of the Bullet world
  Role DesiredRole(const Entry& e, RigidBody** body) const;
  void SyncEntry(Entry& e, bool stepping);
  void SyncAll(bool stepping);
  void SyncForQuery();  // SyncAll before a query, once for a whole run of queries (Physics::BeginQueryRun)
  void SyncMoved();     // after WriteBack: only the entries whose transform chain holds a transform it moved
  void WriteBack();
  void RefreshLists();  // bodies_ and triggers_ again, after entries were built, unlinked or removed
  void CollectEntries(const Transform& t, std::vector<Entry*>& out) const;  // the entries of t's subtree
  // The same, through watched transforms only: the entries whose chain holds t.
  void CollectWatched(const Transform& t, std::vector<Entry*>& out) const;
  void ReportTriggers();
  void Overlaps(Entry& trigger, std::vector<Entry*>& out);          // the entries the trigger's shape touches
  void OverlapsOfBodies(Entry& trigger, std::vector<Entry*>& out);  // the same, from the kept query
  void StaticBoxChanged(const Entry& e);  // drops the kept queries of the triggers whose box meets e's
  void Notify(Entry& target, Collider& other, Kind kind);
  void FlushDepartures();

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;

  std::vector<std::unique_ptr<Entry>> entries_;  // by seq, ascending
  uint64_t nextSeq_ = 1;
  std::vector<Pair> pairs_;    // contacts after the last report, sorted
  std::vector<Pair> scratch_;  // this step's contacts while they are gathered
  std::vector<Event> events_;
  size_t dispatchIndex_ = 0;
  bool dispatching_ = false;
  std::vector<Departure> departures_;
  std::vector<const Transform*> moved_;
  // The entries with a moving body and the trigger entries, each in entry order (kept so that the passes after
  // the step need not visit every entry), and the scratch list of SyncMoved.
  std::vector<Entry*> bodies_, triggers_, followers_;
  std::vector<Entry*> byObject_;     // every entry, by its collider's object (to find those under a transform)
  std::vector<Transform*> changed_;  // scratch: the watched transforms changed since the last sync
  std::vector<Entry*> candidates_;   // scratch: the entries a sync looks at
  std::vector<uint64_t> pending_;    // entries whose collider fields were set since the last sync
  std::vector<uint64_t> unsettled_;  // static entries their last sync left unsettled: looked at again
  bool listsDirty_ = false;
  uint64_t removals_ = 0;            // entries removed so far (Notify checks its target only after one)
  std::vector<uint64_t> firstStep_;  // static entries built since the last step: put to sleep after it
  uint64_t nextStamp_ = 1;           // transforms WriteBack wrote this step
  uint64_t syncs_ = 0;               // Bullet poses and shapes rewritten from a collider (Physics::colliderSyncs)
  int queryRuns_ = 0;                // open query runs (nested ones count too)
  bool runSynced_ = false;           // the open run's first query has brought the world up to date
};

}  // namespace physics_detail
}  // namespace k9
