// Notice: a short message on top of the screen that goes by itself ("No video available", "No web browser could
// be opened ..."). One per scene, in the scene's canvas: an object with a UIElement, an Image (its panel) and a
// Text child. Show() activates it with the text for a few real seconds (so it also goes while the game is
// paused); a later Show() replaces the text and starts the time again. Trace: `notice` {text} on every Show().
#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace k9 {

class Text;

class Notice : public Component {
 public:
  float seconds = 3.0f;  // real seconds a message stays up
  Ref<Text> label;       // the message's label; none: the first Text under the object

  // The notice of the current scene (the last created and alive); nullptr when none.
  static Notice* Instance();
  // Shows `text` on the current scene's notice, or, with none, only logs and traces it.
  static void Show(const std::string& text);

  void Awake() override;
  void Update() override;

 private:
  void Display(const std::string& text);
  double hideAt_ = -1;
};

}  // namespace k9
