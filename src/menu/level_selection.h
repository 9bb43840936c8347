// LevelSelection: the stand-alone mission list. The same unlock rules as the main menu's list on its own
// buttons and highlights, without labels, description, shake or hint hand, and with no play button or back key
// of its own. It prepares itself when created (Awake): the cash label, the buttons of unlocked missions, the
// newest unlocked mission highlighted and selected.
//
// Lifetime: lives with the scene that holds it; fields are scene data (Levels and LevelButtonGlow one entry per
// mission, in order). Main thread only.
#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace k9 {

class GameObject;
class Text;
class Button;

class LevelSelection : public Component {
 public:
  Ref<Text> CurrencyText;
  std::vector<Ref<Button>> Levels;
  std::vector<Ref<GameObject>> LevelButtonGlow;

  // Prepares the list; the content loader calls it once the fields are set (the component's creation).
  void Prepare();
  void CheckLevelsStatus();
  void GetMaxLevelUnlockedIndex();
  void OnLevelButtonClick(int level);
  int maxLevelUnlockedIndex() const { return MaxLevelUnlockedIndex; }

  void Awake() override;
  void OnDestroy() override;

 private:
  int MaxLevelUnlockedIndex = 0;
};

// Registers the content type "LevelSelection".
void RegisterLevelSelectionContent();

}  // namespace k9
