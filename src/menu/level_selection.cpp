#include "menu/level_selection.h"

#include <algorithm>
#include <string>

#include "game/game_manager.h"
#include "menu/menu_links.h"
#include "platform/core/game_object.h"
#include "platform/ui/events.h"
#include "platform/ui/widgets.h"

namespace k9 {
namespace {

// A locked card is drawn in the grey of a disabled button and its number carries the scene's dark ink; an
// unlocked card is dark blue, so its number turns to the light ink.
void LightenNumber(Button& card) {
  for (Transform* child : card.transform()->children())
    if (Text* number = child->gameObject()->GetComponent<Text>()) number->color = Color{0.957f, 0.945f, 0.918f, 1};
}

}  // namespace

void LevelSelection::Awake() {
  UI::RegisterHandler(this, "OnLevelButtonClick", [this](int level) { OnLevelButtonClick(level); });
}

void LevelSelection::OnDestroy() { UI::UnregisterHandlers(this); }

void LevelSelection::Prepare() {
  GameManager* gm = GameManager::Instance();
  if (CurrencyText) CurrencyText->text = std::to_string(gm ? gm->Currency : 0);
  CheckLevelsStatus();
  GetMaxLevelUnlockedIndex();
}

void LevelSelection::CheckLevelsStatus() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  size_t n = std::min(Levels.size(), gm->LevelsDataList.size());
  for (size_t i = 0; i < n; ++i) {
    if (!Levels[i] || gm->LevelsDataList[i].IsLocked) continue;
    Levels[i]->interactable = true;
    LightenNumber(*Levels[i]);
    if (Transform* lock = Levels[i]->transform()->Find("Lock")) lock->gameObject()->SetActive(false);
  }
}

// Only the newest unlocked mission's highlight is switched on; the others are not hidden first.
void LevelSelection::GetMaxLevelUnlockedIndex() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  size_t n = std::min(Levels.size(), gm->LevelsDataList.size());
  int newest = -1;
  for (size_t i = 0; i < n && !gm->LevelsDataList[i].IsLocked; ++i) newest = static_cast<int>(i);
  MaxLevelUnlockedIndex = newest;
  if (newest < 0) return;
  size_t m = static_cast<size_t>(newest);
  if (m < LevelButtonGlow.size() && LevelButtonGlow[m]) LevelButtonGlow[m]->SetActive(true);
  gm->SelectedLevel = &gm->LevelsDataList[m];
}

void LevelSelection::OnLevelButtonClick(int level) {
  GameManager* gm = GameManager::Instance();
  if (!gm || level < 1 || level > static_cast<int>(gm->LevelsDataList.size())) return;
  size_t i = static_cast<size_t>(level - 1);
  gm->SelectedLevel = &gm->LevelsDataList[i];
  for (GameObject* glow : LevelButtonGlow)
    if (glow) glow->SetActive(false);
  if (i < LevelButtonGlow.size() && LevelButtonGlow[i]) LevelButtonGlow[i]->SetActive(true);
  MenuLinks::ClickSound();
}

}  // namespace k9
