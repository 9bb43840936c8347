// Navigation meshes: the walkable surface of a scene, built with Recast from its floors and obstacles while the
// scene is prepared (a SceneBuilder::AddStep), and queried with Detour.
//
// Ownership: the navigation system (one per Engine, created on first use, destroyed with the Engine) owns every
// built mesh. A mesh belongs to the scene named in its build input; it is dropped once that scene has been
// loaded and is no longer, so a scene load replaces the old scene's mesh. Agents use the mesh of their own
// object's scene, or else the most recently built one (objects that survive scene loads). The queries below use
// the mesh of the active scene, or else the most recently built one.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace k9 {

class Scene;

// How fine the mesh is and what kind of walker it is for. Metres and degrees.
struct NavBuildSettings {
  float cellSize = 0.2f;        // horizontal voxel size
  float cellHeight = 0.1f;      // vertical voxel size
  float agentRadius = 0.3f;     // the mesh keeps this far from walls and obstacles
  float agentHeight = 1.8f;     // minimum clearance under ceilings
  float agentMaxClimb = 0.4f;   // steps up to this height are walkable
  float agentMaxSlope = 45.0f;  // steeper surfaces are not walkable
};

// The geometry a mesh is built from, world space, metres. Walkable triangles are floors (their upward faces
// become the mesh where they are flat enough); obstacle triangles block the walkable area and are never walked on.
struct NavBuildInput {
  std::string name = "navmesh";  // names the mesh in log lines
  const Scene* scene = nullptr;  // the scene whose agents use it; nullptr: any scene
  NavBuildSettings settings;
  // Keep the built mesh in the cache folder (Paths::CacheDir; none set: nothing is kept) under a hash of this
  // input and the build's settings, and read it from there the next time the same input is built. A cached file
  // that is damaged, cut short or of another input is built again and replaced.
  bool cached = false;
  std::vector<Vec3> walkableVertices;
  std::vector<uint32_t> walkableIndices;  // three a triangle; either winding (floors are turned to face up)
  std::vector<Vec3> obstacleVertices;
  std::vector<uint32_t> obstacleIndices;

  // Adds a box (centre, full size, rotation) whose top is floor.
  void AddWalkableBox(Vec3 center, Vec3 size, Quat rotation = kIdentity);
  // Adds a box that blocks walking (a wall, a desk, a pillar).
  void AddObstacleBox(Vec3 center, Vec3 size, Quat rotation = kIdentity);
  // Adds floor triangles (three indices a triangle into `vertices`).
  void AddWalkableTriangles(std::span<const Vec3> vertices, std::span<const uint32_t> indices);
};

// A path over the mesh: its corners from the start point to the end point, both included.
struct NavPath {
  std::vector<Vec3> corners;
  bool complete = false;  // false: the end could not be reached and the path stops as near to it as it can
  // Length along the corners, metres.
  float Length() const;
};

namespace NavMesh {
// Builds a mesh from `input` and hands it to the navigation system, replacing an earlier mesh of the same scene.
// Returns false, with a log line naming `input.name`, when the input has no walkable area; the game goes on and
// agents of that scene report that they are off the mesh.
bool Build(const NavBuildInput& input);
// Drops every mesh.
void Clear();
// True when a mesh is there for the queries below.
bool HasMesh();
// The nearest point on the mesh within `maxDistance` metres of `point`; nullopt when there is none.
std::optional<Vec3> SamplePosition(Vec3 point, float maxDistance);
// The path from `from` to `to` (each snapped to the mesh within 2 m horizontally and 4 m vertically); nullopt when
// either end is off the mesh.
std::optional<NavPath> CalculatePath(Vec3 from, Vec3 to);
// The same into `out`, reusing its corners' memory (for callers that plan again and again); false, and no
// corners, when either end is off the mesh.
bool CalculatePath(Vec3 from, Vec3 to, NavPath& out);
}  // namespace NavMesh

}  // namespace k9
