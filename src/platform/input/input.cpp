// Input: key and pad-button edges, actions and their bindings, axis sources, look, focus, and the SDL reading
// of window mode.
#include "platform/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/input/controls.h"
#include "platform/input/input_state.h"
#include "platform/log/log.h"
#include "platform/ui/ui.h"

namespace k9 {
namespace {

constexpr size_t kKeys = static_cast<size_t>(Key::Count);
constexpr size_t kButtons = static_cast<size_t>(PadButton::Count);
constexpr size_t kPadAxes = static_cast<size_t>(PadAxis::Count);
constexpr size_t kActions = static_cast<size_t>(Action::Count);
constexpr size_t kSources = static_cast<size_t>(AxisSource::Count);
constexpr float kStickDeadZone = 0.2f;
constexpr float kStickLookRate = 2.6f;      // radians a second at full right stick
constexpr float kPointerLookRate = 0.006f;  // radians a window pixel of mouse or finger travel

// Held state with this frame's edges, for keys and for pad buttons.
template <size_t N>
struct Edges {
  std::array<bool, N> held{}, down{}, up{};
  void Begin() {
    down.fill(false);
    up.fill(false);
  }
  void Apply(size_t i, bool on) {
    if (on && !held[i]) held[i] = down[i] = true;
    if (!on && held[i]) {
      held[i] = false;
      up[i] = true;
    }
  }
  void ReleaseAll() {
    for (size_t i = 0; i < N; ++i) Apply(i, false);
  }
};

// A change waiting for the next Stage::Input: a key, a pad button, or the focus.
struct Queued {
  enum class Kind { Key, Pad, Focus };
  Kind kind = Kind::Key;
  size_t code = 0;           // the Key or PadButton index
  bool on = false;           // down; for the focus: gained
  bool thenRelease = false;  // a scripted press: released at the following Input stage
};

std::array<std::vector<Key>, kActions> DefaultBindings() {
  return {{
      {Key::Space},           // Bark
      {Key::F, Key::LCtrl},   // Attack
      {Key::E},               // PickBag
      {Key::Q},               // Sniff
      {Key::Escape, Key::P},  // Pause
  }};
}

constexpr std::array<PadButton, kActions> kActionButton = {PadButton::X, PadButton::A, PadButton::B, PadButton::Y,
                                                           PadButton::Start};
constexpr const char* kActionNames[kActions] = {"bark", "attack", "pickBag", "sniff", "pause"};
constexpr const char* kPadButtonNames[kButtons] = {
    "a", "b", "x", "y", "back", "start", "dpup", "dpdown", "dpleft", "dpright", "leftshoulder", "rightshoulder"};
constexpr const char* kPadAxisNames[kPadAxes] = {"leftx", "lefty", "rightx", "righty", "triggerleft", "triggerright"};

struct InputState {
  Edges<kKeys> keys;
  Edges<kButtons> pad;
  std::vector<Queued> queue;
  std::vector<Queued> releaseNext;
  std::array<Vec2, kSources> sources{};
  std::vector<std::pair<const void*, Vec2>> onScreen;
  ControlScheme scheme = ControlScheme::Joystick;
  std::optional<Vec2> mouse;
  bool rightMouse = false;
  std::array<float, kPadAxes> realPadAxes{}, scriptPadAxes{};
  bool padInUse = false;  // a real or virtual pad has been seen: the input system writes the Gamepad axes
  std::array<std::vector<Key>, kActions> bindings = DefaultBindings();
  std::array<std::vector<Key>, kActions> defaultKeys = DefaultBindings();  // after the settings' "keys"
  std::array<PadButton, kActions> padBindings = kActionButton;
  InputDevice device = InputDevice::Keyboard;
  PadFamily family = PadFamily::Generic;
  unsigned bindingsVersion = 0;
  bool stickPushed = false;  // a stick was past half way last frame (a push, not a held one, flips the device)
  std::array<bool, kActions> actionHeld{}, actionDown{};
  Vec2 rawLook{0, 0};  // gathered for the next look (injected, mouse motion), radians
  Vec2 look{0, 0};     // this frame's
  float sensitivity = 1;
  bool invert = false;
  bool focus = true;
  bool interrupted = false;
  std::set<std::string, std::less<>> warned;
};

InputState& State() {
  static InputState s;
  return s;
}

size_t Index(Key k) { return static_cast<size_t>(k); }
size_t Index(PadButton b) { return static_cast<size_t>(b); }
size_t Index(PadAxis a) { return static_cast<size_t>(a); }
size_t Index(Action a) { return static_cast<size_t>(a); }
bool Valid(Key k) { return k != Key::None && k != Key::Count; }

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// The key names: one canonical name a key, plus "enter" for Return.
struct KeyNames {
  std::array<std::string, kKeys> names;
  KeyNames() {
    auto set = [&](Key k, std::string n) { names[Index(k)] = std::move(n); };
    set(Key::None, "none");
    set(Key::Back, "back");
    set(Key::Escape, "escape");
    set(Key::Space, "space");
    set(Key::Return, "return");
    set(Key::Tab, "tab");
    set(Key::Backspace, "backspace");
    set(Key::Up, "up");
    set(Key::Down, "down");
    set(Key::Left, "left");
    set(Key::Right, "right");
    for (int i = 0; i < 26; ++i) set(static_cast<Key>(Index(Key::A) + i), std::string(1, static_cast<char>('a' + i)));
    for (int i = 0; i < 10; ++i)
      set(static_cast<Key>(Index(Key::Num0) + i), std::string(1, static_cast<char>('0' + i)));
    for (int i = 0; i < 12; ++i) set(static_cast<Key>(Index(Key::F1) + i), "f" + std::to_string(i + 1));
    set(Key::LCtrl, "lctrl");
    set(Key::RCtrl, "rctrl");
    set(Key::LShift, "lshift");
    set(Key::RShift, "rshift");
    set(Key::LAlt, "lalt");
    set(Key::RAlt, "ralt");
  }
};
const KeyNames& Names() {
  static const KeyNames n;
  return n;
}

std::optional<Key> FromScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<Key>(Index(Key::A) + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return static_cast<Key>(Index(Key::Num1) + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return static_cast<Key>(Index(Key::F1) + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    case SDL_SCANCODE_0:
      return Key::Num0;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_AC_BACK:
      return Key::Back;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Key::Return;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_LCTRL:
      return Key::LCtrl;
    case SDL_SCANCODE_RCTRL:
      return Key::RCtrl;
    case SDL_SCANCODE_LSHIFT:
      return Key::LShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::RShift;
    case SDL_SCANCODE_LALT:
      return Key::LAlt;
    case SDL_SCANCODE_RALT:
      return Key::RAlt;
    default:
      return std::nullopt;
  }
}

std::optional<PadButton> FromSdlButton(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
      return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::DpUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::DpDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::DpLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::DpRight;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PadButton::RightShoulder;
    default:
      return std::nullopt;
  }
}

PadFamily FamilyOf(SDL_JoystickID which) {
  SDL_GameController* pad = SDL_GameControllerFromInstanceID(which);
  switch (pad ? SDL_GameControllerGetType(pad) : SDL_CONTROLLER_TYPE_UNKNOWN) {
    case SDL_CONTROLLER_TYPE_XBOX360:
    case SDL_CONTROLLER_TYPE_XBOXONE:
      return PadFamily::Xbox;
    case SDL_CONTROLLER_TYPE_PS3:
    case SDL_CONTROLLER_TYPE_PS4:
    case SDL_CONTROLLER_TYPE_PS5:
      return PadFamily::PlayStation;
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR:
      return PadFamily::Nintendo;
    default:
      return PadFamily::Generic;
  }
}

float StickValue(Sint16 raw) {
  float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
  if (std::abs(v) < kStickDeadZone) return 0;
  return std::copysign((std::abs(v) - kStickDeadZone) / (1 - kStickDeadZone), v);
}

float Stronger(float a, float b) { return std::abs(b) > std::abs(a) ? b : a; }

float Strongest(int axis) {
  const InputState& s = State();
  float best = 0;
  for (const Vec2& v : s.sources)
    if (std::abs(v[axis]) > std::abs(best)) best = v[axis];
  return std::clamp(best, -1.0f, 1.0f);
}

// --- The frame's steps, in order ---------------------------------------------------------------------------------

// New edges: last frame's scripted presses are released first, so a press is down for exactly one frame.
void BeginFrame() {
  InputState& s = State();
  s.keys.Begin();
  s.pad.Begin();
  s.interrupted = false;
  for (const Queued& q : s.releaseNext) {
    if (q.kind == Queued::Kind::Key) s.keys.Apply(q.code, false);
    if (q.kind == Queued::Kind::Pad) s.pad.Apply(q.code, false);
  }
  s.releaseNext.clear();
}

// Losing the focus lets go of everything held, so nothing stays stuck down when the window comes back.
void LoseFocus() {
  InputState& s = State();
  if (!s.focus) return;
  s.focus = false;
  s.interrupted = true;
  s.keys.ReleaseAll();
  s.pad.ReleaseAll();
  s.rightMouse = false;
}

// Applies the queued changes in the order they came. While the window has no focus, nothing goes down.
void ApplyQueue() {
  InputState& s = State();
  for (const Queued& q : s.queue) {
    switch (q.kind) {
      case Queued::Kind::Focus:
        if (q.on)
          s.focus = true;
        else
          LoseFocus();
        break;
      case Queued::Kind::Key:
      case Queued::Kind::Pad:
        if (q.on && !s.focus) break;
        if (q.kind == Queued::Kind::Key)
          s.keys.Apply(q.code, q.on);
        else
          s.pad.Apply(q.code, q.on);
        if (q.on) s.device = q.kind == Queued::Kind::Key ? InputDevice::Keyboard : InputDevice::Gamepad;
        if (q.thenRelease) s.releaseNext.push_back(q);
        break;
    }
  }
  s.queue.clear();
}

void UpdateKeyboardAxes() {
  InputState& s = State();
  auto h = [&](Key k) { return s.keys.held[Index(k)] ? 1.0f : 0.0f; };
  float x = std::max(h(Key::D), h(Key::Right)) - std::max(h(Key::A), h(Key::Left));
  float y = std::max(h(Key::W), h(Key::Up)) - std::max(h(Key::S), h(Key::Down));
  s.sources[static_cast<size_t>(AxisSource::Keyboard)] = Vec2{x, y};
}

// The left stick and the d-pad, real or virtual, on the Gamepad source. Until a pad is seen the source is left
// to whoever sets it.
void UpdateGamepadAxes() {
  InputState& s = State();
  if (!s.padInUse) return;
  Vec2 left{Input::GetPadAxis(PadAxis::LeftX), Input::GetPadAxis(PadAxis::LeftY)};
  // A stick pushed (the dead zone is already taken off real sticks) says a pad is in hand.
  Vec2 right{Input::GetPadAxis(PadAxis::RightX), Input::GetPadAxis(PadAxis::RightY)};
  const bool pushed = glm::length(left) > 0.5f || glm::length(right) > 0.5f;
  if (pushed && !s.stickPushed) s.device = InputDevice::Gamepad;
  s.stickPushed = pushed;
  auto held = [&](PadButton b) { return s.pad.held[Index(b)]; };
  if (held(PadButton::DpLeft)) left.x = -1;
  if (held(PadButton::DpRight)) left.x = 1;
  if (held(PadButton::DpUp)) left.y = 1;
  if (held(PadButton::DpDown)) left.y = -1;
  Input::SetAxisSource(AxisSource::Gamepad, left);
}

void UpdateActions() {
  InputState& s = State();
  for (size_t a = 0; a < kActions; ++a) {
    bool held = s.pad.held[Index(s.padBindings[a])];
    bool down = s.pad.down[Index(s.padBindings[a])];
    for (Key k : s.bindings[a]) {
      held = held || s.keys.held[Index(k)];
      down = down || s.keys.down[Index(k)];
    }
    // A second key of the same action going down while the first is held is not a new press.
    s.actionDown[a] = down && !s.actionHeld[a];
    s.actionHeld[a] = held;
  }
}

// The settings' "keys": action name -> key name or list of key names. Bad entries keep that action's defaults.
void ReadBindings() {
  const nlohmann::json& keys = Settings::Current().GetJson("keys");
  if (keys.is_null()) return;
  if (!keys.is_object()) {
    LogWarning("settings: \"keys\" must be an object of action names to key names, not " + keys.dump() +
               "; the default keys stay");
    return;
  }
  for (const auto& [name, value] : keys.items()) {
    auto action = Input::ActionFromName(name);
    if (!action) {
      LogWarning("settings: \"keys\": no action named \"" + name + "\" (bark, attack, pickBag, sniff, pause)");
      continue;
    }
    std::vector<Key> bound;
    bool ok = value.is_string() || value.is_array();
    for (const auto& v : value.is_array() ? value : nlohmann::json::array({value})) {
      std::optional<Key> k = v.is_string() ? Input::KeyFromName(v.get<std::string>()) : std::nullopt;
      if (!k || *k == Key::None) {
        ok = false;
        break;
      }
      bound.push_back(*k);
    }
    if (!ok) {
      LogWarning("settings: \"keys." + name + "\": " + value.dump() + " is not a key name or a list of key names; " +
                 name + " keeps its default keys");
      continue;
    }
    Input::BindKeys(*action, std::move(bound));
  }
}

}  // namespace

namespace Input {

float GetAxis(std::string_view name) {
  if (name == "Horizontal") return Strongest(0);
  if (name == "Vertical") return Strongest(1);
  if (State().warned.insert(std::string(name)).second)
    LogWarning("Input: there is no axis \"" + std::string(name) + "\" (only \"Horizontal\" and \"Vertical\")");
  return 0;
}
float GetAxisRaw(std::string_view name) { return GetAxis(name); }

bool GetKey(Key key) { return Valid(key) && State().keys.held[Index(key)]; }
bool GetKeyDown(Key key) { return Valid(key) && State().keys.down[Index(key)]; }
bool GetKeyUp(Key key) { return Valid(key) && State().keys.up[Index(key)]; }
bool BackPressed() {
  return GetKeyDown(Key::Back) || GetKeyDown(Key::Escape) || GetPadButtonDown(PadButton::B) ||
         GetPadButtonDown(PadButton::Back);
}

std::optional<Key> KeyFromName(std::string_view name) {
  std::string lower = Lower(name);
  if (lower == "enter") return Key::Return;
  const auto& names = Names().names;
  for (size_t i = 1; i < kKeys; ++i)
    if (lower == names[i]) return static_cast<Key>(i);
  return std::nullopt;
}

const char* KeyName(Key key) { return key == Key::Count ? "none" : Names().names[Index(key)].c_str(); }

bool ActionDown(Action a) { return a != Action::Count && State().actionDown[Index(a)]; }
bool ActionHeld(Action a) { return a != Action::Count && State().actionHeld[Index(a)]; }
const char* ActionName(Action a) { return a == Action::Count ? "none" : kActionNames[Index(a)]; }

std::optional<Action> ActionFromName(std::string_view name) {
  std::string lower = Lower(name);
  for (size_t i = 0; i < kActions; ++i)
    if (lower == Lower(kActionNames[i])) return static_cast<Action>(i);
  return std::nullopt;
}

std::vector<Key> KeysFor(Action a) { return a == Action::Count ? std::vector<Key>{} : State().bindings[Index(a)]; }

void BindKeys(Action a, std::vector<Key> keys) {
  if (a == Action::Count) return;
  std::erase_if(keys, [](Key k) { return !Valid(k); });
  State().bindings[Index(a)] = std::move(keys);
  ++State().bindingsVersion;
}

PadButton PadButtonFor(Action a) { return a == Action::Count ? PadButton::Count : State().padBindings[Index(a)]; }

void BindPadButton(Action a, PadButton b) {
  if (a == Action::Count || b == PadButton::Count) return;
  State().padBindings[Index(a)] = b;
  ++State().bindingsVersion;
}

std::vector<Key> DefaultKeysFor(Action a) {
  return a == Action::Count ? std::vector<Key>{} : State().defaultKeys[Index(a)];
}
PadButton DefaultPadButtonFor(Action a) { return a == Action::Count ? PadButton::Count : kActionButton[Index(a)]; }

void ResetBindings() {
  InputState& s = State();
  s.bindings = s.defaultKeys;
  s.padBindings = kActionButton;
  ++s.bindingsVersion;
}

std::optional<Action> RebindKey(Action a, Key key) {
  if (a == Action::Count || !Valid(key)) return std::nullopt;
  InputState& s = State();
  std::vector<Key>& mine = s.bindings[Index(a)];
  const Key old = mine.empty() ? Key::None : mine.front();
  std::optional<Action> other;
  for (size_t b = 0; b < kActions; ++b) {
    if (b == Index(a)) continue;
    std::vector<Key>& theirs = s.bindings[b];
    auto it = std::find(theirs.begin(), theirs.end(), key);
    if (it == theirs.end()) continue;
    other = static_cast<Action>(b);
    if (old != Key::None && std::find(theirs.begin(), theirs.end(), old) == theirs.end())
      *it = old;
    else
      theirs.erase(it);
  }
  std::erase(mine, key);
  if (!mine.empty() && mine.front() == old)
    mine.front() = key;
  else
    mine.insert(mine.begin(), key);
  ++s.bindingsVersion;
  return other;
}

std::optional<Action> RebindPadButton(Action a, PadButton button) {
  if (a == Action::Count || button == PadButton::Count) return std::nullopt;
  InputState& s = State();
  const PadButton old = s.padBindings[Index(a)];
  std::optional<Action> other;
  for (size_t b = 0; b < kActions; ++b)
    if (b != Index(a) && s.padBindings[b] == button) {
      s.padBindings[b] = old;
      other = static_cast<Action>(b);
    }
  s.padBindings[Index(a)] = button;
  ++s.bindingsVersion;
  return other;
}

std::string BindingsJson() {
  const InputState& s = State();
  nlohmann::json keys = nlohmann::json::object(), pad = nlohmann::json::object();
  for (size_t a = 0; a < kActions; ++a) {
    nlohmann::json list = nlohmann::json::array();
    for (Key k : s.bindings[a]) list.push_back(KeyName(k));
    keys[kActionNames[a]] = std::move(list);
    pad[kActionNames[a]] = kPadButtonNames[Index(s.padBindings[a])];
  }
  return nlohmann::json{{"keys", keys}, {"pad", pad}}.dump();
}

void ApplyBindingsJson(std::string_view text, std::string_view source) {
  const std::string where(source);
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    LogWarning(where + ": the key bindings are not a JSON object; the current bindings stay");
    return;
  }
  auto each = [&](const char* part, auto&& apply) {
    if (!j.contains(part)) return;
    if (!j[part].is_object()) {
      LogWarning(where + ": \"" + part + "\" is not an object of action names; ignored");
      return;
    }
    for (const auto& [name, value] : j[part].items()) {
      auto action = ActionFromName(name);
      if (!action) {
        LogWarning(where + ": no action named \"" + name + "\"; ignored");
        continue;
      }
      apply(*action, name, value);
    }
  };
  each("keys", [&](Action a, const std::string& name, const nlohmann::json& value) {
    std::vector<Key> bound;
    for (const auto& v : value.is_array() ? value : nlohmann::json::array({value})) {
      std::optional<Key> k = v.is_string() ? KeyFromName(v.get<std::string>()) : std::nullopt;
      if (!k || *k == Key::None) {
        LogWarning(where + ": " + v.dump() + " of \"" + name + "\" is no key name; ignored");
        continue;
      }
      if (std::find(bound.begin(), bound.end(), *k) == bound.end()) bound.push_back(*k);
    }
    if (!bound.empty()) BindKeys(a, std::move(bound));
  });
  each("pad", [&](Action a, const std::string& name, const nlohmann::json& value) {
    std::optional<PadButton> b = value.is_string() ? PadButtonFromName(value.get<std::string>()) : std::nullopt;
    if (!b) {
      LogWarning(where + ": " + value.dump() + " of \"" + name + "\" is no pad button name; ignored");
      return;
    }
    BindPadButton(a, *b);
  });
}

std::optional<Key> AnyKeyDown() {
  const InputState& s = State();
  for (size_t i = 0; i < kKeys; ++i)
    if (s.keys.down[i] && Valid(static_cast<Key>(i)) && static_cast<Key>(i) != Key::Back) return static_cast<Key>(i);
  return std::nullopt;
}

std::optional<PadButton> AnyPadButtonDown() {
  const InputState& s = State();
  for (size_t i = 0; i < kButtons; ++i)
    if (s.pad.down[i]) return static_cast<PadButton>(i);
  return std::nullopt;
}

unsigned BindingsVersion() { return State().bindingsVersion; }

InputDevice LastDevice() { return State().device; }
void NoteDevice(InputDevice device) { State().device = device; }
PadFamily PadFamilyInUse() { return State().family; }
void SetPadFamily(PadFamily family) { State().family = family; }

std::optional<PadFamily> PadFamilyFromName(std::string_view name) {
  static constexpr std::pair<const char*, PadFamily> kFamilies[] = {{"generic", PadFamily::Generic},
                                                                    {"xbox", PadFamily::Xbox},
                                                                    {"playstation", PadFamily::PlayStation},
                                                                    {"nintendo", PadFamily::Nintendo}};
  std::string lower = Lower(name);
  for (const auto& [n, f] : kFamilies)
    if (lower == n) return f;
  return std::nullopt;
}

const char* PadButtonName(PadButton b) { return b == PadButton::Count ? "none" : kPadButtonNames[Index(b)]; }

bool GetPadButton(PadButton b) { return b != PadButton::Count && State().pad.held[Index(b)]; }
bool GetPadButtonDown(PadButton b) { return b != PadButton::Count && State().pad.down[Index(b)]; }
float GetPadAxis(PadAxis axis) {
  if (axis == PadAxis::Count) return 0;
  const InputState& s = State();
  return Stronger(s.realPadAxes[Index(axis)], s.scriptPadAxes[Index(axis)]);
}

std::optional<PadButton> PadButtonFromName(std::string_view name) {
  std::string lower = Lower(name);
  for (size_t i = 0; i < kButtons; ++i)
    if (lower == kPadButtonNames[i]) return static_cast<PadButton>(i);
  return std::nullopt;
}

std::optional<PadAxis> PadAxisFromName(std::string_view name) {
  std::string lower = Lower(name);
  for (size_t i = 0; i < kPadAxes; ++i)
    if (lower == kPadAxisNames[i]) return static_cast<PadAxis>(i);
  return std::nullopt;
}

Vec2 LookDelta() { return State().look; }
float lookSensitivity() { return State().sensitivity; }
void SetLookSensitivity(float s) { State().sensitivity = std::clamp(std::isfinite(s) ? s : 1.0f, 0.1f, 5.0f); }
bool invertLook() { return State().invert; }
void SetInvertLook(bool on) { State().invert = on; }
void InjectLook(Vec2 radians) { State().rawLook += radians; }

bool HasFocus() { return State().focus; }
bool Interrupted() { return State().interrupted; }
void InjectFocus(bool gained) { State().queue.push_back({Queued::Kind::Focus, 0, gained, false}); }

ControlScheme controlScheme() { return State().scheme; }
void SetControlScheme(ControlScheme scheme) { State().scheme = scheme; }

void SetAxisSource(AxisSource source, Vec2 value) {
  if (source == AxisSource::Count) return;
  State().sources[static_cast<size_t>(source)] = glm::clamp(value, Vec2{-1, -1}, Vec2{1, 1});
}
Vec2 axisSource(AxisSource source) {
  return source == AxisSource::Count ? Vec2{0, 0} : State().sources[static_cast<size_t>(source)];
}

void InjectKey(Key key, bool down) {
  if (Valid(key)) State().queue.push_back({Queued::Kind::Key, Index(key), down, false});
}
void InjectKeyPress(Key key) {
  if (Valid(key)) State().queue.push_back({Queued::Kind::Key, Index(key), true, true});
}
void HoldAxes(float h, float v) { SetAxisSource(AxisSource::Script, Vec2{h, v}); }

void InjectPadPress(PadButton b) {
  if (b == PadButton::Count) return;
  State().padInUse = true;
  State().queue.push_back({Queued::Kind::Pad, Index(b), true, true});
}
void HoldPadAxis(PadAxis axis, float value) {
  if (axis == PadAxis::Count) return;
  State().padInUse = true;
  State().scriptPadAxes[Index(axis)] = std::clamp(std::isfinite(value) ? value : 0.0f, -1.0f, 1.0f);
}

std::optional<Vec2> MousePixels() { return State().mouse; }

namespace detail {
void SetContribution(const void* control, Vec2 value) {
  InputState& s = State();
  std::erase_if(s.onScreen, [control](const auto& e) { return e.first == control; });
  if (value != Vec2{0, 0}) s.onScreen.emplace_back(control, value);
  Vec2 sum{0, 0};
  for (auto& [c, v] : s.onScreen) sum += v;
  SetAxisSource(AxisSource::OnScreen, sum);
}
Vec2 RightStick() { return Vec2{GetPadAxis(PadAxis::RightX), GetPadAxis(PadAxis::RightY)}; }
bool RightMouseHeld() { return State().rightMouse; }
}  // namespace detail

}  // namespace Input

