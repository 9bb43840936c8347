// Private to src/ads: small builders for the UI objects the ad overlay and the ad test panel make in code
// (they are stand-in screens of the ad networks, not game layout, so they live with the code that drives them).
// Every returned pointer belongs to the engine like any GameObject's component; hold a Ref<> across frames.
#pragma once
#include <algorithm>
#include <string_view>

#include "platform/core/game_object.h"
#include "platform/ui/element.h"
#include "platform/ui/widgets.h"

namespace k9::ads_ui {

// A child element of `parent` anchored at `anchor` (0..1 of the parent) with its pivot there too, offset by
// `offset` canvas units.
inline UIElement* AddElement(std::string_view name, Transform& parent, Vec2 size, Vec2 anchor, Vec2 offset = {0, 0}) {
  GameObject* go = GameObject::Create(name, &parent);
  go->transform().SetLocalPosition(Vec3{offset.x, offset.y, 0});
  auto* e = go->AddComponent<UIElement>();
  e->size = size;
  e->anchorMin = e->anchorMax = anchor;
  e->pivot = anchor;
  return e;
}

// A child element that fills its parent.
inline UIElement* AddStretched(std::string_view name, Transform& parent) {
  UIElement* e = AddElement(name, parent, {0, 0}, {0.5f, 0.5f});
  e->anchorMin = {0, 0};
  e->anchorMax = {1, 1};
  return e;
}

inline Image* AddPanel(UIElement& e, Color color) {
  auto* img = e.gameObject()->AddComponent<Image>();
  img->color = color;
  return img;
}

// A label that takes no pointer input (so it never hides a button under it).
inline Text* AddLabel(UIElement& e, std::string_view text, int fontSize, Color color) {
  e.raycastTarget = false;
  auto* t = e.gameObject()->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  return t;
}

// A button with a plain background and a centred caption, bound to `handler` on `target`.
inline Button* AddButton(std::string_view name, Transform& parent, Vec2 size, Vec2 anchor, Vec2 offset,
                         std::string_view caption, std::string_view handler, GameObject* target,
                         Color background = {0.92f, 0.92f, 0.95f, 1}) {
  UIElement* e = AddElement(name, parent, size, anchor, offset);
  AddPanel(*e, background);
  auto* b = e->gameObject()->AddComponent<Button>();
  b->binding.handler = std::string(handler);
  b->binding.target = Ref<GameObject>(target);
  UIElement* label = AddStretched(std::string(name) + "Text", e->gameObject()->transform());
  // The caption shrinks to fit the button: a DejaVu Sans letter is about 0.6 of the font size wide.
  int fontSize = size.y >= 50 ? 26 : 18;
  int fitting = static_cast<int>((size.x - 12) / (0.6f * static_cast<float>(std::max<size_t>(1, caption.size()))));
  AddLabel(*label, caption, std::clamp(fitting, 10, fontSize), Color::Black());
  return b;
}

}  // namespace k9::ads_ui
