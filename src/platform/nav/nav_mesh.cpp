// Building navigation meshes with Recast (one tile: scenes are at most a few hundred metres across) and the
// mesh queries of NavMesh. A build asked to be cached keeps the packed tile in the cache folder under a hash of
// everything it was built from, and the next build of the same input reads it instead (nav_cache.cpp).
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/paths.h"
#include "platform/log/log.h"
#include "platform/nav/nav_cache.h"
#include "platform/nav/nav_system.h"

namespace k9 {
namespace {

using nav_detail::Mesh;
using nav_detail::System;

// Appends 8 vertices and 12 triangles, with indices counted from the vertices already there, so
// boxes can be added one after another. A negative size is taken as its absolute value.
void AddBox(std::vector<Vec3>& verts, std::vector<uint32_t>& idx, Vec3 center, Vec3 size, Quat rotation) {
  const auto base = static_cast<uint32_t>(verts.size());
  Vec3 h = glm::abs(size) * 0.5f;
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the signs: i = 5 (binary 101) is +x, −y, +z. kFaces relies on this
    // numbering.
    Vec3 corner{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    verts.push_back(center + rotation * corner);
  }
  // Each face as two triangles, wound so that (b − a) × (c − a) points out of the box, which is what Recast
  // reads as the facing of a triangle.
  static constexpr uint32_t kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                            {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (const auto& f : kFaces) {
    uint32_t tri[2][3] = {{f[0], f[1], f[2]}, {f[0], f[2], f[3]}};
    for (auto& t : tri) {
      Vec3 a = verts[base + t[0]], b = verts[base + t[1]], c = verts[base + t[2]];
      Vec3 n = glm::cross(b - a, c - a);
      // A normal pointing toward the centre means the winding is reversed. For an unrotated box,
      // triangle 1, 5, 7 of the +x face gives a normal along −x and becomes 1, 7, 5.
      if (glm::dot(n, (a + b + c) / 3.0f - center) < 0) std::swap(t[1], t[2]);
      for (uint32_t k : t) idx.push_back(base + k);
    }
  }
}

// The deleters below pair each Recast object with its own free function, so every early return in
// Build releases what was allocated so far.
struct HeightfieldFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourFree {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyFree {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailFree {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Returns false so that a failing step can log and leave in one statement.
bool Fail(const NavBuildInput& in, const std::string& why) {
  LogWarning("NavMesh: '" + in.name + "' " + why + "; agents on it will stand still");
  return false;
}

// Rasterises triangles with per-triangle areas into `hf`.
void Rasterise(rcContext& ctx, rcHeightfield& hf, const std::vector<Vec3>& verts, const std::vector<int>& tris,
               const std::vector<unsigned char>& areas, int climb) {
  if (tris.empty()) return;
  rcRasterizeTriangles(&ctx, &verts[0].x, static_cast<int>(verts.size()), tris.data(), areas.data(),
                       static_cast<int>(tris.size() / 3), hf, climb);
}

// Hands a packed tile (dtAlloc'ed; owned by the mesh from here, freed here on failure) to the navigation system.
// `quiet`: a failure is the caller's to report (a cached tile Detour refuses is built again).
bool Install(const NavBuildInput& in, float lift, unsigned char* data, int size, bool quiet = false) {
  auto mesh = std::make_unique<Mesh>();
  mesh->name = in.name;
  mesh->scene = in.scene;
  mesh->lift = lift;
  mesh->mesh.reset(dtAllocNavMesh());
  if (!mesh->mesh || dtStatusFailed(mesh->mesh->init(data, size, DT_TILE_FREE_DATA))) {
    // A failed init leaves the tile with the caller, so it is freed here. After a successful one
    // DT_TILE_FREE_DATA makes the mesh free it, which is why the query failure below must not.
    dtFree(data);
    return quiet ? false : Fail(in, "could not load its mesh");
  }
  mesh->query.reset(dtAllocNavMeshQuery());
  if (!mesh->query || dtStatusFailed(mesh->query->init(mesh->mesh.get(), 4096)))
    return quiet ? false : Fail(in, "could not prepare its queries");
  // Matches the flag Build gives to walkable polygons; polygons with flags 0 are passed over by
  // every query.
  mesh->filter.setIncludeFlags(1);
  mesh->filter.setExcludeFlags(0);
  // Reached only when mesh and query both work, so a failed build leaves the scene's earlier mesh
  // in use.
  System::Get().AddMesh(std::move(mesh));
  return true;
}

}  // namespace

void NavBuildInput::AddWalkableBox(Vec3 center, Vec3 size, Quat rotation) {
  AddBox(walkableVertices, walkableIndices, center, size, rotation);
}

void NavBuildInput::AddObstacleBox(Vec3 center, Vec3 size, Quat rotation) {
  AddBox(obstacleVertices, obstacleIndices, center, size, rotation);
}

// `indices` count from the start of `vertices`; they are shifted here past the vertices already
// gathered. Range checks wait until Build.
void NavBuildInput::AddWalkableTriangles(std::span<const Vec3> vertices, std::span<const uint32_t> indices) {
  const auto base = static_cast<uint32_t>(walkableVertices.size());
  walkableVertices.insert(walkableVertices.end(), vertices.begin(), vertices.end());
  for (uint32_t i : indices) walkableIndices.push_back(base + i);
}

// Zero for a path with fewer than two corners.
float NavPath::Length() const {
  float total = 0;
  for (size_t i = 1; i < corners.size(); ++i) total += Distance(corners[i - 1], corners[i]);
  return total;
}

namespace NavMesh {

// Runs the whole build in the calling thread: gather triangles, derive the settings, try the
// cache, then height field, regions, outlines, polygons and packed tile. Each failure logs one
// warning and returns false without touching the meshes already installed.
bool Build(const NavBuildInput& in) {
  const NavBuildSettings& s = in.settings;
  // Gather both sets into one vertex list with valid triangles only; floors are turned to face up.
  std::vector<Vec3> verts = in.walkableVertices;
  verts.insert(verts.end(), in.obstacleVertices.begin(), in.obstacleVertices.end());
  std::vector<int> walkTris, obstTris;
  // `count` is the size of the index list's own vertex set and `offset` is where that set begins
  // in `verts`. Checking before shifting stops a bad walkable index from landing on an obstacle
  // vertex. Left-over indices that do not fill a triangle are ignored.
  auto gather = [&](const std::vector<uint32_t>& idx, size_t count, size_t offset, bool floor, std::vector<int>& out) {
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      if (idx[i] >= count || idx[i + 1] >= count || idx[i + 2] >= count) continue;
      int t[3] = {static_cast<int>(idx[i] + offset), static_cast<int>(idx[i + 1] + offset),
                  static_cast<int>(idx[i + 2] + offset)};
      // Recast's slope test needs an upward normal, so a floor wound the other way would be lost.
      // Obstacles skip this, as their facing is not used.
      if (floor && glm::cross(verts[t[1]] - verts[t[0]], verts[t[2]] - verts[t[0]]).y < 0) std::swap(t[1], t[2]);
      out.insert(out.end(), t, t + 3);
    }
  };
  gather(in.walkableIndices, in.walkableVertices.size(), 0, true, walkTris);
  gather(in.obstacleIndices, in.obstacleVertices.size(), in.walkableVertices.size(), false, obstTris);
  if (walkTris.empty()) return Fail(in, "has no walkable area (no floor triangles)");
  // Written as a negation so that NaN is refused too; both values are divisors below.
  if (!(s.cellSize > 0) || !(s.cellHeight > 0)) return Fail(in, "has a cell size that is not positive");

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Rounding goes against the agent, so the mesh does not promise more room than there is. At a
  // cell height of 0.2, a height of 1.9 m needs 10 cells, while a climb of 0.5 m is cut to 2
  // cells, or 0.4 m. The radius is rounded up like the height.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  // Lengths here are in cells: at a cell size of 0.25, 12 m is 48 cells. The region areas below
  // are cell counts, so they shrink with the cell size: 64 cells are then 4 m² and 400 are 25 m².
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;
  // Bounds cover obstacles as well as floors, so a far-off obstacle enlarges the grid.
  rcCalcBounds(&verts[0].x, static_cast<int>(verts.size()), cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // The limit is 16 million cells, for example a square of 1000 m a side at a cell size of 0.25.
  if (cfg.width <= 0 || cfg.height <= 0 || static_cast<long>(cfg.width) * cfg.height > 4000L * 4000L)
    return Fail(in, "has a size that cannot be built (" + std::to_string(cfg.width) + " x " +
                        std::to_string(cfg.height) + " cells)");

  // The cache: the key covers the settings derived above, the agent's size and the triangles as gathered, so a
  // change of any of them (content, code, Detour's data version) names another file.
  std::filesystem::path cacheFile;
  uint64_t key = 0;
  // cacheFile stays empty unless caching is asked for and a cache folder is set; the write after
  // the build tests just that.
  if (in.cached && !Paths::CacheDir().empty()) {
    key = nav_detail::CacheKey(cfg, s, verts, walkTris, obstTris);
    cacheFile = nav_detail::CacheFileFor(Paths::CacheDir(), key);
    std::string why;
    if (std::vector<unsigned char> tile = nav_detail::ReadCachedTile(cacheFile, key, &why); !tile.empty()) {
      const auto size = static_cast<int>(tile.size());
      // Copied into Detour's own allocator because Install hands the block to the mesh, which
      // releases it with dtFree.
      auto* data = static_cast<unsigned char*>(dtAlloc(tile.size(), DT_ALLOC_PERM));
      if (data) {
        std::memcpy(data, tile.data(), tile.size());
        if (Install(in, cfg.ch, data, size, /*quiet=*/true)) {
          LogInfo("NavMesh: '" + in.name + "' read from the cache (" + cacheFile.filename().string() + ")");
          return true;
        }
      }
      why = "Detour does not take it";
    }
    if (!why.empty()) LogWarning("NavMesh: the cached mesh " + cacheFile.string() + " " + why + "; it is built again");
  }

  rcContext ctx(false);
  std::unique_ptr<rcHeightfield, HeightfieldFree> hf(rcAllocHeightfield());
  if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return Fail(in, "could not get its height field");
  // Starts as not walkable; the call below marks only triangles within the slope limit. Steeper
  // ones are still rasterised and block like walls.
  std::vector<unsigned char> walkAreas(walkTris.size() / 3, RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, &verts[0].x, static_cast<int>(verts.size()), walkTris.data(),
                          static_cast<int>(walkTris.size() / 3), walkAreas.data());
  // Never marked, so obstacles enter the height field as solid but not walkable.
  std::vector<unsigned char> obstAreas(obstTris.size() / 3, RC_NULL_AREA);
  Rasterise(ctx, *hf, verts, walkTris, walkAreas, cfg.walkableClimb);
  Rasterise(ctx, *hf, verts, obstTris, obstAreas, cfg.walkableClimb);
  // This filter has to run first: it makes low spans walkable again where an agent can step onto
  // them from walkable ground, and would undo the ledge and headroom filters if it came after
  // them. An obstacle no higher than the climb can therefore end up walkable.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

  std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
    return Fail(in, "could not compact its height field");
  // The compact field holds all that later steps need, so the large height field is released
  // before they allocate.
  hf.reset();
  // The order is fixed: eroding by the agent's radius changes the area that distances are measured
  // in, and the regions grow from those distances. Border size 0 fits a single tile with no
  // neighbours.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
      !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return Fail(in, "could not split its walkable area into regions");
  std::unique_ptr<rcContourSet, ContourFree> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return Fail(in, "could not trace its outlines");
  std::unique_ptr<rcPolyMesh, PolyFree> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
    return Fail(in, "could not build its polygons");
  // Recast succeeds with zero polygons when filtering or erosion leaves nothing, so this needs its
  // own test.
  if (pmesh->npolys == 0) return Fail(in, "has no walkable area (floors too small, too steep or covered)");
  std::unique_ptr<rcPolyMeshDetail, DetailFree> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return Fail(in, "could not build its height detail");
  // Detour addresses a tile's vertices with 16-bit indices. Testing here gives a clearer reason
  // than the packing step would.
  if (pmesh->nverts >= 0xffff) return Fail(in, "has too many vertices for one tile");
  // Polygons with flags 0 would be invisible to the filter set in Install.
  for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // World units here, unlike the cell counts in `cfg`.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) return Fail(in, "could not pack its mesh");
  // Must come before Install: Detour takes over the block and writes its links into it, and frees
  // it if the mesh goes. A failed write only costs a rebuild next time.
  if (!cacheFile.empty()) {
    std::string why;
    if (!nav_detail::WriteCachedTile(cacheFile, key, {data, static_cast<size_t>(size)}, &why))
      LogWarning("NavMesh: '" + in.name + "' is not kept in the cache (" + why + ")");
  }
  if (!Install(in, cfg.ch, data, size)) return false;
  LogInfo("NavMesh: '" + in.name + "' built, " + std::to_string(pmesh->npolys) + " polygons");
  return true;
}

// With no system there is nothing to clear, and none is created for it.
void Clear() {
  if (System* s = System::Find()) s->Clear();
}

bool HasMesh() {
  System* s = System::Find();
  return s && s->QueryMesh();
}

// Searches the mesh of the active scene, or the fallback MeshFor picks. Empty when there is no
// mesh, when nothing is in reach, or when maxDistance is zero, negative or NaN.
std::optional<Vec3> SamplePosition(Vec3 point, float maxDistance) {
  System* s = System::Find();
  Mesh* m = s ? s->QueryMesh() : nullptr;
  if (!m || !(maxDistance > 0)) return std::nullopt;
  Vec3 on;
  // Nearest searches a box, whose corners lie beyond maxDistance: with 1 m, a point 0.9 m off in
  // both x and z is inside the box but 1.27 m away, and is refused here.
  if (!m->Nearest(point, Vec3{maxDistance}, &on) || Distance(on, point) > maxDistance) return std::nullopt;
  return on;
}

// `out` is emptied first, so a failure does not leave an earlier path in it. Reusing one NavPath
// keeps the memory of its corners. True can also mean a partial path, so callers who must reach
// `to` have to check out.complete.
bool CalculatePath(Vec3 from, Vec3 to, NavPath& out) {
  out.corners.clear();
  out.complete = false;
  System* s = System::Find();
  Mesh* m = s ? s->QueryMesh() : nullptr;
  if (!m) return false;
  Vec3 start;
  dtPolyRef ref = m->Nearest(from, nav_detail::kSnapExtents, &start);
  if (!ref) return false;
  return s->Path(*m, ref, start, to, out);
}

// Allocates a new path on each call; for frequent queries the overload above can reuse one.
std::optional<NavPath> CalculatePath(Vec3 from, Vec3 to) {
  NavPath path;
  if (!CalculatePath(from, to, path)) return std::nullopt;
  return path;
}

}  // namespace NavMesh
}  // namespace k9
