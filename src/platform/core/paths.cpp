/*
 * Holds the process-wide data and cache folders and works out the others from the executable's
 * location or the environment. An empty path means "none" throughout, so callers test for that
 * before using a result.
 */
#include "platform/core/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#ifndef K9_GAME_DIR_FROM_BIN
#define K9_GAME_DIR_FROM_BIN "../share/airport-k9"
#endif

namespace k9::Paths {
namespace {
std::filesystem::path gDataDir;
std::filesystem::path gCacheDir;

std::filesystem::path FromEnv(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to an empty string counts as unset, so XdgDir moves on to its next choice.
  return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}
}  // namespace

void SetDataDir(std::filesystem::path dir) { gDataDir = std::move(dir); }
const std::filesystem::path& DataDir() { return gDataDir; }
void SetCacheDir(std::filesystem::path dir) { gCacheDir = std::move(dir); }
const std::filesystem::path& CacheDir() { return gCacheDir; }

std::filesystem::path ExecutableDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return {};
  // readlink adds no terminating zero, so the string is built from the returned length.
  return std::filesystem::path(std::string(buf, static_cast<size_t>(n))).parent_path();
}

std::vector<std::filesystem::path> GameDirCandidates() {
  std::filesystem::path bin = ExecutableDir();
  if (bin.empty()) return {};
  // With the default define, a bin of /opt/g/bin gives /opt/g/share/airport-k9, then /opt/g/bin,
  // then /opt/g.
  return {(bin / K9_GAME_DIR_FROM_BIN).lexically_normal(), bin, bin.parent_path()};
}

const std::filesystem::path& GameDir() {
  // The search runs on the first call only, and an empty result is kept too: a content folder that
  // appears later is not noticed.
  static const std::filesystem::path dir = [] {
    std::error_code ec;
    for (const auto& candidate : GameDirCandidates())
      if (std::filesystem::is_directory(candidate / "content", ec)) return candidate;
    return std::filesystem::path();
  }();
  return dir;
}

std::filesystem::path XdgDir(const char* xdgVariable, const char* homeFallback) {
  if (auto xdg = FromEnv(xdgVariable); !xdg.empty()) return xdg / "airport-k9";
  if (auto home = FromEnv("HOME"); !home.empty()) return home / homeFallback / "airport-k9";
  return {};
}

std::filesystem::path ConfigDir() { return XdgDir("XDG_CONFIG_HOME", ".config"); }

}  // namespace k9::Paths
