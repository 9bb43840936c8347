#include "app/script_host.h"

#include <utility>

#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace k9 {

std::optional<std::string> GameScriptHost::Press(const std::string& handler, std::optional<int> arg) {
  return UI::Press(handler, arg);
}

// A scripted tap or drag stands for a finger: the on-screen controls come back as they would for a real one.
// `press` names a handler rather than a place, so it leaves the device alone.
std::optional<std::string> GameScriptHost::Tap(float x, float y) {
  Input::NoteDevice(InputDevice::Touch);
  return UI::Tap(Vec2{x, y});
}

std::optional<std::string> GameScriptHost::Drag(float x1, float y1, float x2, float y2, float seconds) {
  Input::NoteDevice(InputDevice::Touch);
  return UI::Drag(Vec2{x1, y1}, Vec2{x2, y2}, seconds);
}

namespace {
std::string NoKeyNamed(const std::string& name) {
  return "no key named \"" + name +
         "\" (back, escape, space, return or enter, tab, backspace, up, down, left, right, a..z, 0..9, f1..f12, "
         "lctrl, rctrl, lshift, rshift, lalt, ralt)";
}
}  // namespace

std::optional<std::string> GameScriptHost::Key(const std::string& name) {
  auto key = Input::KeyFromName(name);
  if (!key) return NoKeyNamed(name);
  Input::InjectKeyPress(*key);
  return std::nullopt;
}

std::optional<std::string> GameScriptHost::KeyHold(const std::string& name, bool down) {
  auto key = Input::KeyFromName(name);
  if (!key) return NoKeyNamed(name);
  Input::InjectKey(*key, down);
  return std::nullopt;
}

std::optional<std::string> GameScriptHost::Axis(float h, float v) {
  if (h < -1 || h > 1 || v < -1 || v > 1) return "axis values must lie in -1..1";
  Input::HoldAxes(h, v);
  return std::nullopt;
}

std::optional<std::string> GameScriptHost::Pad(const std::string& button) {
  auto b = Input::PadButtonFromName(button);
  if (!b) return "no gamepad button named \"" + button + "\"";
  Input::InjectPadPress(*b);
  return std::nullopt;
}

std::optional<std::string> GameScriptHost::PadAxis(const std::string& axis, float value) {
  auto a = Input::PadAxisFromName(axis);
  if (!a) return "no gamepad axis named \"" + axis + "\"";
  if (value < -1 || value > 1) return "gamepad axis values must lie in -1..1";
  Input::HoldPadAxis(*a, value);
  return std::nullopt;
}

// The family each SDL controller type wears, as the input system reads a real pad's type.
std::optional<std::string> GameScriptHost::PadType(const std::string& type) {
  static constexpr std::pair<const char*, PadFamily> kFamilies[] = {
      {"xbox360", PadFamily::Xbox},        {"xboxone", PadFamily::Xbox},         {"ps3", PadFamily::PlayStation},
      {"ps4", PadFamily::PlayStation},     {"ps5", PadFamily::PlayStation},      {"switchpro", PadFamily::Nintendo},
      {"joyconleft", PadFamily::Nintendo}, {"joyconright", PadFamily::Nintendo}, {"joyconpair", PadFamily::Nintendo}};
  PadFamily family = PadFamily::Generic;  // unknown, virtual, luna, stadia, shield
  bool known = false;
  for (const char* name : kPadTypes) known = known || type == name;
  if (!known) return "no controller type named \"" + type + "\"";
  for (const auto& [name, f] : kFamilies)
    if (type == name) family = f;
  // The player has that pad in hand: the prompts show its glyphs from now on.
  Input::SetPadFamily(family);
  Input::NoteDevice(InputDevice::Gamepad);
  return std::nullopt;
}

std::optional<std::string> GameScriptHost::Focus(bool gained) {
  Input::InjectFocus(gained);
  return std::nullopt;
}

std::optional<std::string> GameScriptHost::Screenshot(const std::filesystem::path& file) {
  if (!screenshot) return ScriptHost::Screenshot(file);
  return screenshot(file);
}

std::optional<std::string> GameScriptHost::TextOf(const std::string& name, std::string* error) {
  if (Text* t = UI::FindText(name)) return t->text.str();
  if (error) *error = "no text label named " + name;
  return std::nullopt;
}

}  // namespace k9
