#include "platform/core/paths.h"

namespace k9::Paths {
namespace {
std::filesystem::path gDataDir;
}

void SetDataDir(std::filesystem::path dir) { gDataDir = std::move(dir); }
const std::filesystem::path& DataDir() { return gDataDir; }

}  // namespace k9::Paths
