// Input: the virtual axes "Horizontal" and "Vertical" (-1..1, 0 untouched), keys with pressed-this-frame edges,
// and the back key (Escape, the Android back button, a gamepad's B). Read by game code at any stage of a frame;
// the values change only at Stage::Input, at the start of the frame.
//
// Sources of the axes, combined by taking, per axis, the value of largest magnitude:
//   the keyboard (WASD and the arrow keys, ±1), a gamepad's left stick and d-pad (SDL game controller), the
//   on-screen controls of the chosen control scheme (controls.h), and the script's `axis H V` hold.
// In window mode the events come from SDL (an event watch, so the window's own event pump still sees them);
// headless, only from the script host and tests (Input::Inject...).
// State is process-wide, reset when an InputSystem is made.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/math.h"

namespace k9 {

class Engine;

enum class Key { None, Back, Escape, Space, Return, W, A, S, D, Up, Down, Left, Right, P, M, Count };

// On-screen control schemes; the touch joystick is the default.
enum class ControlScheme { Joystick, ArrowButtons, SteeringWheel, Tilt };

// Where one axis source writes.
enum class AxisSource { Keyboard, Gamepad, OnScreen, Tilt, Script, Count };

namespace Input {
// "Horizontal" or "Vertical" in -1..1; 0 for any other name (logged once).
float GetAxis(std::string_view name);
// The same without smoothing (the axes are not smoothed; kept for callers that say so).
float GetAxisRaw(std::string_view name);
// Held now / went down this frame / went up this frame.
bool GetKey(Key key);
bool GetKeyDown(Key key);
bool GetKeyUp(Key key);
// The back key went down this frame (Escape, the Android back button, a gamepad's B, the script's `key back`).
bool BackPressed();
// "back", "escape", "space", "return", "w", "a", "s", "d", "up", "down", "left", "right", "p", "m".
std::optional<Key> KeyFromName(std::string_view name);
const char* KeyName(Key key);

// The on-screen control scheme in use (Joystick unless set).
ControlScheme controlScheme();
void SetControlScheme(ControlScheme scheme);

// --- Feeding input (input system, on-screen controls, script host, tests).
// Sets one source's axes (-1..1 each, clamped); they hold until set again.
void SetAxisSource(AxisSource source, Vec2 value);
Vec2 axisSource(AxisSource source);
// Queues a key change; applied at the next Stage::Input (so a press is seen by the whole next frame).
void InjectKey(Key key, bool down);
// Queues a press: down at the next Stage::Input, up at the one after (what `key NAME` does).
void InjectKeyPress(Key key);
// The script's `axis H V`: holds the two axes until the next call (0 0 releases).
void HoldAxes(float horizontal, float vertical);
// Window mode: the mouse position in window pixels (tilt emulation reads it); nullopt headless.
std::optional<Vec2> MousePixels();
}  // namespace Input

struct InputSystemConfig {
  bool useSdl = false;  // window mode: read SDL keyboard, mouse, touch and game controllers
};

// Hooks input into an engine at Stage::Input: applies queued keys, reads SDL in window mode (and forwards the
// mouse and touches to the UI), updates the axes. One at a time; RAII.
class InputSystem {
 public:
  explicit InputSystem(Engine& engine, InputSystemConfig config = {});
  ~InputSystem();
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

 private:
  struct Impl;
  Engine& engine_;
  int hook_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace k9
