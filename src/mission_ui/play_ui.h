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
// Instance() is the controller of the current mission scene (the last created and still alive). The mission's own
// components reach it through its MissionHud side (mission/mission_hud.h).
#pragma once
#include <cstdint>
#include <string>

#include "mission/mission_hud.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/singleton.h"
#include "platform/tween/ease.h"
#include "settings/settings_controls.h"

namespace k9 {

class GameManager;
class Image;
class Slider;
class Text;

class PlayUI : public MissionHud {
 public:
  // --- Story, controls, tutorial, countdown.
  Ref<GameObject> DescriptionPanel;  // the story panel, at full scale while the scene opens
  Ref<Text> MissionDescriptionText;  // the story, typed character by character
  Ref<GameObject> DogControls;       // the on-screen controls with the action buttons (scale 0 until popped in)
  Ref<GameObject> AttackButton;      // shown and hidden by Player; its ScalePulse plays in mission 1
  Ref<GameObject> PickBagButton;     // shown and hidden by Player
  Ref<GameObject> PauseButton;       // the pause button; it goes with the outcome (nothing to pause then)
  Ref<Text> DistanceText;            // written by Player every physics step
  Ref<Text> TimeText;                // the countdown, "mm:ss"
  Ref<GameObject> CaptionBox;        // the caption's plate, shown while a sound cue's caption lasts
  Ref<Text> CaptionText;             // "[Metal detector alarm]", ...
  Ref<GameObject> TutorialPanel;     // mission 1's tutorial overlay with the skip button
  Ref<GameObject> TutorialJoyStick;  // the eight hints, inside TutorialPanel, popped in one by one
  Ref<GameObject> TutorialAttack;
  Ref<GameObject> TutorialBark;
  Ref<GameObject> DragObject;
  Ref<GameObject> TutorialDistance;
  Ref<GameObject> TutorialTime;
  Ref<GameObject> MapTutorial;
  Ref<GameObject> PauseTutorial;
  Ref<Text> CompleteTotalEarningText;  // the player's cash on the two result panels, every frame
  Ref<Text> FailedTotalEarningText;
  EaseType EaseIn = EaseType::OutBack;  // pop-in curve
  EaseType EaseOut = EaseType::InBack;  // pop-out curve
  float EaseTime = 0.4f;                // seconds of a pop-in; a pop-out takes 0.1 s less
  std::string story;                    // the selected mission's story, copied at creation

  // --- Outcome.
  Ref<GameObject> MissionCompletePanel;
  Ref<GameObject> MissionCompletecanvas;  // activated together with MissionCompletePanel
  Ref<GameObject> MissionFailPanel;       // scale 0 until popped in
  Ref<Image> BustedImage;                 // "busted" banner, off to the side until slid to x = 0
  Ref<Image> CriminalEscapeImage;         // "escaped" banner, the same
  Ref<Text> EarningText;                  // the reward just paid
  Ref<Text> TotalTimeTakeText;            // "<seconds> Sec"

  // --- Pause and result navigation.
  Ref<GameObject> MissionPausePanel;  // shown and hidden by activation
  Ref<GameObject> LoadingPanel;       // covers the screen while the main menu loads

  // --- Settings controls of the pause panel.
  Ref<Slider> BgMusicVolume;     // percent; the mixer's "musicVolume" in decibels (settings_controls.h)
  Ref<Slider> SoundVolume;       // percent; the mixer's "gameSound"
  Ref<Slider> MasterVolume;      // percent; the mixer's "masterVolume"
  Ref<Text> MuteText;            // the mute switch's label
  Ref<Text> CaptionsText;        // the captions switch's label
  Ref<Text> GraphicsText;        // "Low", "Medium" or "High": shows the pending quality choice
  Ref<Text> GraphicsDetailText;  // what the pending quality changes
  Ref<GameObject> lowHover;
  Ref<GameObject> mediumHover;
  Ref<GameObject> highHover;

  // Seconds left on the countdown; starts at the selected mission's TimeSeconds.
  int32_t MissionTime = 0;

  // The controller of the current mission scene; nullptr when none.
  static PlayUI* Instance() { return dynamic_cast<PlayUI*>(MissionHud::Instance()); }

  // 6 s of game time after scene start: story out, controls in, tutorial (mission 1) or countdown.
  void DisableDescriptionPanel() override;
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
  void MissionComplete() override;
  void MissionFailed() override;
  Text* DistanceLabel() const override { return DistanceText; }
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
  void OnMuteButtonClick();
  void OnCaptionsButtonClick();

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
  int shownCaption_ = 0;  // the serial of the caption shown last
  void ShowCaption();
};

// Registers the content types "PlayUI" and "RateUs".
void RegisterPlayUIContent();

}  // namespace k9
