// MainView: the one controller of the main-menu scene "MainMenu". It owns every panel and pop-up of the scene:
// the main-menu, dog-selection and mission-selection panels that slide in and out, the pop-ups (settings,
// watch-a-video, not-enough-cash, new-dog-unlocked, quit, press-again) that grow from scale 0, the privacy,
// rate-us and loading panels; the back-key state machine with its two-step quit; the dog carousel and purchase;
// the mission list; the settings pop-up. It reads and writes GameManager, plays sounds through SoundManager,
// reports to and asks ads of RemoteValues and starts a mission through the loading screen.
//
// Lifetime: lives and dies with the menu scene; the last one created is Instance(). Every object reference is
// scene data set by the content loader (plain pointers: the objects live as long as the scene). All flags start
// false when the scene starts; only GameManager state survives a scene load. Main thread only.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "menu/menu_tween.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/singleton.h"
#include "settings/settings_controls.h"

namespace k9 {

class GameObject;
class Transform;
class Text;
class Image;
class Button;
class Slider;
class Animator;
class WalkToTarget;

class MainView : public Component {
 public:
  static MainView* Instance() { return instance_.get(); }

  // --- Panels and pop-ups (scene data).
  Ref<GameObject> DummyPanel;
  Ref<GameObject> MainMenuPanel;
  Ref<GameObject> DogPanel;
  Ref<GameObject> LevelsPanel;
  Ref<GameObject> SettingsPanel;
  Ref<GameObject> PrivacyPanel;
  Ref<GameObject> LoadingPanel;
  Ref<GameObject> RateusPanel;
  Ref<GameObject> WatchAdPopUp;
  Ref<GameObject> QuitPopUp;
  Ref<GameObject> PressAgainMsg;
  Ref<GameObject> NoCashAvailableMsg;
  Ref<GameObject> NewVehicleUnlockedMsg;
  Ref<Animator> DogAndCamera;  // its flag "DogCamera" swings the camera to the dog
  Ref<GameObject> HandPng;
  Ref<Text> CashTextMainMenu;
  Ref<Text> CashTextBoatPanel;
  Ref<Text> CashTextLevelsPanel;
  EaseType EaseIn = EaseType::OutBack;
  EaseType EaseOut = EaseType::InQuad;
  float EaseTime = 0.4f;  // seconds of a panel slide

  // --- Screen state; all false when the scene starts.
  bool IsDogSelectionOn = false;
  bool IsLevelSelectionOn = false;
  bool IsSettingsOn = false;
  bool IsWatchAdOn = false;
  bool IsUnlockAllOn = false;
  bool IsQuitOn = false;
  bool IsPrivacyOn = false;
  bool CanQuitGame = false;

  // --- Dog selection (scene data).
  std::vector<Ref<GameObject>> Dogs;  // one model per catalogue dog, each with a walk-to-target controller
  Ref<Transform> Middle;
  Ref<Transform> Left;
  Ref<Transform> Right;
  Ref<Button> NextDogButtonClick;
  Ref<Button> PreviousDogButtonClick;
  Ref<Image> SpeedFillBar;
  Ref<Image> AttackFillBar;
  Ref<Image> StaminaFillBar;
  Ref<GameObject> OwnedText;
  Ref<GameObject> PriceObject;
  Ref<Text> VehiclePriceText;
  Ref<GameObject> DogPlayButton;

  // --- Mission selection (scene data).
  std::vector<Ref<Button>> Levels;               // one per mission, each with a direct child "Lock"
  std::vector<Ref<GameObject>> LevelButtonGlow;  // one highlight per mission
  std::vector<Ref<Text>> LevelText;              // one state label per mission, inside an element with an image
  std::string newsprite = "panel";               // the renderer's raised panel
  std::string locksprite;                        // empty: a plain rectangle in the label's colour
  Ref<Text> LevelsDescriptionText;

  // --- Settings pop-up (scene data).
  Ref<Slider> BgMusicVolume;
  Ref<Slider> SoundVolume;
  Ref<Slider> MasterVolume;
  Ref<Text> MuteText;      // the mute switch's label
  Ref<Text> CaptionsText;  // the captions switch's label
  Ref<Text> GraphicsText;
  Ref<Text> GraphicsDetailText;  // what the pending quality changes
  Ref<GameObject> lowHover;
  Ref<GameObject> mediumHover;
  Ref<GameObject> highHover;