// --- The system ------------------------------------------------------------------------------------------------

struct InputSystem::Impl {
  bool useSdl = false;
  std::vector<SDL_Event> events;  // gathered by the event watch while the window pumps events
  std::vector<SDL_Event> batch;   // this frame's events; swapped with `events` so that neither reallocates
  std::vector<SDL_GameController*> pads;
  Vec2 pointsToPixels{1, 1};
  bool leftDown = false;  // the left mouse button is down as UI pointer 0
  bool leftFree = false;  // ... and went down on no element (so it looks already)
  Vec2 leftCanvas{0, 0};  // where pointer 0 was last

  // Called while the window pumps events. Only the kinds read here are kept: they are all raised on the main
  // thread, inside SDL_PumpEvents.
  static int Watch(void* self, SDL_Event* e) {
    switch (e->type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEMOTION:
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION:
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
      case SDL_WINDOWEVENT:
        static_cast<Impl*>(self)->events.push_back(*e);
        break;
      default:
        break;
    }
    return 0;
  }

  void RefreshScreen() {
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    if (!w) return;
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(w, &pw, &ph);
    SDL_GetWindowSize(w, &ww, &wh);
    if (pw <= 0 || ph <= 0) return;
    UI::SetScreenSize(pw, ph);
    if (ww > 0 && wh > 0) pointsToPixels = Vec2{static_cast<float>(pw) / ww, static_cast<float>(ph) / wh};
  }

