// Paths: where the game reads its own files and where it may write. The data folder (saved progress, caches,
// analytics, logs) is chosen by the application from the command line before the engine starts; everything else
// asks here.
// The game's own files (content/, clips/, promo/) sit in one folder found from the executable's place, so that an
// installed tree, a moved one and a build tree all work without a path compiled in:
//   <bin>/<kGameDirFromBin>   an installed tree (bin/airport-k9 beside share/airport-k9)
//   <bin>                     a build tree (the build writes content, a link to the source tree's content/, there)
//   <bin>/..                  the tests and benchmarks of a build tree, one folder down
// State: process-wide paths, empty until set (tests set their own temporary folders).
#pragma once
#include <filesystem>
#include <vector>

namespace k9::Paths {

// Sets the data folder; the folder itself is created by the application, not here.
void SetDataDir(std::filesystem::path dir);
// The data folder; empty when none was set (then nothing should be written).
const std::filesystem::path& DataDir();
// Sets the cache folder: what the game can build again from its own files and keeps only to start faster (the
// navigation meshes). Created by whoever writes there first.
void SetCacheDir(std::filesystem::path dir);
// The cache folder; empty when none was set (then nothing is cached).
const std::filesystem::path& CacheDir();

// The folder of the running executable (/proc/self/exe); empty when it cannot be read.
std::filesystem::path ExecutableDir();
// The places the game's own files are looked for, in order (see above).
std::vector<std::filesystem::path> GameDirCandidates();
// The first of GameDirCandidates holding a "content" folder, found once; empty when none does.
const std::filesystem::path& GameDir();

// The game's folder of an XDG kind: $<xdgVariable>/airport-k9, else ~/<homeFallback>/airport-k9; empty when
// neither variable is set. ConfigDir is the player's own configuration (XDG_CONFIG_HOME, ~/.config); the cache
// folder's default is XdgDir("XDG_CACHE_HOME", ".cache").
std::filesystem::path XdgDir(const char* xdgVariable, const char* homeFallback);
std::filesystem::path ConfigDir();

}  // namespace k9::Paths
