/*
 * Stores built navigation tiles on disk and reads them back only when every check passes. The
 * caller hashes its input with CacheKey, turns the key into a path with CacheFileFor, and tries
 * ReadCachedTile before building; after a build it hands the packed tile to WriteCachedTile. The
 * key is both in the file name and in the header, and reading compares it with the one asked for.
 * A successful write also trims the folder, so its size is bounded without a separate clean-up.
 */
#include "platform/nav/nav_cache.h"

#include <DetourNavMesh.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/core/local_file.h"

namespace k9::nav_detail {
namespace {

namespace fs = std::filesystem;

// Raised when the file layout or what the key covers changes, so that older files are no longer read.
constexpr uint32_t kFormat = 1;
constexpr char kMagic[8] = {'K', '9', 'N', 'A', 'V', 'M', 'S', 'H'};
// Files kept at most: one a mission and a few more (the oldest go first).
constexpr size_t kMaxFiles = 40;
// A tile larger than this is not one of ours (the airport's is a few hundred kilobytes).
constexpr uint64_t kMaxTileBytes = 64ull << 20;

// Written and read as raw memory, in the machine's own byte order. The assert below pins the
// layout at 8 + 4 + 4 + 8 + 8 + 8 = 40 bytes, so no padding gets in; a changed layout needs a new
// kFormat.
struct Header {
  char magic[8];
  uint32_t format;
  uint32_t detourVersion;
  uint64_t key;
  uint64_t size;
  uint64_t checksum;
};
static_assert(sizeof(Header) == 40);

// 64-bit FNV-1a.
class Hasher {
 public:
  void Add(const void* bytes, size_t n) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 0x100000001b3ull;
  }
  // Hashes the object's bytes, so T must have no padding and hold no pointers.
  template <class T>
  void AddValue(const T& v) {
    Add(&v, sizeof v);
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 0xcbf29ce484222325ull;
};

uint64_t Checksum(std::span<const unsigned char> bytes) {
  Hasher h;
  h.Add(bytes.data(), bytes.size());
  return h.value();
}

// Sorts by last write time, and reading a file does not refresh that. With 43 files the loop
// removes indices 0 to 2. Errors are ignored: a file that stays is tried again after the next
// write.
void DropOldest(const fs::path& dir) {
  std::error_code ec;
  std::vector<std::pair<fs::file_time_type, fs::path>> files;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->path().extension() == ".navmesh") files.emplace_back(it->last_write_time(ec), it->path());
  if (files.size() <= kMaxFiles) return;
  std::sort(files.begin(), files.end());
  for (size_t i = 0; i + kMaxFiles < files.size(); ++i) fs::remove(files[i].second, ec);
}

}  // namespace

uint64_t CacheKey(const rcConfig& cfg, const NavBuildSettings& settings, const std::vector<Vec3>& verts,
                  const std::vector<int>& walkTris, const std::vector<int>& obstacleTris) {
  Hasher h;
  h.AddValue(kFormat);
  h.AddValue(DT_NAVMESH_VERSION);
  // Every member is a 4-byte int or float: no padding whose bytes would vary.
  static_assert(sizeof(rcConfig) == 23 * sizeof(float));
  h.AddValue(cfg);
  // The exact sizes go in beside `cfg`, which holds them rounded to cells: at a cell height of
  // 0.2, agents of 1.9 and 1.95 m both give 10 cells, yet the tile stores the real height.
  h.AddValue(settings.agentHeight);
  h.AddValue(settings.agentRadius);
  h.AddValue(settings.agentMaxClimb);
  // The counts fix where one array ends and the next begins; otherwise moving a triangle from the
  // end of the walkable list to the start of the obstacles would give the same key.
  const uint64_t counts[3] = {verts.size(), walkTris.size(), obstacleTris.size()};
  h.AddValue(counts);
  h.Add(verts.data(), verts.size() * sizeof(Vec3));
  h.Add(walkTris.data(), walkTris.size() * sizeof(int));
  h.Add(obstacleTris.data(), obstacleTris.size() * sizeof(int));
  return h.value();
}

fs::path CacheFileFor(const fs::path& cacheDir, uint64_t key) {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(key));
  return cacheDir / "navmesh" / name;
}

// The checks run from cheap to costly, and the size is bounded before memory is taken for it.
// `why` may be null.
std::vector<unsigned char> ReadCachedTile(const fs::path& file, uint64_t key, std::string* why) {
  auto fail = [why](const char* reason) {
    if (why) *why = reason;
    return std::vector<unsigned char>();
  };
  std::error_code ec;
  if (!fs::exists(file, ec)) return {};
  if (!fs::is_regular_file(file, ec)) return fail("is not a file");
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot be read");
  Header h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return fail("is cut short");
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) return fail("is not a navigation mesh");
  if (h.format != kFormat || h.detourVersion != DT_NAVMESH_VERSION) return fail("is of an older format");
  if (h.key != key) return fail("was built for another input");
  if (h.size == 0 || h.size > kMaxTileBytes) return fail("has a size that cannot be right");
  std::vector<unsigned char> tile(h.size);
  if (!in.read(reinterpret_cast<char*>(tile.data()), static_cast<std::streamsize>(tile.size())))
    return fail("is cut short");
  if (in.peek() != std::ifstream::traits_type::eof()) return fail("has bytes past its end");
  if (Checksum(tile) != h.checksum) return fail("is damaged (its checksum differs)");
  return tile;
}

// `why` may be null here for a folder that cannot be made. The views handed to WriteLocalFile
// point into `h` and `tile`, which both outlive the call.
bool WriteCachedTile(const fs::path& file, uint64_t key, std::span<const unsigned char> tile, std::string* why) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) {
    if (why) *why = "the folder " + file.parent_path().string() + " cannot be made: " + ec.message();
    return false;
  }
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.format = kFormat;
  h.detourVersion = DT_NAVMESH_VERSION;
  h.key = key;
  h.size = tile.size();
  h.checksum = Checksum(tile);
  const std::string_view header(reinterpret_cast<const char*>(&h), sizeof h);
  const std::string_view body(reinterpret_cast<const char*>(tile.data()), tile.size());
  if (!WriteLocalFile(file, {header, body}, why)) return false;
  DropOldest(file.parent_path());
  return true;
}

}  // namespace k9::nav_detail