  Vec2 MouseCanvas(int x, int y) {
    Vec2 px = Vec2{static_cast<float>(x), static_cast<float>(y)} * pointsToPixels;
    State().mouse = px;
    return UI::ScreenToCanvas(px);
  }

  Vec2 FingerCanvas(float nx, float ny) { return UI::ScreenToCanvas(Vec2{nx, ny} * UI::ScreenSize()); }

  static int FingerPointer(SDL_FingerID id) { return 1 + static_cast<int>((id % 10 + 10) % 10); }

  void Queue(Queued q) { State().queue.push_back(q); }

  void HandleMouseButton(const SDL_MouseButtonEvent& b, bool down) {
    Vec2 p = MouseCanvas(b.x, b.y);
    if (b.button == SDL_BUTTON_LEFT) {
      leftCanvas = p;
      if (down) {
        State().device = InputDevice::Touch;  // a click on the window: the player points at the screen
        UI::PointerDown(0, p);
        leftDown = true;
        leftFree = !UI::IsPointerCaptured(0);
      } else {
        UI::PointerUp(0, p);
        leftDown = leftFree = false;
      }
    }
    if (b.button == SDL_BUTTON_RIGHT) State().rightMouse = down && State().focus;
  }

  void HandleMouseMotion(const SDL_MouseMotionEvent& m) {
    leftCanvas = MouseCanvas(m.x, m.y);
    UI::PointerMove(0, leftCanvas);
    // The right button looks; not twice over when a free left drag already does.
    if (State().rightMouse && !(leftDown && leftFree))
      State().rawLook += Vec2{static_cast<float>(m.xrel), static_cast<float>(-m.yrel)} * kPointerLookRate;
  }

