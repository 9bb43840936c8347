// RateUs: the rating prompt. The mission-complete flow opens it 1 s after the result panel (PlayUI::NewRate)
// until the player has submitted a rating ("RateUs" = 1); the main menu may show it as its rate-us dialog.
// It opens showing every star filled with the submit button; a rating below four stars swaps submit for thanks.
// Submit opens the game's own store page and stores "RateUs" = 1 (made durable by the next save of the store).
// Fields are scene data; instance() is the prompt created last and still alive.
#pragma once
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/singleton.h"

namespace k9 {

class Button;

class RateUs : public Component {
 public:
  std::string star = "star_empty";         // sprite of an empty star
  std::string FilledStar = "star_filled";  // sprite of a filled star
  std::vector<Ref<Button>> Stars;          // the star buttons, first star at 0; each carries an Image
  Ref<GameObject> ThanksButton;            // shown after a rating below four
  Ref<GameObject> SubmitButton;            // shown after a rating of four or more
  Ref<GameObject> MainPanel;               // the prompt itself

  static RateUs* instance() { return instance_.get(); }

  // Opens the prompt (every star filled, submit shown) unless "RateUs" (default 0) is not 0.
  void OpenRateUs();
  // Fills the first `value` stars; below 4 shows thanks, else submit.
  void Rate(int value);
  void Submit();
  void Thanks();
  void Close();

  void Awake() override;
  void OnDestroy() override;

 private:
  void SetStarSprites(int filled);
  static inline SingletonSlot<RateUs> instance_;
};

}  // namespace k9