  // The stand-alone screens shown from the main-menu panel (scene data): the SettingsView screen's panel and the
  // LevelSelection list's panel. Not part of the menu's own screen state.
  Ref<GameObject> ControlsPanel;
  Ref<GameObject> MissionListPanel;

  // Outside addresses (from the settings file; see README.md).
  std::string DeveloperPageUrl;
  std::string PrivacyPolicyUrl;

  // --- Navigation, back key, pop-ups, side buttons, free cash.
  void OnMainMenuPlayButtonClicked();
  void SetMainMenu();
  void SetDogSelection();
  void ShowDog();
  void ShowMain();
  // Slides InPanel's local y to 0 and OutPanel's to -3000 over EaseTime seconds, snapped to whole units.
  void AdjustPanels(GameObject* InPanel, GameObject* OutPanel);
  // Grows InPanel to scale 1.01 over 0.3 s.
  void PopUpOnPanel(GameObject* InPanel);
  // Shrinks InPanel to scale 0 over 0.3 s.
  void PopUpOffPanel(GameObject* InPanel);
  // Grows InPanel to half size over 0.5 s; HideNotification 2 s later.
  void PopUpOnOffPanel(GameObject* InPanel);
  void HideNotification();
  void OnBackClicked(int b);
  void OnExitClick();
  void OnExitYesNoClick(int i);
  void OnRateUsButtonClicked();
  void OnMoreFunButtonClicked();
  void OnPrivacyPolicyButtonClicked();
  void OnPrivacyLinkButton();
  void OnAcceptClick();
  void OnFreeCashClicked();
  void OnWatchAdClicked();
  void OnWatchAdNoClicked();
  void WatchVideo();
  void LoadLevel();
  // Opens the stand-alone settings screen (GameManager::IsSettingsOn while it is open) / mission list; the list
  // has no back handling of its own, so its close button and the back key close it here.
  void OnControlsButtonClicked();
  void OnMissionListButtonClicked();
  void OnMissionListCloseClicked();

  // --- Dog selection and purchase.
  void SetDogsDefaults();
  void SetDogProperties();
  void OnLeftArrowButtonClicked();
  void OnRightArrowButtonClicked();
  void HideDogToLeftSide();
  void HideDogToRightSide();
  void UpdateSelectedIndex(int value);
  void DisableDog();
  void OnBuyButtonYesClicked();
  void OnDogSelectionUnlockAllCloseClicked();
  void OnDogSelectionPlayClicked();

  // --- Mission selection.
  void CheckLevelsStatus();
  void GetMaxLevelUnlockedIndex();
  void SetLevelsData();
  void OnLevelButtonClick(int level);
  void OnScrollRectClick();
  void OnLevelSelectionPlayClicked();

  // --- Settings pop-up.
  void OnSettingsButtonClicked();
  void SetSettingsData();
  void OnBgMusicVolumeSliderClick();
  void OnSoundVolumeSliderClick();
  void OnLowGraphicsButtonClick();
  void OnMediumGraphicsButtonClick();
  void OnHighGraphicsButtonClick();
  void OnSaveSettingsButtonClick();
  void OnMuteButtonClick();
  void OnCaptionsButtonClick();

  // Read-outs for tests and tools.
  int selectedIndex() const { return SelectedIndex; }
  int maxLevelUnlockedIndex() const { return MaxLevelUnlockedIndex; }
  MenuTweener* tweener() const { return tweener_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void RegisterHandlers();
  void BackKeyStep();
  void CloseSettingsByBackKey();
  void RefreshCashLabels();
  SettingsWidgets SettingsParts() const;
  void ApplyStoredQuality();
  void OnQualityButtonClick(int level);
  // Runs PressBackWait: the press-again message for 3 s of game time.
  Routine PressBackWait();
  WalkToTarget* WalkerOf(int index) const;
  void SetArrowsClickable(bool on);

  int SelectedIndex = 0;
  int DisableDogIndex = 0;
  int MaxLevelUnlockedIndex = 0;
  SettingsControls settings_{kPopUpVolumes};
  Ref<MenuTweener> tweener_;
  static inline SingletonSlot<MainView> instance_;
};

// Registers the content type "MainView" (fields by object path; see content/scenes/mainmenu.json).
void RegisterMainViewContent();

}  // namespace k9
