// Input: key edges, axis sources, and the SDL reading of window mode.
#include "platform/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/input/controls.h"
#include "platform/input/input_state.h"
#include "platform/log/log.h"
#include "platform/ui/ui.h"

namespace k9 {
namespace {

constexpr size_t kKeys = static_cast<size_t>(Key::Count);
constexpr size_t kSources = static_cast<size_t>(AxisSource::Count);
constexpr float kStickDeadZone = 0.2f;

struct QueuedKey {
  Key key;
  bool down;
  bool thenRelease;  // a scripted press: released at the following Input stage
};

struct InputState {
  std::array<bool, kKeys> held{}, down{}, up{};
  std::vector<QueuedKey> queue;
  std::vector<Key> releaseNext;
  std::array<Vec2, kSources> sources{};
  std::vector<std::pair<const void*, Vec2>> onScreen;
  ControlScheme scheme = ControlScheme::Joystick;
  std::optional<Vec2> mouse;
  bool rightMouse = false;
  Vec2 rightStick{0, 0};
  std::set<std::string, std::less<>> warned;
};

InputState& State() {
  static InputState s;
  return s;
}

size_t Index(Key k) { return static_cast<size_t>(k); }

struct KeyNameEntry {
  Key key;
  const char* name;
};
constexpr KeyNameEntry kKeyNames[] = {
    {Key::Back, "back"}, {Key::Escape, "escape"}, {Key::Space, "space"}, {Key::Return, "return"},
    {Key::W, "w"},       {Key::A, "a"},           {Key::S, "s"},         {Key::D, "d"},
    {Key::Up, "up"},     {Key::Down, "down"},     {Key::Left, "left"},   {Key::Right, "right"},
    {Key::P, "p"},       {Key::M, "m"},
};

void ApplyKey(Key key, bool down) {
  InputState& s = State();
  size_t i = Index(key);
  if (down && !s.held[i]) s.held[i] = s.down[i] = true;
  if (!down && s.held[i]) {
    s.held[i] = false;
    s.up[i] = true;
  }
}

// Starts the frame's key edges: last frame's scripted presses are released, then queued changes applied.
void BeginFrameKeys() {
  InputState& s = State();
  s.down.fill(false);
  s.up.fill(false);
  for (Key k : s.releaseNext) ApplyKey(k, false);
  s.releaseNext.clear();
  for (const QueuedKey& q : s.queue) {
    ApplyKey(q.key, q.down);
    if (q.thenRelease) s.releaseNext.push_back(q.key);
  }
  s.queue.clear();
}

void UpdateKeyboardAxes() {
  InputState& s = State();
  auto h = [&](Key k) { return s.held[Index(k)] ? 1.0f : 0.0f; };
  float x = std::max(h(Key::D), h(Key::Right)) - std::max(h(Key::A), h(Key::Left));
  float y = std::max(h(Key::W), h(Key::Up)) - std::max(h(Key::S), h(Key::Down));
  s.sources[static_cast<size_t>(AxisSource::Keyboard)] = Vec2{x, y};
}

float Strongest(int axis) {
  const InputState& s = State();
  float best = 0;
  for (const Vec2& v : s.sources)
    if (std::abs(v[axis]) > std::abs(best)) best = v[axis];
  return std::clamp(best, -1.0f, 1.0f);
}

std::optional<Key> FromScancode(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_AC_BACK: return Key::Back;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN: return Key::Return;
    case SDL_SCANCODE_W: return Key::W;
    case SDL_SCANCODE_A: return Key::A;
    case SDL_SCANCODE_S: return Key::S;
    case SDL_SCANCODE_D: return Key::D;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_P: return Key::P;
    case SDL_SCANCODE_M: return Key::M;
    default: return std::nullopt;
  }
}

float StickValue(Sint16 raw) {
  float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
  if (std::abs(v) < kStickDeadZone) return 0;
  return std::copysign((std::abs(v) - kStickDeadZone) / (1 - kStickDeadZone), v);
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

bool GetKey(Key key) { return key != Key::None && key != Key::Count && State().held[Index(key)]; }
bool GetKeyDown(Key key) { return key != Key::None && key != Key::Count && State().down[Index(key)]; }
bool GetKeyUp(Key key) { return key != Key::None && key != Key::Count && State().up[Index(key)]; }
bool BackPressed() { return GetKeyDown(Key::Back) || GetKeyDown(Key::Escape); }

std::optional<Key> KeyFromName(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& e : kKeyNames)
    if (lower == e.name) return e.key;
  return std::nullopt;
}

const char* KeyName(Key key) {
  for (const auto& e : kKeyNames)
    if (e.key == key) return e.name;
  return "none";
}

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
  if (key != Key::None && key != Key::Count) State().queue.push_back({key, down, false});
}
void InjectKeyPress(Key key) {
  if (key != Key::None && key != Key::Count) State().queue.push_back({key, true, true});
}
void HoldAxes(float h, float v) { SetAxisSource(AxisSource::Script, Vec2{h, v}); }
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
Vec2 RightStick() { return State().rightStick; }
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

  // Called while the window pumps events. Only the kinds read here are kept: they are all raised on the main
  // thread, inside SDL_PumpEvents.
  static int Watch(void* self, SDL_Event* e) {
    switch (e->type) {
      case SDL_KEYDOWN: case SDL_KEYUP: case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: case SDL_MOUSEMOTION:
      case SDL_FINGERDOWN: case SDL_FINGERUP: case SDL_FINGERMOTION: case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED: case SDL_CONTROLLERBUTTONDOWN: case SDL_CONTROLLERBUTTONUP:
      case SDL_WINDOWEVENT:
        static_cast<Impl*>(self)->events.push_back(*e);
        break;
      default: break;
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

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (e.key.repeat) break;
        if (auto k = FromScancode(e.key.keysym.scancode)) State().queue.push_back({*k, e.type == SDL_KEYDOWN, false});
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as finger events
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        Vec2 p = MouseCanvas(e.button.x, e.button.y);
        if (e.button.button == SDL_BUTTON_LEFT) down ? UI::PointerDown(0, p) : UI::PointerUp(0, p);
        if (e.button.button == SDL_BUTTON_RIGHT) State().rightMouse = down;
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        UI::PointerMove(0, MouseCanvas(e.motion.x, e.motion.y));
        break;
      case SDL_FINGERDOWN: UI::PointerDown(FingerPointer(e.tfinger.fingerId), FingerCanvas(e.tfinger.x, e.tfinger.y)); break;
      case SDL_FINGERMOTION: UI::PointerMove(FingerPointer(e.tfinger.fingerId), FingerCanvas(e.tfinger.x, e.tfinger.y)); break;
      case SDL_FINGERUP: UI::PointerUp(FingerPointer(e.tfinger.fingerId), FingerCanvas(e.tfinger.x, e.tfinger.y)); break;
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) pads.push_back(pad);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        std::erase_if(pads, [&](SDL_GameController* p) {
          if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) != e.cdevice.which) return false;
          SDL_GameControllerClose(p);
          return true;
        });
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B || e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
          State().queue.push_back({Key::Back, e.type == SDL_CONTROLLERBUTTONDOWN, false});
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) RefreshScreen();
        if (e.window.event == SDL_WINDOWEVENT_LEAVE) State().mouse.reset();
        break;
      default: break;
    }
  }

  void ReadPads() {
    Vec2 left{0, 0}, right{0, 0};
    for (SDL_GameController* p : pads) {
      Vec2 l{StickValue(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTX)),
             -StickValue(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTY))};
      if (SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) l.x = -1;
      if (SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) l.x = 1;
      if (SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_DPAD_UP)) l.y = 1;
      if (SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) l.y = -1;
      Vec2 r{StickValue(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_RIGHTX)),
             -StickValue(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_RIGHTY))};
      if (glm::length(l) > glm::length(left)) left = l;
      if (glm::length(r) > glm::length(right)) right = r;
    }
    Input::SetAxisSource(AxisSource::Gamepad, left);
    State().rightStick = right;
  }

  void Frame() {
    BeginFrameKeys();
    if (useSdl) {
      batch.clear();
      std::swap(batch, events);
      for (const SDL_Event& e : batch) Handle(e);
      BeginFrameKeysFromSdl();
      ReadPads();
    }
    UpdateKeyboardAxes();
  }

  // Key events read from SDL this frame were queued behind the scripted ones; apply them now.
  void BeginFrameKeysFromSdl() {
    InputState& s = State();
    for (const QueuedKey& q : s.queue) ApplyKey(q.key, q.down);
    s.queue.clear();
  }
};

InputSystem::InputSystem(Engine& engine, InputSystemConfig config) : engine_(engine), impl_(std::make_unique<Impl>()) {
  State() = InputState{};
  impl_->useSdl = config.useSdl;
  if (impl_->useSdl) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
      LogWarning(std::string("input: game controllers are not available (") + SDL_GetError() + ")");
    SDL_AddEventWatch(&Impl::Watch, impl_.get());
    impl_->RefreshScreen();
  }
  RegisterInputContent();
  hook_ = engine_.AddHook(Stage::Input, [impl = impl_.get()](float) { impl->Frame(); });
}

InputSystem::~InputSystem() {
  engine_.RemoveHook(hook_);
  if (impl_->useSdl) {
    SDL_DelEventWatch(&Impl::Watch, impl_.get());
    for (SDL_GameController* p : impl_->pads) SDL_GameControllerClose(p);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  State() = InputState{};
}

}  // namespace k9
