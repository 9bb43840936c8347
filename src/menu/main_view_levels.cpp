// MainView, mission selection: the fifteen mission buttons in the scrolling list with their "Completed", "New"
// and "Locked" labels, the highlight and description of the selected mission, the endless shake of the newest
// one, the hint hand, and play.
#include <algorithm>

#include "game/game_manager.h"
#include "menu/main_view.h"
#include "menu/menu_links.h"
#include "platform/core/game_object.h"
#include "platform/ui/widgets.h"

namespace k9 {
namespace {

constexpr float kLoadLevelDelay = 0.8f;  // game seconds between play and the start of the load
// The newest mission's shake: 1-s cycles of strength 0.1, vibrato 10, randomness 45 degrees, without end.
constexpr float kShakeCycle = 1.0f, kShakeStrength = 0.1f, kShakeRandomness = 45.0f;
constexpr int kShakeVibrato = 10;

void SetActive(GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

// The mission buttons that have a catalogue mission behind them.
int ButtonCount(const std::vector<Ref<Button>>& levels) {
  GameManager* gm = GameManager::Instance();
  if (!gm) return 0;
  return static_cast<int>(std::min(levels.size(), gm->LevelsDataList.size()));
}

// A locked card is drawn in the grey of a disabled button and its number carries the scene's dark ink; an
// unlocked card is dark blue, so its number turns to the light ink.
void LightenNumber(Button& card) {
  for (Transform* child : card.transform()->children())
    if (Text* number = child->gameObject()->GetComponent<Text>()) number->color = Color{0.957f, 0.945f, 0.918f, 1};
}

bool Unlocked(int i) {
  GameManager* gm = GameManager::Instance();
  return gm && !gm->LevelsDataList[static_cast<size_t>(i)].IsLocked;
}

void SetLabel(Text* label, const char* text, Color color, const std::string& sprite) {
  if (!label) return;
  label->text = text;
  label->color = color;
  if (Transform* parent = label->transform()->parent())
    if (auto* img = parent->gameObject()->GetComponent<Image>()) img->sprite = sprite;
}

}  // namespace

// Buttons of locked missions are left as the scene made them (not interactable, padlock shown).
void MainView::CheckLevelsStatus() {
  int n = ButtonCount(Levels);
  for (int i = 0; i < n; ++i) {
    Button* b = Levels[static_cast<size_t>(i)];
    if (!b || !Unlocked(i)) continue;
    b->interactable = true;
    LightenNumber(*b);
    if (Transform* lock = b->transform()->Find("Lock")) lock->gameObject()->SetActive(false);
  }
}

void MainView::GetMaxLevelUnlockedIndex() {
  int n = ButtonCount(Levels);
  int newest = -1;
  for (int i = 0; i < n && Unlocked(i); ++i) newest = i;
  MaxLevelUnlockedIndex = newest;
  if (newest < 0) return;  // mission 1 is never locked; a broken catalogue shows the scene as it was made
  size_t m = static_cast<size_t>(newest);

  for (GameObject* glow : LevelButtonGlow) SetActive(glow, false);
  if (m < LevelButtonGlow.size()) SetActive(LevelButtonGlow[m], true);

  for (Text* label : LevelText) SetLabel(label, "Locked", Color::White(), locksprite);
  for (size_t i = 0; i < m && i < LevelText.size(); ++i) SetLabel(LevelText[i], "Completed", Color::Black(), newsprite);
  if (m < LevelText.size()) SetLabel(LevelText[m], "New", Color::Black(), newsprite);

  GameManager* gm = GameManager::Instance();
  gm->SelectedLevel = &gm->LevelsDataList[m];
  if (LevelsDescriptionText) LevelsDescriptionText->text = gm->SelectedLevel->Description;

  // Preparing the list again (leaving the list and opening it once more) replaces the running shake rather
  // than adding a second one: stacked shakes would each read the other's mid-shake scale as their rest scale
  // and the button would drift. The tweener puts the rest scale back before the new shake starts.
  if (Levels[m]) {
    tweener_->ShakeScaleForever(Levels[m]->gameObject(), kShakeCycle, kShakeStrength, kShakeVibrato, kShakeRandomness);
  }
}

void MainView::SetLevelsData() {
  CheckLevelsStatus();
  GetMaxLevelUnlockedIndex();
}

// Locked missions never get here: their buttons stay non-interactable.
void MainView::OnLevelButtonClick(int level) {
  GameManager* gm = GameManager::Instance();
  if (!gm || level < 1 || level > static_cast<int>(gm->LevelsDataList.size())) return;
  size_t i = static_cast<size_t>(level - 1);
  gm->SelectedLevel = &gm->LevelsDataList[i];
  for (GameObject* glow : LevelButtonGlow) SetActive(glow, false);
  SetActive(HandPng, false);
  if (i < LevelButtonGlow.size()) SetActive(LevelButtonGlow[i], true);
  if (LevelsDescriptionText) LevelsDescriptionText->text = gm->SelectedLevel->Description;
  MenuLinks::ClickSound();
}

void MainView::OnScrollRectClick() { SetActive(HandPng, false); }

void MainView::OnLevelSelectionPlayClicked() {
  MenuLinks::ClickSound();
  SetActive(LoadingPanel, true);
  Invoke("LoadLevel", kLoadLevelDelay, [this] { LoadLevel(); });
}

}  // namespace k9
