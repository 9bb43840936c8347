// Internal to platform/nav: the built meshes and the agent list of one Engine. Not for game code.
//
// Created by System::Get() on first use and owned by the engine's after-update hook, so it dies with the engine.
// Meshes are kept newest last; each carries a serial so that agents notice when the mesh under them changed.
#pragma once
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh.h"

namespace k9::nav_detail {

struct NavMeshFree {
  void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct NavQueryFree {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

struct Mesh {
  std::string name;
  const Scene* scene = nullptr;
  bool sceneSeenLoaded = false;
  unsigned long long serial = 0;
  std::unique_ptr<dtNavMesh, NavMeshFree> mesh;
  std::unique_ptr<dtNavMeshQuery, NavQueryFree> query;
  dtQueryFilter filter;
  // Recast puts its surface one voxel above the floor it was built from; points go up by this on their way
  // into Detour and down on their way out, so that agents stand on the floor itself. Metres.
  float lift = 0;
  Vec3 In(Vec3 p) const { return {p.x, p.y + lift, p.z}; }
  Vec3 Out(Vec3 p) const { return {p.x, p.y - lift, p.z}; }

  // The polygon nearest to `p` within `extents` (half sizes, metres) and the point on it; 0 when none. World heights.
  dtPolyRef Nearest(Vec3 p, Vec3 extents, Vec3* onMesh) const;
};

class System {
 public:
  System() = default;
  ~System();
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  static System* Find();
  static System& Get();

  void AddMesh(std::unique_ptr<Mesh> mesh);
  void Clear() { meshes_.clear(); }
  // The mesh agents of `scene` walk on; nullptr when there is none.
  Mesh* MeshFor(const Scene* scene) const;
  // The mesh of the active scene, or else the newest.
  Mesh* QueryMesh() const;
  unsigned long long NextSerial() { return ++serial_; }

  void Add(NavAgent* a);
  void Remove(NavAgent* a);
  // Places `a` on its mesh at its object's position (or `at`); false, with one warning, when it is off it.
  bool Place(NavAgent& a, const Vec3* at = nullptr);
  // The path from `start` (on startRef) to `end` into `out`, whose corners' memory is reused; false when there is
  // none (`out` then holds no corners).
  bool Path(const Mesh& m, dtPolyRef startRef, Vec3 start, Vec3 end, NavPath& out);

  void Update(float dt);

 private:
  void Prune();
  void Move(NavAgent& a, Mesh& m, float dt);
  void Answer(NavAgent& a, Mesh& m);

  std::vector<std::unique_ptr<Mesh>> meshes_;
  std::vector<NavAgent*> agents_;  // in the order they were enabled
  unsigned long long serial_ = 0;
  static constexpr int kMaxPolys = 512;
  dtPolyRef polys_[kMaxPolys];
  float straight_[kMaxPolys * 3];
  dtPolyRef visited_[16];
  NavPath answer_;  // the path an agent's request is answered from, kept so that its corners' memory is reused
};

inline constexpr Vec3 kSnapExtents{2.0f, 4.0f, 2.0f};

}  // namespace k9::nav_detail
