// Input: the virtual axes "Horizontal" and "Vertical" (-1..1, 0 untouched), keys and gamepad buttons with
// pressed-this-frame edges, the back key (Escape, the Android back button, a gamepad's B or Back), the player's
// actions (bark, attack, pick bag, sniff, pause) on rebindable keys and pad buttons, the device the player last
// used (for the prompts), the look input (radians a frame), and the window's focus. Read by game code at any stage of a
// frame; the values change only at Stage::Input, at the start of the frame.
//
// Sources of the axes, combined by taking, per axis, the value of largest magnitude:
//   the keyboard (WASD and the arrow keys, ±1), a gamepad's left stick and d-pad (SDL game controller, or the
//   script's virtual pad), the on-screen controls of the chosen control scheme (controls.h), and the script's
//   `axis H V` hold.
// Sources of the look: the pad's right stick (a rate), the mouse moved with the right button held, and any
// pointer (left mouse button, finger, scripted drag) that went down on no interface element and moves.
// In window mode the events come from SDL (an event watch, so the window's own event pump still sees them);
// headless, only from the script host and tests (Input::Inject...).
// State is process-wide, reset when an InputSystem is made (key bindings then come from the settings' "keys").
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace k9 {

class Engine;

// Every key a player may bind, plus Back (the Android back button; never a desktop key).
enum class Key {
  None,
  Back,
  Escape,
  Space,
  Return,
  Tab,
  Backspace,
  Up,
  Down,
  Left,
  Right,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  LCtrl,
  RCtrl,
  LShift,
  RShift,
  LAlt,
  RAlt,
  Count
};

// What the player does besides steering. Each has keys and one gamepad button, all rebindable.
enum class Action { Bark, Attack, PickBag, Sniff, Pause, Count };

// Gamepad buttons and axes by their SDL game-controller meaning, so any pad layout reads the same. The face
// buttons are named by position on an Xbox-style pad: A bottom, B right, X left, Y top (a Nintendo pad is read by
// position too, not by the letters printed on it).
enum class PadButton { A, B, X, Y, Back, Start, DpUp, DpDown, DpLeft, DpRight, LeftShoulder, RightShoulder, Count };
enum class PadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

// The kind of device the player used last: a key, a pad (button or stick), or a pointer (a finger, or a mouse
// click on the window). The prompts follow it.
enum class InputDevice { Keyboard, Gamepad, Touch };
// Which face-button glyphs a pad wears (from SDL's controller type; Generic for unknown pads and the script's).
enum class PadFamily { Generic, Xbox, PlayStation, Nintendo };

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
// The back key went down this frame (Escape, the Android back button, a gamepad's B or Back, `key back`).
bool BackPressed();
// Lower-case SDL-like names, any case accepted: "back", "escape", "space", "return" (or "enter"), "tab",
// "backspace", "up", "down", "left", "right", "a".."z", "0".."9", "f1".."f12", "lctrl", "rctrl", "lshift",
// "rshift", "lalt", "ralt". KeyName gives the first of these back ("none" for Key::None).
std::optional<Key> KeyFromName(std::string_view name);
const char* KeyName(Key key);

// --- Actions. Down: one of its keys or its pad button went down this frame while none was held before.
// Held: one of them is held now. Default pad buttons: A = Attack, X = Bark, B = PickBag, Y = Sniff, Start = Pause.
bool ActionDown(Action a);
bool ActionHeld(Action a);
// "bark", "attack", "pickBag", "sniff", "pause"; ActionFromName ignores case.
const char* ActionName(Action a);
std::optional<Action> ActionFromName(std::string_view name);
// The keys bound to an action. Defaults: Bark Space; Attack F, LCtrl; PickBag E; Sniff Q; Pause Escape, P.
// BindKeys replaces them (an empty list unbinds); seen from the next Stage::Input on.
std::vector<Key> KeysFor(Action a);
void BindKeys(Action a, std::vector<Key> keys);
// The pad button of an action; BindPadButton replaces it (seen from the next Stage::Input on).
PadButton PadButtonFor(Action a);
void BindPadButton(Action a, PadButton b);
// The bindings a reset goes back to: the settings' "keys" over the built-in keys, and the default pad buttons.
std::vector<Key> DefaultKeysFor(Action a);
PadButton DefaultPadButtonFor(Action a);
void ResetBindings();
// The player's rebinding: `key` (or `button`) becomes the first binding of `a`. When another action had it, that
// action takes `a`'s old first key (button) in its place, so no binding is lost; returns that action.
std::optional<Action> RebindKey(Action a, Key key);
std::optional<Action> RebindPadButton(Action a, PadButton button);
// The bindings as a JSON object {"keys": {action: [key names]}, "pad": {action: button name}}, and back. Applying
// ignores, with a log line naming `source`, an unknown action, key or button name (that entry keeps its binding).
std::string BindingsJson();
void ApplyBindingsJson(std::string_view json, std::string_view source);
// Counts every change of the bindings, so that what shows them can tell when to rebuild.
unsigned BindingsVersion();
// A bindable key / pad button that went down this frame (the first by index), for capturing a rebinding.
std::optional<Key> AnyKeyDown();
std::optional<PadButton> AnyPadButtonDown();

// --- The device used last. Keys and pad buttons or sticks set it as they go down (the script's virtual pad counts
// as a pad); real fingers and mouse clicks set Touch. Keyboard when an InputSystem is made. NoteDevice sets it
// directly (tests, the script).
InputDevice LastDevice();
void NoteDevice(InputDevice device);
// The family of the pad that was used last (real pads from SDL; the virtual pad keeps what SetPadFamily said).
PadFamily PadFamilyInUse();
void SetPadFamily(PadFamily family);
// "generic", "xbox", "playstation", "nintendo" (any case).
std::optional<PadFamily> PadFamilyFromName(std::string_view name);

// --- Gamepad: held now / went down this frame, from a real pad or the script's virtual one.
bool GetPadButton(PadButton b);
bool GetPadButtonDown(PadButton b);
// -1..1 (sticks y up positive, triggers 0..1 from a real pad); the stronger of the real pads and the script.
float GetPadAxis(PadAxis axis);
// SDL game-controller names: "a", "b", "x", "y", "back", "start", "dpup", "dpdown", "dpleft", "dpright",
// "leftshoulder", "rightshoulder"; and "leftx", "lefty", "rightx", "righty", "triggerleft", "triggerright".
std::optional<PadButton> PadButtonFromName(std::string_view name);
std::optional<PadAxis> PadAxisFromName(std::string_view name);
const char* PadButtonName(PadButton b);

// --- Look. This frame's look in radians: x turns the view (positive: to the right), y tilts it (positive:
// up). Sensitivity and inversion are applied. Zero when nothing looks. The pad's right stick turns about
// 2.6 rad/s at full deflection (real time, so it works while the game is paused); a mouse or finger about
// 0.006 rad a window pixel.
Vec2 LookDelta();
float lookSensitivity();           // 1 = default
void SetLookSensitivity(float s);  // clamped to 0.1..5
bool invertLook();                 // true: the vertical look is inverted
void SetInvertLook(bool on);
// Adds raw look (radians, before sensitivity and inversion) to the next frame's look (tests, script).
void InjectLook(Vec2 radians);

// --- Focus. The window has the input focus (true headless unless the script says otherwise).
bool HasFocus();
// True for the one frame after the window lost the focus or an open gamepad was unplugged: a mission pauses.
bool Interrupted();
// Queues a focus change, applied at the next Stage::Input. Losing it releases every held key and button.
void InjectFocus(bool gained);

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
// The virtual pad (`pad BUTTON`): down at the next Stage::Input, up at the one after; does what a real pad's
// button does (actions, back key, d-pad on the axes).
void InjectPadPress(PadButton b);
// The virtual pad (`pad-axis AXIS VALUE`): holds one axis (-1..1, y up positive) until set again.
void HoldPadAxis(PadAxis axis, float value);
// Window mode: the mouse position in window pixels (tilt emulation reads it); nullopt headless.
std::optional<Vec2> MousePixels();
}  // namespace Input

struct InputSystemConfig {
  bool useSdl = false;  // window mode: read SDL keyboard, mouse, touch and game controllers
};

// Hooks input into an engine at Stage::Input: applies queued keys, pad buttons and focus changes, reads SDL in
// window mode (and forwards the mouse and touches to the UI), updates the axes and actions, then (after the UI's
// scripted drag has moved) the look. Reads the key bindings from the settings' "keys" when made; a bad entry is
// logged and keeps that action's defaults. One at a time; RAII.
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
  int lookHook_ = 0;  // after the UI's scripted drag has moved this frame
  std::unique_ptr<Impl> impl_;
};

}  // namespace k9
