#include "mission_ui/play_ui.h"

#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <string>

#include "ads/remote_values.h"
#include "audio/sound_manager.h"
#include "game/game_manager.h"
#include "game/open_link.h"
#include "game/pref_keys.h"
#include "loading/loading_manager.h"
#include "mission/levels_data.h"
#include "mission/player.h"
#include "mission/scent_trail.h"
#include "mission_ui/rate_us.h"
#include "mission_ui/store_links.h"
#include "platform/anim/animator.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/prefs/prefs.h"
#include "platform/trace/trace.h"
#include "platform/tween/tween.h"
#include "platform/ui/events.h"
#include "platform/ui/notice.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

namespace k9 {
namespace {

// The facade calls of the interface; skipped when the scene carries no facade.
template <class Fn>
void Remote(Fn&& fn) {
  if (RemoteValues* rv = RemoteValues::Instance()) fn(*rv);
}

template <class Fn>
void Sound(Fn&& fn) {
  if (SoundManager* sm = SoundManager::Instance()) fn(*sm);
}

void ClickSound() {
  Sound([](SoundManager& s) { s.PlayButtonClickSound(); });
}

GameManager* Manager() { return GameManager::Instance(); }

// Pops and slides run on real time, so the panels keep moving while the game is paused (the tutorial hints go
// on during a pause). A new one replaces what the object was doing, so a pop-out after a pop-in ends at zero.
void PopScale(GameObject& panel, Vec3 to, float seconds, EaseType ease) {
  Tweens::KillTarget(panel);
  Tweens::Scale(panel.transform(), to, seconds).SetEase(ease).SetRealTime();
}

// Slides a banner to its resting place (local x 0) in whole units.
void SlideIn(GameObject* banner, float seconds, EaseType ease) {
  if (!banner) return;
  Tweens::KillTarget(*banner);
  Tweens::MoveLocalX(banner->transform(), 0, seconds).SetEase(ease).SetRealTime().SetSnapping();
}

const LevelItem* Selected() {
  GameManager* gm = Manager();
  return gm ? gm->SelectedLevel : nullptr;
}

// Sets the speed of the criminal's navigation agent (0 holds him still during the tutorial).
void SetCriminalSpeed(float speed) {
  LevelsData* data = LevelsData::Instance();
  if (!data || !data->CriminalTarget) return;
  if (NavAgent* agent = data->CriminalTarget->GetComponent<NavAgent>()) agent->speed = speed;
}

void SetActive(GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

GameObject* ObjectOf(Component* c) { return c ? c->gameObject() : nullptr; }

// "mm:ss", each part at least two digits.
std::string Clock(int32_t seconds) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 60, seconds % 60);
  return buf;
}

}  // namespace

// --- Creation, every frame ------------------------------------------------------------------------------------

