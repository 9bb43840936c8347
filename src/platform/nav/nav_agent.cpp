// Agents: path requests answered at the after-update stage, then a walk along the corners of the straight path,
// kept on the mesh with Detour's surface moves. Deterministic: agents run in the order they were enabled and
// nothing depends on the wall clock.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/nav/nav_system.h"

namespace k9 {
namespace nav_detail {
namespace {

// Non-owning: the engine hook added in Get holds the system, and the destructor resets this
// pointer.
System* gSystem = nullptr;

std::string Where(Vec3 p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return buf;
}

float Flat(Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

}  // namespace

// Searches the box reaching `extents` to each side of `p` and returns 0 when no polygon passes the
// filter. Detour reports success even when it finds nothing, hence the separate test of `ref`.
// `onMesh` is written on success only, so callers must look at the result first.
dtPolyRef Mesh::Nearest(Vec3 p, Vec3 extents, Vec3* onMesh) const {
  dtPolyRef ref = 0;
  Vec3 in = In(p), nearest = in;
  if (dtStatusFailed(query->findNearestPoly(&in.x, &extents.x, &filter, &ref, &nearest.x)) || !ref) return 0;
  if (onMesh) *onMesh = Out(nearest);
  return ref;
}

// Agents can outlive the system. Their polyRef_ points into meshes that die here, and serial 0
// marks them as not placed, so the reference is not used again.
System::~System() {
  for (NavAgent* a : agents_) a->meshSerial_ = 0;
  if (gSystem == this) gSystem = nullptr;
}

// Never creates the system, unlike Get. Callers that only clean up or query use it, so that
// disabling an agent does not start a system.
System* System::Find() { return gSystem; }

System& System::Get() {
  if (gSystem) return *gSystem;
  auto system = std::make_shared<System>();
  gSystem = system.get();
  // The hook owns the system, so that it lives exactly as long as the engine's hooks.
  Engine::Current().AddHook(Stage::AfterUpdate, [system](float dt) { system->Update(dt); });
  return *gSystem;
}

// The fresh serial is what makes agents on the scene's earlier mesh place themselves again at the
// next Update. Older meshes of the same scene are erased before the push, or the new one would
// match too. A Mesh pointer from MeshFor must therefore not be held across this call.
void System::AddMesh(std::unique_ptr<Mesh> mesh) {
  mesh->serial = NextSerial();
  if (mesh->scene) std::erase_if(meshes_, [&](const std::unique_ptr<Mesh>& m) { return m->scene == mesh->scene; });
  meshes_.push_back(std::move(mesh));
}

// Walks backwards so that the newest mesh of the scene wins. With none for that scene it falls
// back to the mesh added last, whichever scene that belongs to; null only when there are no
// meshes.
Mesh* System::MeshFor(const Scene* scene) const {
  for (auto it = meshes_.rbegin(); it != meshes_.rend(); ++it)
    if ((*it)->scene == scene) return it->get();
  return meshes_.empty() ? nullptr : meshes_.back().get();
}

Mesh* System::QueryMesh() const { return MeshFor(Engine::HasCurrent() ? Engine::Current().activeScene() : nullptr); }

void System::Prune() {
  // A mesh goes once its scene has been loaded and is no longer (its scene was replaced). The scene pointer is
  // only compared, never followed: a replaced scene is freed at the load.
  Engine& engine = Engine::Current();
  std::erase_if(meshes_, [&](std::unique_ptr<Mesh>& m) {
    // Meshes without a scene are not tied to any load and stay.
    if (!m->scene) return false;
    if (m->scene == engine.activeScene() || m->scene == engine.persistentScene()) {
      m->sceneSeenLoaded = true;
      return false;
    }
    // Still false for a mesh built before its scene became active, which keeps it through the
    // load.
    return m->sceneSeenLoaded;
  });
}

// Adding twice keeps the first position in the list, and with it the running order. Serial 0
// forces a Place at the next Update.
void System::Add(NavAgent* a) {
  if (std::find(agents_.begin(), agents_.end(), a) == agents_.end()) agents_.push_back(a);
  a->meshSerial_ = 0;
}

void System::Remove(NavAgent* a) { std::erase(agents_, a); }

// Snaps the agent to the mesh, at `at` or where its object stands, and records polygon and serial
// together, since a reference means something only in its own mesh. On failure the object is not
// moved. The path and a pending request are left alone either way, so a request waits until the
// agent can be placed.
bool System::Place(NavAgent& a, const Vec3* at) {
  Mesh* m = MeshFor(a.gameObject()->scene());
  Vec3 p = at ? *at : a.transform()->position();
  Vec3 on;
  dtPolyRef ref = m ? m->Nearest(p, kSnapExtents, &on) : 0;
  if (!ref) {
    a.onMesh_ = false;
    a.meshSerial_ = 0;
    // Update tries again every frame; the flag limits this to one warning until a placement
    // succeeds.
    if (!a.warnedOffMesh_) {
      a.warnedOffMesh_ = true;
      LogWarning("NavAgent: '" + a.gameObject()->name + "' is not on a navigation mesh at " + Where(p) +
                 (m ? " (mesh '" + m->name + "')" : " (no mesh built)") + "; it stands still");
    }
    return false;
  }
  a.polyRef_ = ref;
  a.meshSerial_ = m->serial;
  a.onMesh_ = true;
  a.warnedOffMesh_ = false;
  a.transform()->SetPosition(on);
  a.lastPosition_ = a.transform()->position();
  return true;
}

// `start` must lie on `startRef`. polys_ and straight_ are shared by all calls, so two calls must
// not overlap. True may also mean a path that ends short of `end`; out.complete tells the two
// apart.
bool System::Path(const Mesh& m, dtPolyRef startRef, Vec3 start, Vec3 end, NavPath& out) {
  out.corners.clear();
  out.complete = false;
  Vec3 endOn;
  dtPolyRef endRef = m.Nearest(end, kSnapExtents, &endOn);
  if (!endRef) return false;
  start = m.In(start);
  // Nearest gave a world point; the queries below want mesh coordinates again.
  endOn = m.In(endOn);
  int count = 0;
  dtStatus st = m.query->findPath(startRef, endRef, &start.x, &endOn.x, &m.filter, polys_, &count, kMaxPolys);
  if (dtStatusFailed(st) || count == 0) return false;
  Vec3 target = endOn;
  if (polys_[count - 1] != endRef)  // stop at the point of the last polygon nearest to the target
    m.query->closestPointOnPoly(polys_[count - 1], &endOn.x, &target.x, nullptr);
  int corners = 0;
  if (dtStatusFailed(m.query->findStraightPath(&start.x, &target.x, polys_, count, straight_, nullptr, nullptr,
                                               &corners, kMaxPolys)))
    return false;
  out.complete = polys_[count - 1] == endRef && !dtStatusDetail(st, DT_PARTIAL_RESULT);
  out.corners.reserve(static_cast<size_t>(corners));
  for (int i = 0; i < corners; ++i)
    out.corners.push_back(m.Out({straight_[i * 3], straight_[i * 3 + 1], straight_[i * 3 + 2]}));
  return true;
}

// Replaces the old path but leaves currentSpeed_, so an agent sent elsewhere while walking does
// not start again from rest. With no path found, remainingDistance_ keeps its previous value.
void System::Answer(NavAgent& a, Mesh& m) {
  a.pathPending_ = false;
  a.corners_.clear();
  a.next_ = 0;
  a.hasPath_ = false;
  Vec3 start = a.transform()->position();
  NavPath& path = answer_;  // kept between answers: no allocation once its corners have grown
  const bool found = Path(m, a.polyRef_, start, a.destination_, path);
  if (!found || path.corners.size() < 2) {
    a.remainingDistance_ = found ? 0.0f : a.remainingDistance_;
    if (!found)
      LogWarning("NavAgent: '" + a.gameObject()->name + "' found no path to " + Where(a.destination_) + " on mesh '" +
                 m.name + "'");
    return;
  }
  // The first corner is the start itself and is dropped, while Length still counts the leg from
  // it.
  a.corners_.assign(path.corners.begin() + 1, path.corners.end());
  a.remainingDistance_ = path.Length();
  // A path no longer than stoppingDistance counts as arrived: with 0.5 m set, a 0.4 m path is not
  // walked, though remainingDistance_ reports 0.4. The 1 mm floor covers a stoppingDistance of 0.
  a.hasPath_ = a.remainingDistance_ > std::max(a.stoppingDistance, 1e-3f);
  if (!a.hasPath_) a.corners_.clear();
}

void System::Move(NavAgent& a, Mesh& m, float dt) {
  Transform& t = *a.transform();
  if (!a.hasPath_ || dt <= 0) {
    if (!a.hasPath_) a.currentSpeed_ = 0, a.velocity_ = Vec3{0, 0, 0};
    return;
  }
  // Speed: up by acceleration, capped by speed at once; with braking (or when stopped) down to what still
  // stops at the destination.
  float desired = a.isStopped ? 0.0f : std::max(0.0f, a.speed);
  // From v² = 2·a·d: with acceleration 8 and 1 m left the cap is 4 m/s, so an agent at 3.5 m/s
  // starts braking about 0.77 m before the end.
  if (a.autoBraking)
    desired = std::min(desired, std::sqrt(2 * std::max(a.acceleration, 0.01f) *
                                          std::max(0.0f, a.remainingDistance_ - a.stoppingDistance)));
  // Must follow the braking cap, as it replaces the 0 chosen above by a ramp: from 3.5 m/s at
  // acceleration 8 and a 0.02 s frame, the next speed is 3.34.
  if (a.isStopped) desired = std::max(0.0f, a.currentSpeed_ - a.acceleration * dt);
  a.currentSpeed_ = a.currentSpeed_ < desired ? std::min(desired, a.currentSpeed_ + a.acceleration * dt) : desired;

  Vec3 pos = t.position();
  const Vec3 before = pos;
  float step = a.currentSpeed_ * dt;
  Vec3 heading{0, 0, 0};
  // One frame can pass several corners: with a step of 0.3 m and a corner 0.1 m away, 0.2 m is
  // left for the next leg. Agents thus do not lose speed at closely spaced corners.
  while (step > 0 && a.next_ < a.corners_.size()) {
    Vec3 target = a.corners_[a.next_];
    Vec3 delta = target - pos;
    float d = glm::length(delta);
    // The division is reached only when d is greater than step, which is above 0 here.
    Vec3 goal = d <= step ? target : pos + delta * (step / d);
    if (d > 1e-6f) heading = delta / d;
    // Keep to the surface: slides along walls, finds the polygon under the new point.
    Vec3 from = m.In(pos), to = m.In(goal), result = to;
    int visited = 0;
    if (dtStatusSucceed(
            m.query->moveAlongSurface(a.polyRef_, &from.x, &to.x, &m.filter, &result.x, visited_, &visited, 16)) &&
        visited > 0) {
      // The last polygon visited is the one holding the result; the next move has to start from
      // it.
      a.polyRef_ = visited_[visited - 1];
      to = result;
    }
    // moveAlongSurface does not fit the height to the surface, so it is looked up separately; if
    // that fails the moved point keeps its own.
    float h = to.y;
    if (dtStatusSucceed(m.query->getPolyHeight(a.polyRef_, &to.x, &h))) to.y = h;
    goal = m.Out(to);
    if (d <= step) {
      step -= d;
      ++a.next_;
    } else {
      step = 0;
    }
    pos = goal;
  }
  // Distance left: to the next corner, then corner to corner.
  float remaining = 0;
  if (a.next_ < a.corners_.size()) {
    remaining = Distance(pos, a.corners_[a.next_]);
    for (size_t i = a.next_ + 1; i < a.corners_.size(); ++i) remaining += Distance(a.corners_[i - 1], a.corners_[i]);
  }
  a.remainingDistance_ = remaining;
  t.SetPosition(pos);
  // Read back instead of copying `pos`, so that rounding inside the transform is not taken for a
  // move by hand in the next Update.
  a.lastPosition_ = t.position();
  a.velocity_ = heading * a.currentSpeed_;
  if (a.next_ >= a.corners_.size() || remaining <= a.stoppingDistance) {
    // velocity_ was set above and still shows the last stretch this frame; the next Move finds no
    // path and zeroes it.
    a.hasPath_ = false;  // arrived
    a.corners_.clear();
    a.next_ = 0;
    a.currentSpeed_ = 0;
  }
  // Turn toward the way it goes, at most angularSpeed degrees this frame.
  Vec3 moved = pos - before;
  // Uses the distance really covered, so an agent held by a wall does not turn. Dropping y keeps
  // it upright on slopes.
  if (a.updateRotation && Flat(moved) > 1e-5f) {
    Quat want = LookRotation(Vec3{moved.x, 0, moved.z});
    Quat have = t.rotation();
    float angle = glm::degrees(glm::angle(glm::normalize(glm::inverse(have) * want)));
    float maxTurn = a.angularSpeed * dt;
    // With 90 degrees to turn, 360 degrees per second and a 0.02 s frame, maxTurn is 7.2 and the
    // slerp goes 0.08 of the way.
    t.SetRotation(angle <= maxTurn || angle < 1e-3f ? want : glm::slerp(have, want, maxTurn / angle));
  }
}

// Order matters: dead meshes go first, then each agent is placed, answered and moved, so a new
// path is walked in the frame that answers it.
void System::Update(float dt) {
  Prune();
  for (size_t i = 0; i < agents_.size(); ++i) {
    NavAgent& a = *agents_[i];
    Mesh* m = MeshFor(a.gameObject()->scene());
    // The threshold is a squared length, 0.1 mm. Written as a negated "less than" so that a NaN
    // position also counts as moved.
    bool movedByHand = a.onMesh_ && !(glm::dot(a.transform()->position() - a.lastPosition_,
                                               a.transform()->position() - a.lastPosition_) < 1e-8f);
    if (!m || a.meshSerial_ != m->serial || movedByHand) {
      if (!Place(a)) continue;
    }
    if (a.pathPending_) Answer(a, *m);
    Move(a, *m, dt);
  }
}

}  // namespace nav_detail

using nav_detail::System;

void NavAgent::OnEnable() {
  corners_.reserve(64);
  System::Get().Add(this);
}

void NavAgent::OnDisable() {
  if (System* s = System::Find()) s->Remove(this);
  ResetPath();
  onMesh_ = false;
  meshSerial_ = 0;
}

// Only the target is checked here; whether a path leads there is known once Answer has run. A
// second call before that simply replaces the destination.
bool NavAgent::SetDestination(Vec3 target) {
  const std::string& name = gameObject()->name;
  if (!isActiveAndEnabled()) {
    LogWarning("NavAgent: '" + name + "' cannot take a destination while disabled");
    return false;
  }
  System& s = System::Get();
  nav_detail::Mesh* m = s.MeshFor(gameObject()->scene());
  // Place looks up the same mesh and fails when there is none, so `m` is not null past this point.
  if (!onMesh_ || !m || meshSerial_ != m->serial)
    if (!s.Place(*this)) return false;
  Vec3 on;
  if (!m->Nearest(target, nav_detail::kSnapExtents, &on)) {
    char where[64];
    std::snprintf(where, sizeof where, "(%.2f, %.2f, %.2f)", target.x, target.y, target.z);
    LogWarning("NavAgent: '" + name + "' cannot walk to " + where + ": it is off the navigation mesh '" + m->name +
               "'");
    return false;
  }
  destination_ = on;
  pathPending_ = true;
  return true;
}

void NavAgent::ResetPath() {
  corners_.clear();
  next_ = 0;
  hasPath_ = false;
  pathPending_ = false;
  currentSpeed_ = 0;
  velocity_ = Vec3{0, 0, 0};
}

// A disabled agent's object goes to the raw position and the result is false; it is snapped after
// it is enabled again. For an enabled agent, false means the object did not move.
bool NavAgent::Warp(Vec3 position) {
  ResetPath();
  if (!isActiveAndEnabled()) {
    transform()->SetPosition(position);
    return false;
  }
  return System::Get().Place(*this, &position);
}

}  // namespace k9
