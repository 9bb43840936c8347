// Font lookup for the renderer and for text measuring: names ("DejaVuSans", "DejaVuSans-Bold", ...) map to
// the TrueType files of fonts-dejavu-core under /usr/share/fonts/truetype/dejavu/ (or K9_FONT_DIR when set).
// A font that is missing is logged once with its name and the folder searched; the lookup falls back to
// DejaVuSans, and returns nothing only when no font at all is there.
#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace k9::UI {

// The file of font `name` (with ".ttf" added when it has no extension); see above for the fallback.
std::optional<std::filesystem::path> FindFont(std::string_view name);
// The folder fonts are looked up in.
std::filesystem::path FontDir();
// Overrides the folder (tests); an empty path restores the default.
void SetFontDir(std::filesystem::path dir);

}  // namespace k9::UI