void PlayUI::Awake() {
  TraceNamedObjects();
  Time::timeScale = 1.0f;
  BecomeCurrent();
  if (const LevelItem* level = Selected()) {
    story = level->Description;
    MissionTime = level->TimeSeconds;
  } else {
    LogError("PlayUI: no mission is selected; the story is empty and the countdown 0");
  }
  if (MissionDescriptionText) MissionDescriptionText->text = "";
  StartRoutine("PlayText", PlayText());
  if (GameManager* gm = Manager()) gm->IsGameEnded = false;

  UI::RegisterHandler(this, "OnSkipClick", [this](int) { OnSkipClick(); });
  UI::RegisterHandler(this, "OnPickBagButtonClick", [this](int) { OnPickBagButtonClick(); });
  UI::RegisterHandler(this, "OnAttackButtonClick", [this](int) { OnAttackButtonClick(); });
  UI::RegisterHandler(this, "OnBarkButtonClick", [this](int) { OnBarkButtonClick(); });
  UI::RegisterHandler(this, "OnSniffButtonClick", [this](int) { OnSniffButtonClick(); });
  UI::RegisterHandler(this, "OnPauseClick", [this](int) { OnPauseClick(); });
  UI::RegisterHandler(this, "OnResumeClick", [this](int) { OnResumeClick(); });
  UI::RegisterHandler(this, "OnRestartClick", [this](int) { OnRestartClick(); });
  UI::RegisterHandler(this, "OnNextLevelClick", [this](int) { OnNextLevelClick(); });
  UI::RegisterHandler(this, "OnHomeClick", [this](int) { OnHomeClick(); });
  UI::RegisterHandler(this, "OnRateUsButtonClicked", [this](int) { OnRateUsButtonClicked(); });
  UI::RegisterHandler(this, "OnMoreFunButtonClicked", [this](int) { OnMoreFunButtonClicked(); });
  UI::RegisterHandler(this, "OnPrivacyLinkButton", [this](int) { OnPrivacyLinkButton(); });
  UI::RegisterHandler(this, "WatchVideo", [this](int) { WatchVideo(); });
  UI::RegisterHandler(this, "WatchVideo1000", [this](int) { WatchVideo1000(); });
  UI::RegisterHandler(this, "OnBgMusicVolumeSliderClick", [this](int) { OnBgMusicVolumeSliderClick(); });
  UI::RegisterHandler(this, "OnSoundVolumeSliderClick", [this](int) { OnSoundVolumeSliderClick(); });
  UI::RegisterHandler(this, "OnLowGraphicsButtonClick", [this](int) { OnLowGraphicsButtonClick(); });
  UI::RegisterHandler(this, "OnMediumGraphicsButtonClick", [this](int) { OnMediumGraphicsButtonClick(); });
  UI::RegisterHandler(this, "OnHighGraphicsButtonClick", [this](int) { OnHighGraphicsButtonClick(); });
  UI::RegisterHandler(this, "OnSaveSettingsButtonClick", [this](int) { OnSaveSettingsButtonClick(); });
  UI::RegisterHandler(this, "OnMuteButtonClick", [this](int) { OnMuteButtonClick(); });
  UI::RegisterHandler(this, "OnCaptionsButtonClick", [this](int) { OnCaptionsButtonClick(); });
}

void PlayUI::OnDestroy() { UI::UnregisterHandlers(this); }

void PlayUI::TraceNamedObjects() {
  for (GameObject* go : std::initializer_list<GameObject*>{DescriptionPanel,
                                                           DogControls,
                                                           AttackButton,
                                                           PickBagButton,
                                                           TutorialPanel,
                                                           TutorialJoyStick,
                                                           TutorialAttack,
                                                           TutorialBark,
                                                           DragObject,
                                                           TutorialDistance,
                                                           TutorialTime,
                                                           MapTutorial,
                                                           PauseTutorial,
                                                           MissionCompletePanel,
                                                           MissionCompletecanvas,
                                                           MissionFailPanel,
                                                           ObjectOf(BustedImage),
                                                           ObjectOf(CriminalEscapeImage),
                                                           MissionPausePanel,
                                                           LoadingPanel,
                                                           lowHover,
                                                           mediumHover,
                                                           highHover})
    if (go) UI::TraceActive(go);
  for (Text* t : std::initializer_list<Text*>{MissionDescriptionText, DistanceText, TimeText, CompleteTotalEarningText,
                                              FailedTotalEarningText, EarningText, TotalTimeTakeText, GraphicsText})
    if (t) UI::TraceText(t);
}

// The sound manager raises a caption for a cue that carries information (with the captions setting on); it shows
// on its plate under the countdown for as long as the manager says, the newest replacing the one before.
void PlayUI::ShowCaption() {
  SoundManager* sm = SoundManager::Instance();
  const Caption* caption = sm ? sm->CurrentCaption() : nullptr;
  if (!caption) {
    if (CaptionBox && CaptionBox->activeSelf()) CaptionBox->SetActive(false);
    return;
  }
  if (caption->serial == shownCaption_) return;
  shownCaption_ = caption->serial;
  if (CaptionText) CaptionText->text = caption->text;
  if (CaptionBox) CaptionBox->SetActive(true);
  Trace::Emit("caption", TraceFields{{"text", caption->text}});
}

void PlayUI::Update() {
  ShowCaption();
  GameManager* gm = Manager();
  if (!gm) return;
  ReadActionKeys(*gm);
  // The labels follow the cash; the text is rebuilt only when the cash has changed (no allocation otherwise).
  if (gm->Currency == shownCurrency_) return;
  shownCurrency_ = gm->Currency;
  std::string cash = std::to_string(gm->Currency);
  if (CompleteTotalEarningText) CompleteTotalEarningText->text = cash;
  if (FailedTotalEarningText) FailedTotalEarningText->text = cash;
}

