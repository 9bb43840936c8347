// The settings screens' volume sliders as a player's pointer reaches them: a tap at a point along a slider, and
// the slider's own "NN %" label (the child Text "Percent").
#pragma once
#include <optional>
#include <string>

#include "platform/core/game_object.h"
#include "platform/ui/element.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

namespace k9::test {

// Taps `slider` at `fraction` (0 left end .. 1 right end) of its length; the tap's error, or nullopt.
inline std::optional<std::string> TapSliderAt(Slider* slider, float fraction) {
  if (!slider) return std::string("no slider");
  const Rect r = slider->GetComponent<UIElement>()->CanvasRect();
  return UI::Tap({r.x + r.width * fraction, r.y + r.height * 0.5f});
}

// What the slider's percentage label says ("" when it has none).
inline std::string PercentLabelOf(Slider* slider) {
  Transform* t = slider ? slider->gameObject()->transform().Find("Percent") : nullptr;
  Text* label = t ? t->gameObject()->GetComponent<Text>() : nullptr;
  return label ? label->text.str() : std::string();
}

}  // namespace k9::test
