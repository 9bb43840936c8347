#include "app/focus_keys.h"

#include <cmath>
#include <optional>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/ui/focus.h"

namespace k9 {

namespace {

// The direction held now: arrow keys, then the d-pad, then the stick (its larger axis).
std::optional<FocusDir> HeldDirection() {
  if (Input::GetKey(Key::Up) || Input::GetPadButton(PadButton::DpUp)) return FocusDir::Up;
  if (Input::GetKey(Key::Down) || Input::GetPadButton(PadButton::DpDown)) return FocusDir::Down;
  if (Input::GetKey(Key::Left) || Input::GetPadButton(PadButton::DpLeft)) return FocusDir::Left;
  if (Input::GetKey(Key::Right) || Input::GetPadButton(PadButton::DpRight)) return FocusDir::Right;
  const float x = Input::GetPadAxis(PadAxis::LeftX), y = Input::GetPadAxis(PadAxis::LeftY);
  if (std::max(std::abs(x), std::abs(y)) < FocusKeys::kStickThreshold) return std::nullopt;
  if (std::abs(x) >= std::abs(y)) return x > 0 ? FocusDir::Right : FocusDir::Left;
  return y > 0 ? FocusDir::Up : FocusDir::Down;
}

bool AnyKeyOrButtonDown() {
  for (int k = static_cast<int>(Key::Back); k < static_cast<int>(Key::Count); ++k)
    if (Input::GetKeyDown(static_cast<Key>(k))) return true;
  for (int b = 0; b < static_cast<int>(PadButton::Count); ++b)
    if (Input::GetPadButtonDown(static_cast<PadButton>(b))) return true;
  return false;
}

void Step(FocusDir dir) {
  // Left and right move a focused slider, then along a row of buttons (the garage's top bar); where the row ends
  // they turn the carousel as its arrow buttons do. Everything else moves the focus.
  const bool sideways = dir == FocusDir::Left || dir == FocusDir::Right;
  if (sideways && UI::AdjustFocusedSlider(dir == FocusDir::Left ? -1 : 1)) return;
  if (sideways && UI::MoveFocusAlongRow(dir)) return;
  if (UI::PressArrowButton(dir)) return;
  UI::MoveFocus(dir);
}

}  // namespace

FocusKeys::FocusKeys(Engine& engine) : engine_(engine) {
  // After the input system (order 0) and the UI's own refresh of the focus (order 10).
  hook_ = engine_.AddHook(
      Stage::Input, [this](float realDt) { Frame(realDt); }, 30);
}

FocusKeys::~FocusKeys() { engine_.RemoveHook(hook_); }

void FocusKeys::Frame(float realDt) {
  const std::optional<FocusDir> dir = HeldDirection();
  const bool fresh = dir && static_cast<int>(*dir) != held_;
  held_ = dir ? static_cast<int>(*dir) : -1;
  if (AnyKeyOrButtonDown() || fresh) UI::ShowFocusRing();
  if (fresh) {
    Step(*dir);
    repeatIn_ = kRepeatDelay;
  } else if (dir) {
    repeatIn_ -= realDt;
    if (repeatIn_ <= 0) {
      Step(*dir);
      repeatIn_ += kRepeatInterval;
    }
  }
  if (Input::GetKeyDown(Key::Tab)) UI::StepFocus(Input::GetKey(Key::LShift) || Input::GetKey(Key::RShift));
  if (Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Space) || Input::GetPadButtonDown(PadButton::A))
    UI::PressFocused();
}

}  // namespace k9