// The desktop's keys and pad buttons do what the on-screen buttons do, and only while that button could be
// pressed: an action key goes through the pointer path to the topmost clickable button of its handler, so a
// hidden Attack button or a pause panel over the controls stops it as it would stop a finger.
void PlayUI::ReadActionKeys(const GameManager& gm) {
  const bool paused = MissionPausePanel && MissionPausePanel->activeSelf();
  if (!gm.IsGameEnded) {
    if (Input::ActionDown(Action::Pause)) {
      if (paused)
        OnResumeClick();
      else
        OnPauseClick();
      return;
    }
    // The window lost the focus or the pad went away: the player is not looking, so the clock must stop.
    if (Input::Interrupted() && !paused) {
      OnPauseClick();
      return;
    }
  }
  // The rating prompt over the results has no back rule of its own: the back key closes it as its thanks button.
  if (gm.IsGameEnded && Input::BackPressed())
    if (RateUs* rate = RateUs::instance(); rate && rate->MainPanel && rate->MainPanel->activeInHierarchy()) {
      rate->Thanks();
      return;
    }
  // A key that just pressed the focused button (Space or pad A on Skip) is spent on it.
  if (paused || gm.IsGameEnded || UI::FocusPressedThisFrame()) return;
  static constexpr std::pair<Action, const char*> kKeys[] = {{Action::Bark, "OnBarkButtonClick"},
                                                             {Action::Attack, "OnAttackButtonClick"},
                                                             {Action::PickBag, "OnPickBagButtonClick"},
                                                             {Action::Sniff, "OnSniffButtonClick"}};
  for (const auto& [action, handler] : kKeys)
    if (Input::ActionDown(action)) UI::Press(handler, std::nullopt);
}

// --- Story, controls, tutorial, countdown ---------------------------------------------------------------------

Routine PlayUI::PlayText() {
  const std::string text = story;
  for (char c : text) {
    if (MissionDescriptionText) MissionDescriptionText->text += c;
    co_await WaitSeconds{0.05f};
  }
}

void PlayUI::DisableDescriptionPanel() {
  playStartedAt_ = Time::time;
  PopUpOffPanel(DescriptionPanel);
  PopUpOnPanel(DogControls);
  const LevelItem* level = Selected();
  if (level && level->Id == 1) {
    SetCriminalSpeed(0);
    StartRoutine("Tutorial", Tutorial());
    if (AttackButton)
      if (auto* pulse = AttackButton->GetComponent<ScalePulse>()) pulse->SetEnabled(true);
    return;
  }
  Remote([](RemoteValues& r) { r.ShowBannerTop(); });
  StartCountdown();
}

Routine PlayUI::Tutorial() {
  PopUpOnPanel(TutorialPanel);
  co_await WaitRealSeconds{0.5f};
  GameObject* hints[] = {TutorialJoyStick, TutorialAttack, TutorialBark, DragObject,
                         TutorialDistance, TutorialTime,   MapTutorial,  PauseTutorial};
  for (size_t i = 0; i < std::size(hints); ++i) {
    PopUpOnPanel(hints[i]);
    if (i + 1 < std::size(hints)) co_await WaitRealSeconds{1.5f};
  }
}

void PlayUI::OnSkipClick() {
  // After the outcome the tutorial has closed; a late press must not bring the controls and the clock back.
  if (GameManager* gm = Manager(); gm && gm->IsGameEnded) return;
  ClickSound();
  SetActive(TutorialPanel, false);
  PopUpOnPanel(DogControls);
  Remote([](RemoteValues& r) { r.ShowBannerTop(); });
  SetCriminalSpeed(3);
  StopRoutine("Tutorial");
  StartCountdown();
}

void PlayUI::StartCountdown() {
  countdownStarted_ = true;
  StartRoutine("TimeLeft", TimeLeft());
}

Routine PlayUI::TimeLeft() {
  while (MissionTime > 0) {
    co_await WaitRealSeconds{1.0f};
    if (TimeText) TimeText->text = Clock(MissionTime);
    --MissionTime;
  }
  GameManager* gm = Manager();
  if (MissionTime == 0 && gm && !gm->IsGameEnded) MissionFailed();
}

void PlayUI::OnPickBagButtonClick() {
  if (Player* p = Player::Instance()) p->PickBag();
}

namespace {
// The player's dog barks: its own bark, from where it stands.
void PlayerBark() {
  GameManager* gm = Manager();
  int dog = gm && gm->SelectedDog ? gm->SelectedDog->Id - 1 : 0;
  std::optional<Vec3> at;
  if (Player* p = Player::Instance()) at = p->transform()->position();
  Sound([&](SoundManager& s) { s.PlayBark(dog, at); });
}
}  // namespace