  void HandlePadRemoved(SDL_JoystickID which) {
    bool wasOpen = false;
    std::erase_if(pads, [&](SDL_GameController* p) {
      if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) != which) return false;
      SDL_GameControllerClose(p);
      wasOpen = true;
      return true;
    });
    if (!wasOpen) return;
    // A pad pulled out sends no releases of its own.
    State().interrupted = true;
    State().pad.ReleaseAll();
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (e.key.repeat) break;
        if (auto k = FromScancode(e.key.keysym.scancode)) Queue({Queued::Kind::Key, Index(*k), e.type == SDL_KEYDOWN});
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as finger events
        HandleMouseButton(e.button, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        HandleMouseMotion(e.motion);
        break;
      case SDL_FINGERDOWN:
        State().device = InputDevice::Touch;
        UI::PointerDown(FingerPointer(e.tfinger.fingerId), FingerCanvas(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERMOTION:
        UI::PointerMove(FingerPointer(e.tfinger.fingerId), FingerCanvas(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERUP:
        UI::PointerUp(FingerPointer(e.tfinger.fingerId), FingerCanvas(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) pads.push_back(pad);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        HandlePadRemoved(e.cdevice.which);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (auto b = FromSdlButton(e.cbutton.button)) {
          if (e.type == SDL_CONTROLLERBUTTONDOWN) State().family = FamilyOf(e.cbutton.which);
          Queue({Queued::Kind::Pad, Index(*b), e.type == SDL_CONTROLLERBUTTONDOWN});
        }
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) RefreshScreen();
        if (e.window.event == SDL_WINDOWEVENT_LEAVE) State().mouse.reset();
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Queue({Queued::Kind::Focus, 0, false});
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Queue({Queued::Kind::Focus, 0, true});
        break;
      default:
        break;
    }
  }

  // The real pads' sticks and triggers: per stick, the pad pushed furthest.
  void ReadPads() {
    InputState& s = State();
    s.realPadAxes.fill(0);
    if (!pads.empty()) s.padInUse = true;
    Vec2 left{0, 0}, right{0, 0};
    for (SDL_GameController* p : pads) {
      auto axis = [p](SDL_GameControllerAxis a) { return StickValue(SDL_GameControllerGetAxis(p, a)); };
      Vec2 l{axis(SDL_CONTROLLER_AXIS_LEFTX), -axis(SDL_CONTROLLER_AXIS_LEFTY)};  // SDL's y runs down
      Vec2 r{axis(SDL_CONTROLLER_AXIS_RIGHTX), -axis(SDL_CONTROLLER_AXIS_RIGHTY)};
      if (glm::length(l) > glm::length(left)) left = l;
      if (glm::length(r) > glm::length(right)) right = r;
      auto& t = s.realPadAxes;
      t[Index(PadAxis::TriggerLeft)] = std::max(t[Index(PadAxis::TriggerLeft)], axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
      t[Index(PadAxis::TriggerRight)] =
          std::max(t[Index(PadAxis::TriggerRight)], axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    }
    s.realPadAxes[Index(PadAxis::LeftX)] = left.x;
    s.realPadAxes[Index(PadAxis::LeftY)] = left.y;
    s.realPadAxes[Index(PadAxis::RightX)] = right.x;
    s.realPadAxes[Index(PadAxis::RightY)] = right.y;
  }

  // A left mouse drag held over a focus loss would otherwise stay captured by the UI.
  void ReleaseMouseIfUnfocused() {
    if (State().focus || !leftDown) return;
    UI::PointerUp(0, leftCanvas);
    leftDown = leftFree = false;
  }

  void Frame() {
    BeginFrame();
    if (useSdl) {
      batch.clear();
      std::swap(batch, events);
      for (const SDL_Event& e : batch) Handle(e);
    }
    ApplyQueue();
    ReleaseMouseIfUnfocused();
    if (useSdl) ReadPads();
    UpdateKeyboardAxes();
    UpdateGamepadAxes();
    UpdateActions();
  }

  // Runs after the UI has moved this frame's scripted drag, so a scripted swipe looks in the same frame as a
  // real one. `realDt`: the frame's unscaled seconds, so the stick looks while the game is paused.
  void Look(float realDt) {
    InputState& s = State();
    Vec2 travel = UI::TakeFreePointerTravel() * UI::ScaleFactor() / pointsToPixels.x;  // window pixels
    Vec2 stick{Input::GetPadAxis(PadAxis::RightX), Input::GetPadAxis(PadAxis::RightY)};
    Vec2 raw = std::exchange(s.rawLook, Vec2{0, 0}) + travel * kPointerLookRate + stick * kStickLookRate * realDt;
    if (!s.focus) raw = {0, 0};
    s.look = raw * s.sensitivity;
    if (s.invert) s.look.y = -s.look.y;
  }
};

InputSystem::InputSystem(Engine& engine, InputSystemConfig config) : engine_(engine), impl_(std::make_unique<Impl>()) {
  State() = InputState{};
  ReadBindings();
  State().defaultKeys = State().bindings;
  impl_->useSdl = config.useSdl;
  if (impl_->useSdl) {
    // Nintendo pads by position (the bottom button is PadButton::A whatever is printed on it): the prompts then
    // name the button where the player's thumb is.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
      LogWarning(std::string("input: game controllers are not available (") + SDL_GetError() + ")");
    SDL_AddEventWatch(&Impl::Watch, impl_.get());
    impl_->RefreshScreen();
  }
  RegisterInputContent();
  hook_ = engine_.AddHook(Stage::Input, [impl = impl_.get()](float) { impl->Frame(); });
  // The UI moves its scripted drag at order 10 of the same stage.
  lookHook_ = engine_.AddHook(
      Stage::Input, [impl = impl_.get()](float realDt) { impl->Look(realDt); }, 20);
}

InputSystem::~InputSystem() {
  engine_.RemoveHook(hook_);
  engine_.RemoveHook(lookHook_);
  if (impl_->useSdl) {
    SDL_DelEventWatch(&Impl::Watch, impl_.get());
    for (SDL_GameController* p : impl_->pads) SDL_GameControllerClose(p);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  State() = InputState{};
}

}  // namespace k9
