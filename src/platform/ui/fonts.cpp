/*
 * Resolves a font name to an existing file, working out the folder anew on each lookup and sharing
 * the override and the set of already reported names between calls.
 */
#include "platform/ui/fonts.h"

#include <cstdlib>
#include <set>
#include <string>

#include "platform/log/log.h"

namespace k9::UI {
namespace {
std::filesystem::path& Override() {
  static std::filesystem::path dir;
  return dir;
}
std::set<std::string, std::less<>>& Warned() {
  static std::set<std::string, std::less<>> warned;
  return warned;
}
}  // namespace

std::filesystem::path FontDir() {
  if (!Override().empty()) return Override();
  // A variable set to an empty string counts as unset.
  if (const char* env = std::getenv("K9_FONT_DIR"); env && *env) return env;
  return "/usr/share/fonts/truetype/dejavu";
}

void SetFontDir(std::filesystem::path dir) {
  Override() = std::move(dir);
  // Forgets the reported names, so a font also missing from the new folder is logged again.
  Warned().clear();
}

std::optional<std::filesystem::path> FindFont(std::string_view name) {
  std::filesystem::path dir = FontDir();
  std::filesystem::path file(name.empty() ? std::string_view("DejaVuSans") : name);
  if (!file.has_extension()) file += ".ttf";
  // With an error code the file checks return false instead of throwing, so a folder that can't be
  // read leads to the fallback.
  std::error_code ec;
  if (std::filesystem::is_regular_file(dir / file, ec)) return dir / file;
  if (Warned().insert(std::string(name)).second)
    LogWarning("font \"" + std::string(name) + "\" not found in " + dir.string() + "; using DejaVuSans");
  std::filesystem::path fallback = dir / "DejaVuSans.ttf";
  if (std::filesystem::is_regular_file(fallback, ec)) return fallback;
  if (Warned().insert("DejaVuSans").second)
    LogError("no font at all: DejaVuSans.ttf is missing from " + dir.string() + " (install fonts-dejavu-core)");
  return std::nullopt;
}

}  // namespace k9::UI
