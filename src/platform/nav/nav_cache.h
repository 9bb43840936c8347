// Internal to platform/nav: the cache of built navigation meshes. Each file holds one packed Detour tile under a
// header that names the key it was built for and a checksum of the tile, so that a file cut short, changed on
// disk or of another input is told from a good one before Detour reads a byte of it.
#pragma once
#include <Recast.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/nav/nav_mesh.h"

namespace k9::nav_detail {

// A hash of everything a build reads: the derived Recast settings, the agent's size, the gathered vertices and
// triangles, Detour's data version and this cache's own format.
uint64_t CacheKey(const rcConfig& cfg, const NavBuildSettings& settings, const std::vector<Vec3>& verts,
                  const std::vector<int>& walkTris, const std::vector<int>& obstacleTris);
// <cacheDir>/navmesh/<key in hex>.navmesh
std::filesystem::path CacheFileFor(const std::filesystem::path& cacheDir, uint64_t key);
// The tile kept in `file` for `key`; empty when there is none. A file that is there but cannot be used leaves
// its reason in `why` ("is cut short", "was built for another input", ...); a missing file leaves it empty.
std::vector<unsigned char> ReadCachedTile(const std::filesystem::path& file, uint64_t key, std::string* why);
// Writes the tile for `key` (to a temporary file first, renamed into place, so a reader never sees half of it)
// and drops the oldest files past a few dozen; false, with the reason, when it cannot be written.
bool WriteCachedTile(const std::filesystem::path& file, uint64_t key, std::span<const unsigned char> tile,
                     std::string* why);

}  // namespace k9::nav_detail
