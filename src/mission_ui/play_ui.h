// PlayUI: the in-mission interface controller of the "GamePlay" scene. It types the mission story, hands over
// to the driving controls when the set-up closes the description (6 s of game time), runs mission 1's tutorial
// hints and the countdown, carries out the three action buttons, ends the mission once (completed or failed)
// with its banners, result panels, reward, unlock and reports, and runs the pause panel (with its settings
// controls) and the result-panel buttons that leave the mission.
//
// Timing: the story types on game time (0.05 s a character; still at time scale 0); the tutorial and the
// countdown wait in real seconds; the outcome's follow-ups are delayed calls on game time. Pop-ins and pop-outs
// ease on real time (platform/tween; a new pop of a panel replaces the running one). Ads, banners and analytics go
// through RemoteValues::Instance() (skipped when the scene has none).
//
// Trace: every panel and hint named by a field writes `active` events; the labels write `text` events; each
// pop-in and pop-out writes a `popup` event (name, op "in"/"out") when it starts.
//
// Fields are scene data (content/ui/play_ui.json) and belong to the scene; the controller never assigns them.
// Instance() is the controller of the current mission scene (the last created and still alive).
#pragma once
#include <cstdint>
#include <string>

#include "menu/settings_controls.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/tween/ease.h"

namespace k9 {

class GameManager;
class Image;
class Slider;
class Text;

class PlayUI : public Component {
 public:
  // --- Story, controls, tutorial, countdown.
  GameObject* DescriptionPanel = nullptr;  // the story panel, at full scale while the scene opens
  Text* MissionDescriptionText = nullptr;  // the story, typed character by character
  GameObject* DogControls = nullptr;       // the on-screen controls with the action buttons (scale 0 until popped in)
  GameObject* AttackButton = nullptr;      // shown and hidden by Player; its ScalePulse plays in mission 1
  GameObject* PickBagButton = nullptr;     // shown and hidden by Player
  GameObject* PauseButton = nullptr;       // the pause button; it goes with the outcome (nothing to pause then)
  Text* DistanceText = nullptr;            // written by Player every physics step
  Text* TimeText = nullptr;                // the countdown, "mm:ss"
  GameObject* TutorialPanel = nullptr;     // mission 1's tutorial overlay with the skip button
  GameObject* TutorialJoyStick = nullptr;  // the eight hints, inside TutorialPanel, popped in one by one
  GameObject* TutorialAttack = nullptr;
  GameObject* TutorialBark = nullptr;
  GameObject* DragObject = nullptr;
  GameObject* TutorialDistance = nullptr;
  GameObject* TutorialTime = nullptr;
  GameObject* MapTutorial = nullptr;
  GameObject* PauseTutorial = nullptr;
  Text* CompleteTotalEarningText = nullptr;  // the player's cash on the two result panels, every frame
  Text* FailedTotalEarningText = nullptr;
  EaseType EaseIn = EaseType::OutBack;  // pop-in curve
  EaseType EaseOut = EaseType::InBack;  // pop-out curve
  float EaseTime = 0.4f;                // seconds of a pop-in; a pop-out takes 0.1 s less
  std::string story;                    // the selected mission's story, copied at creation

  // --- Outcome.
  GameObject* MissionCompletePanel = nullptr;
  GameObject* MissionCompletecanvas = nullptr;  // activated together with MissionCompletePanel
  GameObject* MissionFailPanel = nullptr;       // scale 0 until popped in
  Image* BustedImage = nullptr;                 // "busted" banner, off to the side until slid to x = 0
  Image* CriminalEscapeImage = nullptr;         // "escaped" banner, the same
  Text* EarningText = nullptr;                  // the reward just paid
  Text* TotalTimeTakeText = nullptr;            // "<seconds> Sec"

  // --- Pause and result navigation.
  GameObject* MissionPausePanel = nullptr;  // shown and hidden by activation
  GameObject* LoadingPanel = nullptr;       // covers the screen while the main menu loads

  // --- Settings controls of the pause panel.
  Slider* BgMusicVolume = nullptr;  // decibels, passed unchanged to the mixer's "musicVolume"
  Slider* SoundVolume = nullptr;    // decibels, passed unchanged to the mixer's "gameSound"
  Text* GraphicsText = nullptr;     // "Low", "Medium" or "High": shows the pending quality choice
  GameObject* lowHover = nullptr;
  GameObject* mediumHover = nullptr;
  GameObject* highHover = nullptr;

  // Seconds left on the countdown; starts at the selected mission's TimeSeconds.
  int32_t MissionTime = 0;

  // The controller of the current mission scene; nullptr when none.
  static PlayUI* Instance() { return instance_.get(); }

  // 6 s of game time after scene start: story out, controls in, tutorial (mission 1) or countdown.
  void DisableDescriptionPanel();
  void OnSkipClick();
  void OnPickBagButtonClick();
  void OnAttackButtonClick();
  void OnBarkButtonClick();
  // The dog's nose: shows the scent trail to the current target for a few seconds.
  void OnSniffButtonClick();
  // Scale of `InPanel` to 1 over EaseTime s (EaseIn) / to 0 over EaseTime − 0.1 s (EaseOut); activation untouched.
  void PopUpOnPanel(GameObject* InPanel);
  void PopUpOffPanel(GameObject* InPanel);
  Routine PlayText();
  Routine Tutorial();
  Routine TimeLeft();

  // Outcome — each ending happens once; the first one wins.
  void MissionComplete();
  void MissionFailed();
  void SetLevelComplete();
  void SetLevelFail();
  void SaveGameStatus();
  void NewRate();

  // Pause and result navigation.
  void OnPauseClick();
  void OnResumeClick();
  void OnRestartClick();
  void OnNextLevelClick();
  void OnHomeClick();
  void OnRateUsButtonClicked();
  void OnMoreFunButtonClicked();
  void OnPrivacyLinkButton();
  void WatchVideo();
  void WatchVideo1000();

  // Settings controls of the pause panel.
  void SetSettingsData();
  void OnBgMusicVolumeSliderClick();
  void OnSoundVolumeSliderClick();
  void OnLowGraphicsButtonClick();
  void OnMediumGraphicsButtonClick();
  void OnHighGraphicsButtonClick();
  void OnSaveSettingsButtonClick();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void StartCountdown();
  void ReadActionKeys(const GameManager& gm);
  void CloseForOutcome();
  int32_t TimeTaken() const;
  double playStartedAt_ = -1;  // game time the controls came in
  bool countdownStarted_ = false;
  SettingsWidgets SettingsParts() const;
  void OnQualityButtonClick(int level);
  SettingsControls settings_{kPopUpVolumes};  // the pause panel's sliders and quality buttons
  void TraceNamedObjects();
  // Whether the pause stopped a running countdown (resume starts one only then).
  bool countdownPaused_ = false;
  int32_t shownCurrency_ = -1;
  static inline Ref<PlayUI> instance_;
};

// Registers the content types "PlayUI" and "RateUs".
void RegisterPlayUIContent();

}  // namespace k9
