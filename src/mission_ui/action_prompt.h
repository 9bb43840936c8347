// ActionPrompt: one action button of the mission HUD that turns into a small prompt while the player holds a
// keyboard or a pad (platform/input's OnScreenControlsShown() is false): the button shrinks to a pill at
// `compactPosition`, its caption (the child with the KeyCaption) sits on the left and its label on the right,
// smaller: "SPACE  BARK". A touch or a mouse click brings the big button back. The button stays active and
// clickable in both forms, so the keys and pad buttons, which press through the pointer path, keep working.
//
// Each form is applied only when the form changes; the big form is what the scene data says.
#pragma once
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace k9 {

class Text;
class UIElement;

class ActionPrompt : public Component {
 public:
  Vec2 compactSize{170, 44};
  Vec3 compactPosition{0, 0, 0};
  bool compact() const { return compact_; }

  void OnEnable() override { Refresh(); }
  void Update() override { Refresh(); }

 private:
  struct Form {
    Vec2 size{0, 0};
    Vec3 position{0, 0, 0};
    int fontSize = 0;
  };
  void Refresh();
  void Find();
  void Apply(bool compact);
  bool found_ = false;
  bool applied_ = false;
  bool compact_ = false;
  UIElement* element_ = nullptr;
  Text* label_ = nullptr;
  Text* caption_ = nullptr;
  Form button_, labelForm_, captionForm_;  // the big form, as loaded
};

// Registers the content type "ActionPrompt" (`compactSize` [w, h], `compactPosition` [x, y]).
void RegisterActionPromptContent();

}  // namespace k9
