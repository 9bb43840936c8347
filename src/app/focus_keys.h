// The keyboard and gamepad drive the interface's focus (platform/ui/focus.h): the arrow keys, the d-pad and the
// left stick move it (a held direction repeats after a delay), Tab and Shift+Tab step through it, Return, Space
// and the pad's A press the focused button through the pointer path, left and right move a focused slider, move
// along a row of buttons, or where the row ends click the carousel's arrow buttons. The back key stays with the screens
// (MainView, PlayUI). Any key or pad input shows the focus ring again after the pointer hid it.
#pragma once

namespace k9 {

class Engine;

class FocusKeys {
 public:
  explicit FocusKeys(Engine& engine);
  ~FocusKeys();
  FocusKeys(const FocusKeys&) = delete;
  FocusKeys& operator=(const FocusKeys&) = delete;

  // The first move of a held direction is at once; it repeats after kRepeatDelay, then every kRepeatInterval
  // (real seconds, so it works in a paused mission).
  static constexpr float kRepeatDelay = 0.4f;
  static constexpr float kRepeatInterval = 0.15f;
  // The stick counts as pushed past this deflection.
  static constexpr float kStickThreshold = 0.5f;

 private:
  void Frame(float realDt);

  Engine& engine_;
  int hook_ = 0;
  int held_ = -1;  // the direction held last frame (a FocusDir), -1 none
  float repeatIn_ = 0;
};

}  // namespace k9