void PlayUI::OnAttackButtonClick() {
  PlayerBark();
  if (Player* p = Player::Instance()) p->Attack();
}

void PlayUI::OnBarkButtonClick() {
  if (Player* p = Player::Instance()) p->Bark();
  PlayerBark();
}

void PlayUI::OnSniffButtonClick() {
  if (ScentTrail* trail = ScentTrail::Instance()) trail->Sniff();
  Sound([](SoundManager& s) { s.PlayButtonClickSound(); });
}

void PlayUI::PopUpOnPanel(GameObject* InPanel) {
  if (!InPanel) return;
  Trace::Emit("popup", TraceFields{{"name", InPanel->name}, {"op", "in"}});
  Sound([](SoundManager& s) { s.PlayPop(); });
  PopScale(*InPanel, Vec3{1, 1, 1}, EaseTime, EaseIn);
}

void PlayUI::PopUpOffPanel(GameObject* InPanel) {
  if (!InPanel) return;
  Trace::Emit("popup", TraceFields{{"name", InPanel->name}, {"op", "out"}});
  PopScale(*InPanel, Vec3{0, 0, 0}, EaseTime - 0.1f, EaseOut);
}

// --- Outcome --------------------------------------------------------------------------------------------------

void PlayUI::MissionComplete() {
  GameManager* gm = Manager();
  if (!gm || gm->IsGameEnded) return;
  LogInfo("complete");
  PopUpOffPanel(DogControls);
  LevelsData* data = LevelsData::Instance();
  if (data && data->IsSuspiciousManGetLevel) SlideIn(ObjectOf(BustedImage), EaseTime, EaseIn);
  const LevelItem* level = gm->SelectedLevel;
  int32_t reward = level ? level->MaxReward : 0;
  if (EarningText) EarningText->text = std::to_string(reward);
  gm->UpdateCurrencyStatus(reward);
  if (TotalTimeTakeText) TotalTimeTakeText->text = std::to_string(TimeTaken()) + " Sec";
  gm->IsGameEnded = true;
  CloseForOutcome();
  Sound([](SoundManager& s) {
    s.StopGamePlayLoop(/*ambienceToo=*/false);
    s.PlaySuccess();
  });
  Trace::Emit("mission", TraceFields{{"outcome", "complete"}, {"level", level ? level->Id : 0}});
  Invoke("SetLevelComplete", 2.0f, [this] { SetLevelComplete(); });
}

// Whole seconds of play. The countdown's ticks so far, as long as it has run; mission 1 won before its
// tutorial was skipped has no countdown, so its play time is counted on the game clock from the controls'
// appearance (the pause stops that clock as it stops the countdown).
int32_t PlayUI::TimeTaken() const {
  const LevelItem* level = Selected();
  if (countdownStarted_ || playStartedAt_ < 0) return (level ? level->TimeSeconds : 0) - MissionTime;
  return static_cast<int32_t>(Time::time - playStartedAt_);
}

// The tutorial's callouts and its skip button must not stay over the result panels, nor the pause button,
// which has nothing left to pause.
void PlayUI::CloseForOutcome() {
  StopRoutine("Tutorial");
  SetActive(TutorialPanel, false);
  SetActive(PauseButton, false);
}

namespace {
// The complete panel keeps a bottom row for the video offers, which only a phone shows (they switch themselves
// off as the panel first opens). Without them the panel closes up over that row: shorter by the row, its
// contents moved down by half of it, so nothing stays as an empty band.
void CloseUpVideoRow(GameObject* panel) {
  constexpr float kVideoRow = 100;
  UIElement* box = panel ? panel->GetComponent<UIElement>() : nullptr;
  if (!box || box->size.y < 2 * kVideoRow) return;
  for (const char* name : {"WatchVideoButton", "WatchVideo1000Button"}) {
    Transform* row = panel->transform().Find(name);
    if (!row || row->gameObject()->activeSelf()) return;  // a phone: the row is in use
  }
  // Opened before: the row then lies below the panel's lower edge.
  if (panel->transform().Find("WatchVideoButton")->localPosition().y < -box->size.y * 0.5f + kVideoRow * 0.5f) return;
  box->size.y -= kVideoRow;
  for (Transform* child : panel->transform().children()) {
    Vec3 at = child->localPosition();
    at.y -= kVideoRow * 0.5f;
    child->SetLocalPosition(at);
  }
}
}  // namespace

