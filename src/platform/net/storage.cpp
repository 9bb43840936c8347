/*
 * Maps plain names to files in the data folder and reads, replaces or deletes them whole. The file
 * operations get their path from PathOf, which checks name and root first, so a refused name ends
 * there with a log line and never reaches the disk. The root itself is held by Paths; nothing is
 * cached here.
 */
#include "platform/net/storage.h"

#include "platform/core/paths.h"

#include <fstream>

#include "platform/log/log.h"

namespace k9::Storage {
namespace {}

// The root is the game's one data folder, kept by Paths, so that storage and every other writer agree on it.
void SetRoot(const std::filesystem::path& root) { Paths::SetDataDir(root); }
const std::filesystem::path& Root() { return Paths::DataDir(); }

// Refusing a leading dot rules out "." and "..", and the character set has no separators:
// "a-1.json" passes, "a/b" fails at the slash.
bool IsValidName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name.front() == '.') return false;
  for (char c : name) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::optional<std::filesystem::path> PathOf(std::string_view name) {
  if (!IsValidName(name)) {
    LogError("Storage: refused the file name \"" + std::string(name) + "\"");
    return std::nullopt;
  }
  // With an empty root the join below would give a relative path, resolved against the process's
  // working directory.
  if (Root().empty()) {
    LogError("Storage: no data folder is set; \"" + std::string(name) + "\" is not reachable");
    return std::nullopt;
  }
  return Root() / std::string(name);
}

bool Exists(std::string_view name) {
  auto path = PathOf(name);
  std::error_code ec;
  return path && std::filesystem::is_regular_file(*path, ec);
}

std::optional<std::string> Read(std::string_view name) {
  auto path = PathOf(name);
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    LogError("Storage: cannot read " + path->string());
    return std::nullopt;
  }
  return bytes;
}

bool Write(std::string_view name, std::string_view bytes) {
  auto path = PathOf(name);
  if (!path) return false;
  std::error_code ec;
  // The result is not checked: if the folder cannot be made, opening the temporary file fails and
  // is logged there.
  std::filesystem::create_directories(Root(), ec);
  auto temp = *path;
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    // The explicit flush brings write errors out here, while the old file is still untouched.
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
      LogError("Storage: cannot write " + path->string());
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, *path, ec);
  if (ec) {
    // Logged before the cleanup, because remove overwrites `ec`.
    LogError("Storage: cannot replace " + path->string() + ": " + ec.message());
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

bool Delete(std::string_view name) {
  auto path = PathOf(name);
  if (!path) return false;
  std::error_code ec;
  std::filesystem::remove(*path, ec);
  if (ec) LogError("Storage: cannot delete " + path->string() + ": " + ec.message());
  // Tests for absence instead of using remove's result, which is false for a file that never
  // existed.
  return !std::filesystem::exists(*path, ec);
}

}  // namespace k9::Storage
