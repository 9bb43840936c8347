// MainView, dog selection: the carousel of the four dogs walking between Left, Middle and Right, the stat bars,
// the owned label or price, the purchase with its notices, and the way on to the mission list.
#include <string>

#include "ads/remote_values.h"
#include "game/game_manager.h"
#include "game/pref_keys.h"
#include "menu/main_view.h"
#include "menu/menu_links.h"
#include "platform/character/character.h"
#include "platform/core/game_object.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/widgets.h"

namespace k9 {
namespace {

constexpr float kDisableDogDelay = 2.5f;  // game seconds a dog walking off stays active; the arrows are dead meanwhile

void SetActive(GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

int DogCount() {
  GameManager* gm = GameManager::Instance();
  return gm ? static_cast<int>(gm->DogsDataList.size()) : 0;
}

DogItem* DogAt(int index) {
  GameManager* gm = GameManager::Instance();
  if (!gm || index < 0 || index >= static_cast<int>(gm->DogsDataList.size())) return nullptr;
  return &gm->DogsDataList[static_cast<size_t>(index)];
}

}  // namespace

WalkToTarget* MainView::WalkerOf(int index) const {
  if (index < 0 || index >= static_cast<int>(Dogs.size()) || !Dogs[static_cast<size_t>(index)]) return nullptr;
  return Dogs[static_cast<size_t>(index)]->GetComponent<WalkToTarget>();
}

void MainView::SetArrowsClickable(bool on) {
  if (NextDogButtonClick) NextDogButtonClick->SetClickHandling(on);
  if (PreviousDogButtonClick) PreviousDogButtonClick->SetClickHandling(on);
}

// The carousel always opens on the first dog, whichever was bought or played last.
void MainView::SetDogsDefaults() {
  SelectedIndex = 0;
  SetDogProperties();
  if (!Dogs.empty()) SetActive(Dogs[0], true);
}

void MainView::SetDogProperties() {
  DogItem* dog = DogAt(SelectedIndex);
  if (!dog) return;
  if (GameManager* gm = GameManager::Instance()) gm->SelectedDog = dog;
  if (SpeedFillBar) SpeedFillBar->fillAmount = dog->SpeedPower;
  if (AttackFillBar) AttackFillBar->fillAmount = dog->AttackPower;
  if (StaminaFillBar) StaminaFillBar->fillAmount = dog->StaminaPower;
  if (dog->IsLocked) {
    SetActive(OwnedText, false);
    SetActive(PriceObject, true);
    if (VehiclePriceText) VehiclePriceText->text = std::to_string(dog->Price);
    SetActive(DogPlayButton, false);
  } else {
    SetActive(OwnedText, true);
    SetActive(PriceObject, false);
    SetActive(DogPlayButton, true);
  }
}

void MainView::OnRightArrowButtonClicked() {
  HideDogToLeftSide();
  UpdateSelectedIndex(+1);
  if (GameManager* gm = GameManager::Instance(); gm && DogAt(SelectedIndex)) gm->SelectedDog = DogAt(SelectedIndex);
  SetDogProperties();
  MenuLinks::ClickSound();
}

void MainView::OnLeftArrowButtonClicked() {
  HideDogToRightSide();
  UpdateSelectedIndex(-1);
  if (GameManager* gm = GameManager::Instance(); gm && DogAt(SelectedIndex)) gm->SelectedDog = DogAt(SelectedIndex);
  SetDogProperties();
  MenuLinks::ClickSound();
}

void MainView::HideDogToLeftSide() {
  if (WalkToTarget* w = WalkerOf(SelectedIndex)) w->SetTarget(Left);
  DisableDogIndex = SelectedIndex;
  Invoke("DisableDog", kDisableDogDelay, [this] { DisableDog(); });
}

void MainView::HideDogToRightSide() {
  if (WalkToTarget* w = WalkerOf(SelectedIndex)) w->SetTarget(Right);
  DisableDogIndex = SelectedIndex;
  Invoke("DisableDog", kDisableDogDelay, [this] { DisableDog(); });
}

void MainView::UpdateSelectedIndex(int value) {
  SelectedIndex += value;
  int count = DogCount();
  if (SelectedIndex >= count)
    SelectedIndex = 0;
  else if (SelectedIndex < 0)
    SelectedIndex = count - 1;
  if (SelectedIndex >= 0 && SelectedIndex < static_cast<int>(Dogs.size())) {
    SetActive(Dogs[static_cast<size_t>(SelectedIndex)], true);
    if (WalkToTarget* w = WalkerOf(SelectedIndex)) w->SetTarget(Middle);
  }
  SetArrowsClickable(false);
}

void MainView::DisableDog() {
  if (DisableDogIndex >= 0 && DisableDogIndex < static_cast<int>(Dogs.size()))
    SetActive(Dogs[static_cast<size_t>(DisableDogIndex)], false);
  SetArrowsClickable(true);
}

// A purchase needs cash of at least the price (equal is enough), so the cash never goes negative here. The
// ownership is stored and flushed before the cash changes, so a crash in between never takes cash for nothing.
void MainView::OnBuyButtonYesClicked() {
  MenuLinks::ClickSound();
  GameManager* gm = GameManager::Instance();
  DogItem* dog = gm ? gm->SelectedDog : nullptr;
  if (!dog || !dog->IsLocked) return;
  if (gm->Currency < dog->Price) {
    PopUpOnPanel(NoCashAvailableMsg);
    IsUnlockAllOn = true;
    return;
  }
  Prefs::SetInt(PrefKeys::IsLocked(dog->Name), 0);
  gm->UpdateVehicleIndex(SelectedIndex);
  Prefs::Save();
  dog->IsLocked = false;
  gm->UpdateCurrencyStatus(-dog->Price);
  RefreshCashLabels();
  SetActive(PriceObject, false);
  SetActive(DogPlayButton, true);
  PopUpOnOffPanel(NewVehicleUnlockedMsg);
}

void MainView::OnDogSelectionUnlockAllCloseClicked() {
  MenuLinks::ClickSound();
  PopUpOffPanel(NoCashAvailableMsg);
  IsUnlockAllOn = false;
}

// IsDogSelectionOn stays true under the mission list; the back key tests the mission list first.
void MainView::OnDogSelectionPlayClicked() {
  if (RemoteValues* rv = RemoteValues::Instance()) rv->mainMenuAds();
  MenuLinks::ClickSound();
  AdjustPanels(LevelsPanel, DogPanel);
  IsLevelSelectionOn = true;
  CheckLevelsStatus();
  GetMaxLevelUnlockedIndex();
}

}  // namespace k9