void PlayUI::SetLevelComplete() {
  Remote([](RemoteValues& r) { r.HideBanner(); });
  Remote([](RemoteValues& r) { r.gameOverHomeAds(); });
  const LevelItem* level = Selected();
  int id = level ? level->Id : 0;
  Remote([id](RemoteValues& r) { r.LogLevelCompleteSuccessful(id, 100); });
  SetActive(MissionCompletePanel, true);
  CloseUpVideoRow(MissionCompletePanel.get());
  SetActive(MissionCompletecanvas, true);
  Sound([](SoundManager& s) { s.PlayResultJingle(); });
  SetActive(ObjectOf(BustedImage), false);
  SetActive(ObjectOf(CriminalEscapeImage), false);
  Prefs::SetString(PrefKeys::GameOver, "LevelCompleted");
  Invoke("NewRate", 1.0f, [this] { NewRate(); });
  SaveGameStatus();
}

void PlayUI::SaveGameStatus() {
  GameManager* gm = Manager();
  if (gm && gm->SelectedLevel) {
    // Ids start at 1, so the list position Id holds the next mission.
    size_t next = static_cast<size_t>(gm->SelectedLevel->Id);
    if (next < gm->LevelsDataList.size()) {
      LevelItem& item = gm->LevelsDataList[next];
      Prefs::SetInt(PrefKeys::IsLocked(item.Name), 0);
      item.IsLocked = false;
    }
  }
  Prefs::Save();
}

void PlayUI::MissionFailed() {
  GameManager* gm = Manager();
  if (!gm || gm->IsGameEnded) return;
  PopUpOffPanel(DogControls);
  SlideIn(ObjectOf(CriminalEscapeImage), EaseTime, EaseIn);
  PopUpOnPanel(MissionFailPanel);
  gm->IsGameEnded = true;
  CloseForOutcome();
  Sound([](SoundManager& s) {
    s.StopGamePlayLoop(/*ambienceToo=*/false);
    s.PlayFailure();
  });
  const LevelItem* level = gm->SelectedLevel;
  Trace::Emit("mission", TraceFields{{"outcome", "failed"}, {"level", level ? level->Id : 0}});
  Invoke("SetLevelFail", 1.0f, [this] { SetLevelFail(); });
}

void PlayUI::SetLevelFail() {
  Remote([](RemoteValues& r) { r.HideBanner(); });
  const LevelItem* level = Selected();
  int id = level ? level->Id : 0;
  Remote([id](RemoteValues& r) { r.LogLevelCompleteFailed(id, 100); });
  Prefs::SetString(PrefKeys::GameOver, "Crash");
}

void PlayUI::NewRate() {
  if (RateUs* prompt = RateUs::instance()) prompt->OpenRateUs();
}

// --- Pause and result navigation ------------------------------------------------------------------------------

void PlayUI::OnPauseClick() {
  // Once the mission has its outcome there is nothing to pause: the result panel is the way out.
  if (GameManager* gm = Manager(); gm && gm->IsGameEnded) return;
  Remote([](RemoteValues& r) { r.HideBanner(); });
  Remote([](RemoteValues& r) { r.pauseMenuAds(); });
  Remote([](RemoteValues& r) { r.LogGamePause(); });
  SetActive(MissionPausePanel, true);
  SetSettingsData();
  ClickSound();
  // Remember whether a countdown was running, so that resume restarts only that one: a pause during the
  // story or the tutorial must not start a second countdown on top of the one that starts later.
  countdownPaused_ = countdownPaused_ || RoutineCount("TimeLeft") > 0;
  StopRoutine("TimeLeft");
  Time::timeScale = 0.0f;
}

void PlayUI::OnResumeClick() {
  Remote([](RemoteValues& r) { r.ShowBannerTop(); });
  SetActive(MissionPausePanel, false);
  ClickSound();
  if (countdownPaused_) StartCountdown();
  countdownPaused_ = false;
  Time::timeScale = 1.0f;
}

void PlayUI::OnRestartClick() {
  Remote([](RemoteValues& r) { r.gameOverRestartAds(); });
  Remote([](RemoteValues& r) { r.HideBanner(); });
  Remote([](RemoteValues& r) { r.LogGameOverRestart(); });
  Prefs::SetString(PrefKeys::RewardKind, "No");
  ClickSound();
  Sound([](SoundManager& s) { s.StopSuccess(); });
  SceneManager::LoadScene("GamePlay");
}

