// The on-screen driving controls: each is a UI component that writes the on-screen axis source while a pointer
// drives it, and zero when released or disabled. Exactly the control of the chosen scheme should be active;
// OnScreenControls does that for a panel holding all four.
#pragma once
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/ui/widgets.h"

namespace k9 {

// A touch joystick: a knob dragged inside its element; the offset over `radius` gives both axes.
class TouchJoystick : public Component, public PointerHandler {
 public:
  float radius = 90;      // canvas units of knob travel for a full axis
  float deadZone = 0.1f;  // fraction of radius that reads 0
  Ref<UIElement> knob;    // when set: moved to follow the pointer (the renderer draws it there)
  Vec2 value() const { return value_; }

  bool OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e, bool over) override;
  void OnDisable() override;

 private:
  void Set(Vec2 v);
  Vec2 value_{0, 0};
};

// One arrow button: while held, holds its direction on the on-screen axes (several may be held at once).
class AxisButton : public Component, public PointerHandler {
 public:
  Vec2 direction{0, 1};  // e.g. (-1, 0) for the left arrow
  bool held() const { return held_; }

  bool OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e, bool over) override;
  void OnDisable() override;

 private:
  bool held_ = false;
};

// A steering wheel: turning it (dragging around its centre) gives "Horizontal" = angle / maxAngle; the
// vertical axis is full ahead while the wheel is held (pair it with an AxisButton for reverse).
class SteeringWheel : public Component, public PointerHandler {
 public:
  float maxAngle = 90;                    // degrees of wheel turn for a full axis
  float angle() const { return angle_; }  // degrees, positive clockwise

  bool OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e, bool over) override;
  void OnDisable() override;

 private:
  float angle_ = 0;
  float grabAngle_ = 0;
  float startAngle_ = 0;
};

// Tilt steering. On a phone it would read the accelerometer; on the desktop it is emulated by a gamepad's right
// stick or, while the mouse is in the window, by the mouse's offset from the window's centre. Writes the
// Tilt axis source every frame while enabled.
class TiltControl : public Component {
 public:
  float fullTilt = 0.35f;  // fraction of the half window for a full axis (mouse)
  void Update() override;
  void OnDisable() override;
};

// A panel holding the four schemes' controls: activates the one of Input::controlScheme() when it starts and
// whenever the scheme changes; the drawn ones only while OnScreenControlsShown().
class OnScreenControls : public Component {
 public:
  Ref<GameObject> joystick, arrowButtons, steeringWheel, tilt;
  void Start() override { Apply(); }
  void Update() override;
  void Apply();

 private:
  ControlScheme shown_ = ControlScheme::Joystick;
  bool applied_ = false;
  bool visible_ = true;  // the drawn controls are shown (a pointer is in use, or a phone)
};

// Whether the on-screen driving controls and the big touch buttons are shown: always on a phone (the settings'
// "platform"); on the desktop only once a pointer (finger or mouse click) was the device used last. With a
// keyboard or a pad in hand they give way to small prompts.
bool OnScreenControlsShown();

// The prompt of an action, written on its on-screen button ("SPACE" under BARK) so that a desktop player learns
// the controls from the screen: the bound keys on the keyboard, the bound button's glyph of the pad in hand on a
// pad, nothing on touch. It follows the bindings and the device every frame. On a phone it hides itself.
class KeyCaption : public Component {
 public:
  Action action = Action::Bark;
  void Awake() override;
  void OnEnable() override { Update(); }  // a button shown again shows the prompt of now at once
  void Update() override;
  // "SPACE", "F / L-CTRL", "ESC / P": the first two keys bound to `a`, as a player reads them.
  static std::string CaptionOf(Action a);
  // The face of `b` on a pad of `family`, by position: the bottom button reads "A" on an Xbox pad, "×" (or
  // "CROSS" without `symbols`) on a PlayStation pad and "B" on a Nintendo pad.
  static std::string PadGlyph(PadButton b, PadFamily family, bool symbols);
  // What the caption shows now: CaptionOf on the keyboard, the glyph of `a`'s pad button on a pad, "" on touch.
  static std::string PromptOf(Action a);
  // Whether the font draws the PlayStation shapes (DejaVuSans does); words otherwise.
  static bool SymbolsDrawn();

 private:
  struct Shown {
    InputDevice device;
    PadFamily family;
    unsigned bindings;
    bool operator==(const Shown&) const = default;
  };
  std::optional<Shown> shown_;  // what the text was made for
};

// Registers the content types "TouchJoystick", "AxisButton", "SteeringWheel", "TiltControl", "OnScreenControls",
// "KeyCaption" (`action`: an action name).
void RegisterInputContent();

}  // namespace k9
