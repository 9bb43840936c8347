// The game's script host: carries out the script's pointer, key, axis, gamepad and focus commands through the
// UI and input systems, and reads labels for `expect text`. Screenshots stay with the renderer (set `screenshot` to its
// capture function; until then the command reports that it is not available).
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/script/script.h"

namespace k9 {

class GameScriptHost : public ScriptHost {
 public:
  // Writes a PNG of the current frame to the file; returns an error text when it cannot.
  std::function<std::optional<std::string>(const std::filesystem::path&)> screenshot;

  std::optional<std::string> Press(const std::string& handler, std::optional<int> arg) override;
  std::optional<std::string> Tap(float x, float y) override;
  std::optional<std::string> Drag(float x1, float y1, float x2, float y2, float seconds) override;
  std::optional<std::string> Key(const std::string& name) override;
  std::optional<std::string> KeyHold(const std::string& name, bool down) override;
  std::optional<std::string> Axis(float h, float v) override;
  std::optional<std::string> Pad(const std::string& button) override;
  std::optional<std::string> PadAxis(const std::string& axis, float value) override;
  std::optional<std::string> PadType(const std::string& type) override;
  std::optional<std::string> Focus(bool gained) override;
  std::optional<std::string> Screenshot(const std::filesystem::path& file) override;
  std::optional<std::string> TextOf(const std::string& name, std::string* error) override;
};

}  // namespace k9