namespace {
// Shows the loading panel and loads the main menu through the scene's loading screen.
void LoadMainMenu(GameObject* loadingPanel) {
  SetActive(loadingPanel, true);
  if (LoadingManager* loader = LoadingManager::instance()) {
    loader->LoadLevel("MainMenu");
  } else {
    LogWarning("PlayUI: the mission scene has no LoadingManager; \"MainMenu\" is loaded directly");
    SceneManager::LoadScene("MainMenu");
  }
}
}  // namespace

void PlayUI::OnNextLevelClick() {
  Remote([](RemoteValues& r) { r.gameOverNextAds(); });
  Remote([](RemoteValues& r) { r.HideBanner(); });
  Remote([](RemoteValues& r) { r.LogGameOverNext(); });
  ClickSound();
  if (GameManager* gm = Manager()) gm->IsNextLevelCicked = true;
  Sound([](SoundManager& s) { s.StopSuccess(); });
  LoadMainMenu(LoadingPanel);
}

void PlayUI::OnHomeClick() {
  Remote([](RemoteValues& r) { r.HideBanner(); });
  Remote([](RemoteValues& r) { r.gameOverHomeAds(); });
  Remote([](RemoteValues& r) { r.LogGameOverHome(); });
  ClickSound();
  Sound([](SoundManager& s) { s.StopSuccess(); });
  LoadMainMenu(LoadingPanel);
}

void PlayUI::OnRateUsButtonClicked() {
  ClickSound();
  OpenLink(StoreLinks::OwnStorePage());
}

void PlayUI::OnMoreFunButtonClicked() {
  ClickSound();
  OpenLink(StoreLinks::DeveloperPage());
}

void PlayUI::OnPrivacyLinkButton() {
  ClickSound();
  OpenLink(StoreLinks::PrivacyPolicy());
}

void PlayUI::WatchVideo() {
  if (!Device::IsNetworkReachable()) {
    Notice::Show("No video available");
    return;
  }
  Prefs::SetString(PrefKeys::RewardKind, "Single");
  Remote([](RemoteValues& r) { r.FreeCash(); });
}

void PlayUI::WatchVideo1000() {
  if (!Device::IsNetworkReachable()) {
    Notice::Show("No video available");
    return;
  }
  Prefs::SetString(PrefKeys::RewardKind, "Single1000");
  Remote([](RemoteValues& r) { r.FreeCash(); });
}

// --- Settings controls of the pause panel ---------------------------------------------------------------------

SettingsWidgets PlayUI::SettingsParts() const {
  return {BgMusicVolume, SoundVolume, GraphicsText,       {lowHover, mediumHover, highHover},
          MasterVolume,  MuteText,    GraphicsDetailText, CaptionsText};
}

void PlayUI::SetSettingsData() {
  settings_.LoadVolumes(SettingsParts());
  settings_.LoadQuality(SettingsParts());
}

void PlayUI::OnBgMusicVolumeSliderClick() {
  if (BgMusicVolume) settings_.MusicMoved(BgMusicVolume->value());
}

void PlayUI::OnSoundVolumeSliderClick() {
  if (SoundVolume) settings_.SoundMoved(SoundVolume->value());
}

void PlayUI::OnMuteButtonClick() {
  ClickSound();
  settings_.ToggleMute(SettingsParts());
}

void PlayUI::OnCaptionsButtonClick() {
  ClickSound();
  settings_.ToggleCaptions(SettingsParts());
}

void PlayUI::OnQualityButtonClick(int level) {
  ClickSound();
  settings_.ChooseQuality(SettingsParts(), level);
}

void PlayUI::OnLowGraphicsButtonClick() { OnQualityButtonClick(0); }
void PlayUI::OnMediumGraphicsButtonClick() { OnQualityButtonClick(1); }
void PlayUI::OnHighGraphicsButtonClick() { OnQualityButtonClick(2); }

// Saves without closing: the pause panel stays up until resume.
void PlayUI::OnSaveSettingsButtonClick() {
  settings_.SaveQuality();
  settings_.SaveVolumes(SettingsParts());
  // Save is a save point: what the player chose survives the game being killed a moment later.
  Prefs::Save();
  ClickSound();
}

}  // namespace k9
