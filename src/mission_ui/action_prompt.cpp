/*
 * Switches a HUD button between its loaded layout and a compact pill by rewriting sizes, local
 * positions and font sizes in place. The check runs on enable and every frame, but writes only
 * when the on-screen-controls state differs from the one last applied. The first pass records the
 * loaded layout before overwriting it, and the big form is later restored from that record.
 */
#include "mission_ui/action_prompt.h"

#include <algorithm>

#include "platform/core/content.h"
#include "platform/core/game_object.h"
#include "platform/input/controls.h"
#include "platform/ui/element.h"
#include "platform/ui/widgets.h"

namespace k9 {

// The label is the child Text without a KeyCaption, the caption the one with it.
void ActionPrompt::Find() {
  found_ = true;
  element_ = GetComponent<UIElement>();
  for (Transform* child : transform()->children()) {
    GameObject* go = child->gameObject();
    Text* t = go->GetComponent<Text>();
    if (!t) continue;
    // The first match of each sort wins; further Text children keep their scene layout.
    if (go->GetComponent<KeyCaption>())
      caption_ = caption_ ? caption_ : t;
    else
      label_ = label_ ? label_ : t;
  }
  auto form = [](Component* c, int fontSize) {
    Form f;
    if (!c) return f;
    if (const UIElement* e = c->GetComponent<UIElement>()) f.size = e->size;
    f.position = c->transform()->localPosition();
    f.fontSize = fontSize;
    return f;
  };
  button_ = form(element_, 0);
  labelForm_ = form(label_, label_ ? label_->fontSize : 0);
  captionForm_ = form(caption_, caption_ ? caption_->fontSize : 0);
}

void ActionPrompt::Refresh() {
  const bool compact = !OnScreenControlsShown();
  // compact_ starts out false, so without applied_ a first pass in the big form would be skipped.
  if (applied_ && compact == compact_) return;
  if (!found_) Find();
  Apply(compact);
}

void ActionPrompt::Apply(bool compact) {
  applied_ = true;
  compact_ = compact;
  auto place = [](Component* c, const Form& f) {
    if (!c) return;
    if (UIElement* e = c->GetComponent<UIElement>()) e->size = f.size;
    c->transform()->SetLocalPosition(f.position);
  };
  if (!compact) {
    place(element_, button_);
    place(label_, labelForm_);
    place(caption_, captionForm_);
    if (label_) label_->fontSize = labelForm_.fontSize;
    if (caption_) caption_->fontSize = captionForm_.fontSize;
    return;
  }
  // The pill: the key on the left 45 per cent, the action's name on the rest.
  const float w = compactSize.x, h = compactSize.y;
  // place() ignores the font size, so the zeros here are never applied.
  place(element_, {compactSize, compactPosition, 0});
  // At 170 wide the caption spans -85 to -8.5 and the label -8.5 to 85, so they meet without
  // overlapping.
  place(caption_, {Vec2{w * 0.45f, h}, Vec3{-w * 0.275f, 0, 0}, 0});
  place(label_, {Vec2{w * 0.55f, h}, Vec3{w * 0.225f, 0, 0}, 0});
  // Height 44 gives 18 here and 17 for the label; a height of 20 would give 8, so 12 is used.
  if (caption_) caption_->fontSize = std::max(12, static_cast<int>(h * 0.42f));
  if (label_) label_->fontSize = std::max(12, static_cast<int>(h * 0.4f));
}

void RegisterActionPromptContent() {
  Content::RegisterComponent("ActionPrompt", [](GameObject& go, const nlohmann::json& f, ContentContext&) {
    auto* p = go.AddComponent<ActionPrompt>();
    // A missing or wrongly sized array keeps the default.
    if (f.contains("compactSize") && f["compactSize"].is_array() && f["compactSize"].size() == 2)
      p->compactSize = Vec2{f["compactSize"][0].get<float>(), f["compactSize"][1].get<float>()};
    if (f.contains("compactPosition") && f["compactPosition"].is_array() && f["compactPosition"].size() >= 2)
      p->compactPosition = Vec3{f["compactPosition"][0].get<float>(), f["compactPosition"][1].get<float>(), 0};
  });
}

}  // namespace k9
