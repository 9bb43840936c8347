// MainView: start-up, the per-frame step, panel slides and pop-ups, the back key, side buttons, free cash and
// the hand-off to the mission scene. Dog selection, mission selection and the settings pop-up are in the
// main_view_*.cpp files beside this one.
#include "menu/main_view.h"

#include <string>

#include "ads/remote_values.h"
#include "audio/sound_manager.h"
#include "game/game_manager.h"
#include "game/open_link.h"
#include "game/pref_keys.h"
#include "menu/menu_links.h"
#include "menu/settings_view.h"
#include "platform/anim/animator.h"
#include "platform/character/character.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/trace/trace.h"
#include "platform/ui/events.h"
#include "platform/ui/notice.h"
#include "platform/ui/widgets.h"

namespace k9 {
namespace {

constexpr float kPanelOutY = -3000;   // a slid-out panel sits this far below its place, canvas units
constexpr float kPopUpScale = 1.01f;  // a little over full size, so the pop-up reads as "popped"
constexpr float kPopUpSeconds = 0.3f;
constexpr float kNoticeScale = 0.5f;  // notices pop to half size
constexpr float kNoticeSeconds = 0.5f;
constexpr float kNoticeShownSeconds = 2.0f;
constexpr float kPressAgainSeconds = 3.0f;  // the window in which a second back press quits, game seconds
constexpr float kDogSelectionDelay = 0.1f;
constexpr float kShowMainDelay = 0.5f;

void SetActive(GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

// Pop-ups open and close by scale, not activation, so they are traced by name: `popup` {name, op: "on", "off"}.
void TracePopUp(const GameObject* panel, const char* op) {
  if (panel) Trace::Emit("popup", TraceFields{{"name", panel->name}, {"op", op}});
}

}  // namespace

void MainView::Awake() {
  instance_.Claim(this, SingletonRule::TakeLast);
  tweener_ = GetComponent<MenuTweener>();
  if (!tweener_) tweener_ = gameObject()->AddComponent<MenuTweener>();
  RegisterHandlers();
}

void MainView::OnDestroy() { UI::UnregisterHandlers(this); }

// Every handler the scene's buttons and sliders are bound to, by the name the scene uses.
void MainView::RegisterHandlers() {
  auto reg = [this](const char* name, auto fn) { UI::RegisterHandler(this, name, fn); };
  reg("OnMainMenuPlayButtonClicked", [this](int) { OnMainMenuPlayButtonClicked(); });
  reg("SetMainMenu", [this](int) { SetMainMenu(); });
  reg("OnBackClicked", [this](int b) { OnBackClicked(b); });
  reg("OnExitClick", [this](int) { OnExitClick(); });
  reg("OnExitYesNoClick", [this](int i) { OnExitYesNoClick(i); });
  reg("OnRateUsButtonClicked", [this](int) { OnRateUsButtonClicked(); });
  reg("OnMoreFunButtonClicked", [this](int) { OnMoreFunButtonClicked(); });
  reg("OnPrivacyPolicyButtonClicked", [this](int) { OnPrivacyPolicyButtonClicked(); });
  reg("OnPrivacyLinkButton", [this](int) { OnPrivacyLinkButton(); });
  reg("OnAcceptClick", [this](int) { OnAcceptClick(); });
  reg("OnFreeCashClicked", [this](int) { OnFreeCashClicked(); });
  reg("OnWatchAdClicked", [this](int) { OnWatchAdClicked(); });
  reg("OnWatchAdNoClicked", [this](int) { OnWatchAdNoClicked(); });
  reg("OnLeftArrowButtonClicked", [this](int) { OnLeftArrowButtonClicked(); });
  reg("OnRightArrowButtonClicked", [this](int) { OnRightArrowButtonClicked(); });
  reg("OnBuyButtonYesClicked", [this](int) { OnBuyButtonYesClicked(); });
  reg("OnDogSelectionUnlockAllCloseClicked", [this](int) { OnDogSelectionUnlockAllCloseClicked(); });
  reg("OnDogSelectionPlayClicked", [this](int) { OnDogSelectionPlayClicked(); });
  reg("SetLevelsData", [this](int) { SetLevelsData(); });
  reg("OnLevelButtonClick", [this](int level) { OnLevelButtonClick(level); });
  reg("OnScrollRectClick", [this](int) { OnScrollRectClick(); });
  reg("OnLevelSelectionPlayClicked", [this](int) { OnLevelSelectionPlayClicked(); });
  reg("OnSettingsButtonClicked", [this](int) { OnSettingsButtonClicked(); });
  reg("OnBgMusicVolumeSliderClick", [this](int) { OnBgMusicVolumeSliderClick(); });
  reg("OnSoundVolumeSliderClick", [this](int) { OnSoundVolumeSliderClick(); });
  reg("OnLowGraphicsButtonClick", [this](int) { OnLowGraphicsButtonClick(); });
  reg("OnMediumGraphicsButtonClick", [this](int) { OnMediumGraphicsButtonClick(); });
  reg("OnHighGraphicsButtonClick", [this](int) { OnHighGraphicsButtonClick(); });
  reg("OnSaveSettingsButtonClick", [this](int) { OnSaveSettingsButtonClick(); });
  reg("OnMuteButtonClick", [this](int) { OnMuteButtonClick(); });
  reg("OnCaptionsButtonClick", [this](int) { OnCaptionsButtonClick(); });
  reg("OnControlsButtonClicked", [this](int) { OnControlsButtonClicked(); });
  reg("OnMissionListButtonClicked", [this](int) { OnMissionListButtonClicked(); });
  reg("OnMissionListCloseClicked", [this](int) { OnMissionListCloseClicked(); });
}

// Scene start, in the order the menu depends on: time scale first (a paused mission left it at 0), music,
// settings (applies the stored quality), carousel, cash, then the first screen.
void MainView::Start() {
  Time::timeScale = 1.0f;
  if (SoundManager* sm = SoundManager::Instance()) {
    sm->StartMainMenuLoop();
    sm->StopWavesLoop();
    sm->StopGamePlayLoop();
  }
  SetSettingsData();
  ApplyStoredControlScheme();  // the mission's on-screen controls follow the scheme chosen in SettingsView
  SetDogsDefaults();
  RefreshCashLabels();
  GameManager* gm = GameManager::Instance();
  if (gm && gm->IsNextLevelCicked) {
    gm->IsNextLevelCicked = false;
    ShowDog();
    CheckLevelsStatus();
    GetMaxLevelUnlockedIndex();
    Invoke("SetDogSelection", kDogSelectionDelay, [this] { SetDogSelection(); });
  } else {
    ShowDog();
    AdjustPanels(DogPanel, MainMenuPanel);
  }
  IsDogSelectionOn = true;
  if (gm && gm->IsGameFirstLoop) {
    SetActive(HandPng, true);
    gm->IsGameFirstLoop = false;
  }
  if (RemoteValues* rv = RemoteValues::Instance()) rv->LogGarageEvent();
}

// MainView is the scene's first object, so it updates before the stand-alone settings screen: while that screen
// is open the back key is left to it (it closes itself), and the stand-alone list is closed here.
void MainView::Update() {
  if (Input::BackPressed()) {
    if (ControlsPanel && ControlsPanel->activeInHierarchy()) {
      // SettingsView::Update handles this press.
    } else if (MissionListPanel && MissionListPanel->activeInHierarchy()) {
      OnMissionListCloseClicked();
    } else {
      BackKeyStep();
    }
  }
  if (GameManager* gm = GameManager::Instance(); gm && gm->IsVideoRewardEarned) {
    gm->IsVideoRewardEarned = false;
    RefreshCashLabels();
  }
  // The carousel dogs' walking animation follows their walkers.
  for (size_t i = 0; i < Dogs.size(); ++i) {
    if (!Dogs[i] || !Dogs[i]->activeInHierarchy()) continue;
    if (auto* anim = Dogs[i]->GetComponent<Animator>())
      if (WalkToTarget* w = WalkerOf(static_cast<int>(i))) anim->SetSpeed(w->speed());
  }
}

void MainView::RefreshCashLabels() {
  GameManager* gm = GameManager::Instance();
  std::string cash = std::to_string(gm ? gm->Currency : 0);
  for (Text* t : {CashTextMainMenu, CashTextLevelsPanel, CashTextBoatPanel})
    if (t) t->text = cash;
}

// --- Panels.

void MainView::OnMainMenuPlayButtonClicked() {
  ShowDog();
  AdjustPanels(DogPanel, MainMenuPanel);
  IsDogSelectionOn = true;
}

void MainView::SetMainMenu() { AdjustPanels(MainMenuPanel, DummyPanel); }
void MainView::SetDogSelection() { AdjustPanels(DogPanel, DummyPanel); }

void MainView::ShowDog() {
  if (DogAndCamera) DogAndCamera->SetBool("DogCamera", true);
}
void MainView::ShowMain() {
  if (DogAndCamera) DogAndCamera->SetBool("DogCamera", false);
}

// Panel slides are traced too: `panel` {in, out}, the names of the panels sliding in and out.
void MainView::AdjustPanels(GameObject* InPanel, GameObject* OutPanel) {
  tweener_->MoveY(InPanel, 0, EaseTime, EaseIn, true);
  tweener_->MoveY(OutPanel, kPanelOutY, EaseTime, EaseOut, true);
  Trace::Emit("panel", TraceFields{{"in", InPanel ? InPanel->name : ""}, {"out", OutPanel ? OutPanel->name : ""}});
}

void MainView::PopUpOnPanel(GameObject* InPanel) {
  tweener_->ScaleTo(InPanel, kPopUpScale, kPopUpSeconds, EaseIn);
  TracePopUp(InPanel, "on");
  if (InPanel) MenuLinks::PopSound();
}

void MainView::PopUpOffPanel(GameObject* InPanel) {
  tweener_->ScaleTo(InPanel, 0, kPopUpSeconds, EaseIn);
  TracePopUp(InPanel, "off");
}

void MainView::PopUpOnOffPanel(GameObject* InPanel) {
  tweener_->ScaleTo(InPanel, kNoticeScale, kNoticeSeconds, EaseIn);
  TracePopUp(InPanel, "on");
  if (InPanel) MenuLinks::PopSound();
  Invoke("HideNotification", kNoticeShownSeconds, [this] { HideNotification(); });
}

void MainView::HideNotification() {
  tweener_->ScaleTo(NoCashAvailableMsg, 0, kPopUpSeconds, EaseIn);
  tweener_->ScaleTo(NewVehicleUnlockedMsg, 0, kPopUpSeconds, EaseIn);
  TracePopUp(NoCashAvailableMsg, "off");
  TracePopUp(NewVehicleUnlockedMsg, "off");
}

// --- Back key. The click sound first, then the first row that applies; mission selection is tested before dog
// selection because IsDogSelectionOn stays true under the mission list.
void MainView::BackKeyStep() {
  MenuLinks::ClickSound();
  if (IsLevelSelectionOn) {
    if (IsSettingsOn) {
      CloseSettingsByBackKey();
    } else if (IsWatchAdOn) {
      PopUpOffPanel(WatchAdPopUp);
      IsWatchAdOn = false;
    } else {
      OnBackClicked(2);
      IsLevelSelectionOn = false;
    }
  } else if (IsDogSelectionOn) {
    if (IsSettingsOn) {
      CloseSettingsByBackKey();
    } else if (IsWatchAdOn) {
      PopUpOffPanel(WatchAdPopUp);
      IsWatchAdOn = false;
    } else if (IsUnlockAllOn) {
      PopUpOffPanel(NoCashAvailableMsg);
      IsUnlockAllOn = false;
    } else {
      OnBackClicked(0);  // the quit pop-up; the dog panel stays on screen but the menu is at top level now
      IsDogSelectionOn = false;
    }
  } else if (IsPrivacyOn) {
    SetActive(PrivacyPanel, false);
    IsPrivacyOn = false;
  } else if (IsSettingsOn) {
    CloseSettingsByBackKey();
  } else if (IsWatchAdOn) {
    PopUpOffPanel(WatchAdPopUp);
    IsWatchAdOn = false;
  } else if (IsQuitOn) {
    PopUpOffPanel(QuitPopUp);
    IsQuitOn = false;
  } else if (CanQuitGame) {
    Device::Quit();
  } else {
    CanQuitGame = true;
    StartRoutine("PressBackWait", PressBackWait());
  }
}

// Unsaved slider moves are dropped (the mixer goes back to the stored volumes); the quality shown on the label
// is neither applied nor stored.
void MainView::CloseSettingsByBackKey() {
  PopUpOffPanel(SettingsPanel);
  IsSettingsOn = false;
  if (SoundManager* sm = SoundManager::Instance()) sm->SetPreviuosValues();
}

Routine MainView::PressBackWait() {
  PopUpOnPanel(PressAgainMsg);
  co_await WaitSeconds{kPressAgainSeconds};
  PopUpOffPanel(PressAgainMsg);
  CanQuitGame = false;
}

void MainView::OnBackClicked(int b) {
  MenuLinks::ClickSound();
  switch (b) {
    case 0:
      PopUpOnPanel(QuitPopUp);
      IsQuitOn = true;
      break;
    case 1:
      AdjustPanels(MainMenuPanel, DogPanel);
      Invoke("ShowMain", kShowMainDelay, [this] { ShowMain(); });
      IsDogSelectionOn = false;
      break;
    case 2:
      AdjustPanels(DogPanel, LevelsPanel);
      IsLevelSelectionOn = false;
      IsDogSelectionOn = true;
      break;
    default:
      break;
  }
}

// --- Quit pop-up. The exit button itself makes no click; yes and no do.
void MainView::OnExitClick() {
  PopUpOnPanel(QuitPopUp);
  IsQuitOn = true;
}

void MainView::OnExitYesNoClick(int i) {
  MenuLinks::ClickSound();
  if (i == 1) {
    Device::Quit();
  } else if (i == 0) {
    PopUpOffPanel(QuitPopUp);
    IsQuitOn = false;
  }
}

// --- Side buttons.
void MainView::OnRateUsButtonClicked() {
  MenuLinks::ClickSound();
  SetActive(RateusPanel, true);
}

void MainView::OnMoreFunButtonClicked() {
  MenuLinks::ClickSound();
  if (DeveloperPageUrl.empty())
    LogWarning("MainView: no developer page address in the settings (\"developerPage\")");
  else
    OpenLink(DeveloperPageUrl);
}

void MainView::OnPrivacyPolicyButtonClicked() {
  MenuLinks::ClickSound();
  IsPrivacyOn = true;
  SetActive(PrivacyPanel, true);
}

void MainView::OnPrivacyLinkButton() {
  MenuLinks::ClickSound();
  if (PrivacyPolicyUrl.empty())
    LogWarning("MainView: no privacy-policy address in the settings (\"privacyPolicy\")");
  else
    OpenLink(PrivacyPolicyUrl);
}

void MainView::OnAcceptClick() {
  MenuLinks::ClickSound();
  Prefs::SetInt(PrefKeys::Privacy, 1);
  SetActive(PrivacyPanel, false);
  IsPrivacyOn = false;
}

// --- Free cash by rewarded video.
void MainView::OnFreeCashClicked() {
  MenuLinks::ClickSound();
  PopUpOnPanel(WatchAdPopUp);
  IsWatchAdOn = true;
}

void MainView::OnWatchAdNoClicked() {
  MenuLinks::ClickSound();
  PopUpOffPanel(WatchAdPopUp);
  IsWatchAdOn = false;
}

void MainView::OnWatchAdClicked() {
  MenuLinks::ClickSound();
  IsWatchAdOn = false;
  PopUpOffPanel(WatchAdPopUp);
  WatchVideo();
}

// Without reachability no video can come: the player is told so. "R" = "Single" tells the reward granter which
// reward to pay when the video finishes.
void MainView::WatchVideo() {
  if (!Device::IsNetworkReachable()) {
    Notice::Show("No video available");
    return;
  }
  if (RemoteValues* rv = RemoteValues::Instance()) rv->FreeCash();
  Prefs::SetString(PrefKeys::RewardKind, "Single");
}

void MainView::LoadLevel() { MenuLinks::LoadMissionScene(); }

// --- The stand-alone screens.
void MainView::OnControlsButtonClicked() {
  MenuLinks::ClickSound();
  if (GameManager* gm = GameManager::Instance()) gm->IsSettingsOn = true;
  SetActive(ControlsPanel, true);
}

void MainView::OnMissionListButtonClicked() {
  MenuLinks::ClickSound();
  SetActive(MissionListPanel, true);
}

void MainView::OnMissionListCloseClicked() {
  MenuLinks::ClickSound();
  SetActive(MissionListPanel, false);
}

}  // namespace k9
