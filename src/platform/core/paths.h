// Paths: where the game may write files. The data folder (saved progress, caches, analytics, logs) is chosen by
// the application from the command line before the engine starts; everything else asks here.
// State: one process-wide path, empty until SetDataDir (tests set their own temporary folder).
#pragma once
#include <filesystem>

namespace k9::Paths {

// Sets the data folder; the folder itself is created by the application, not here.
void SetDataDir(std::filesystem::path dir);
// The data folder; empty when none was set (then nothing should be written).
const std::filesystem::path& DataDir();

}  // namespace k9::Paths
