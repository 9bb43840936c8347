// Pause and result navigation: restart, home and next arriving with time scale 1 and the right flags; the
// rating prompt; the watch-a-video buttons without network; the pause panel's settings controls.
#include "support/mission_ui_fixture.h"

#include "audio/sound_manager.h"
#include "game/pref_keys.h"
#include "loading/loading_manager.h"
#include "platform/ui/focus.h"
#include "platform/ui/widgets.h"
#include "support/as_phone.h"
#include "support/settings_pointer.h"

namespace k9 {
namespace {

using test::MissionUITest;

// StartMission takes this value for the level to play. The restart test expects that level to
// begin with a MissionTime of 150, so the two have to change together.
constexpr int kMission150 = 4;

TEST_F(MissionUITest, PauseThenRestartStartsTheMissionAgainFromItsStoryAtTimeScaleOne) {
  StartMission(kMission150);
  engine.RunFor(10);
  Press("OnPauseClick");
  EXPECT_EQ(Time::timeScale, 0.0f);
  // Kept only for its address: after the restart ui() has to return a different object, which
  // shows that the controller was replaced and not reset in place.
  PlayUI* before = &ui();
  events.clear();
  Press("OnRestartClick");
  EXPECT_NE(&ui(), before) << "a new controller";
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "GamePlay");
  // The pause set the scale to 0, so reading 1 here proves that the restart undid it. A scale left
  // at 0 would also hold back whatever runs on scaled time, such as the wait below.
  EXPECT_EQ(Time::timeScale, 1.0f);
  EXPECT_EQ(Prefs::GetString(PrefKeys::RewardKind, ""), "No");
  EXPECT_FALSE(gm().IsGameEnded);
  EXPECT_EQ(ui().MissionTime, 150);
  EXPECT_FLOAT_EQ(Find("DescriptionPanel")->transform().localScale().x, 1.0f);
  engine.RunFor(1.0);
  EXPECT_EQ(Texts("MissionDescriptionText").size(), 21u) << "typing again";
}

TEST_F(MissionUITest, PauseThenHomeLoadsTheMenuThroughTheLoadingScreenAtTimeScaleZero) {
  StartMission(kMission150);
  engine.RunFor(8);
  Press("OnPauseClick");
  Press("OnHomeClick");
  EXPECT_TRUE(Find("LoadingPanel")->activeSelf());
  EXPECT_TRUE(Find("LoadingWindow")->activeSelf());
  // The time scale is still 0 during these frames, so the bar can only reach 1 if its progress
  // does not depend on scaled time.
  engine.RunFrames(4);
  EXPECT_EQ(Time::timeScale, 0.0f);
  EXPECT_EQ(LoadingManager::instance()->loadingBar->fillAmount, 1.0f) << "the screen advances while paused";
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "GamePlay") << "until the continue button";
  Press("SwitchScene");
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "MainMenu");
  // One frame runs in the new scene before the time scale and the flag are checked.
  engine.Frame();
  EXPECT_EQ(Time::timeScale, 1.0f);
  EXPECT_FALSE(gm().IsNextLevelCicked);
}

TEST_F(MissionUITest, NextAfterACompletionOpensTheMenuFlaggedAndTheMenuClearsTheFlag) {
  StartMission(kMission150);
  engine.RunFor(8);
  ui().MissionComplete();
  engine.RunFor(2.1);
  Press("OnNextLevelClick");
  EXPECT_TRUE(gm().IsNextLevelCicked);
  engine.RunFrames(3);
  Press("SwitchScene");
  engine.Frame();
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "MainMenu");
  EXPECT_EQ(Time::timeScale, 1.0f);
  EXPECT_FALSE(gm().IsNextLevelCicked);
  // The menu opened from next has the newest unlocked mission selected already; its two play buttons start it
  // with the first dog through LoadingSimple.
  int newest = 0;
  // Takes the Id of the last unlocked level before the first locked one: with levels 1 to 5 open
  // and 6 locked it gives 5. Anything after the first locked level is ignored, and 0 remains if
  // the first is locked.
  for (const auto& level : gm().LevelsDataList) {
    if (level.IsLocked) break;
    newest = level.Id;
  }
  ASSERT_NE(gm().SelectedLevel, nullptr);
  EXPECT_EQ(gm().SelectedLevel->Id, newest);
  engine.RunFor(0.6);
  Press("OnDogSelectionPlayClicked");
  engine.RunFor(0.6);
  Press("OnLevelSelectionPlayClicked");
  // Polls for the scene by name instead of running a fixed number of frames, so the test does not
  // depend on how long the loading scene takes within the limit.
  ASSERT_TRUE(RunUntil([&] { return SceneManager::GetActiveScene()->name() == "GamePlay"; }, 2));
  EXPECT_EQ(gm().SelectedLevel->Id, newest);
  EXPECT_EQ(gm().SelectedDog->Id, 1);
}

TEST_F(MissionUITest, TheRatingPromptThanksBelowFourStarsSubmitsFromFourAndNeverReturnsOnceSubmitted) {
  // Draws the row of stars as text, one character for each button in the order of Stars, so a
  // rating of 3 reads "***..".
  auto starSprites = [] {
    std::string s;
    for (Button* b : RateUs::instance()->Stars) s += b->GetComponent<Image>()->sprite == "star_filled" ? '*' : '.';
    return s;
  };
  // Plays a whole mission each time, so that the decision to open the prompt is made afresh
  // against the RateUs value the previous round left stored.
  auto completeOnce = [&](int mission) {
    StartMission(mission);
    engine.RunFor(7);
    ui().MissionComplete();
    engine.RunFor(3.1);
  };
  completeOnce(kMission150);
  ASSERT_TRUE(Find("RateUsPanel")->activeSelf());
  // All five stars are filled before any touch, which is the starting state that lets an untouched
  // prompt be submitted as a good rating.
  EXPECT_EQ(starSprites(), "*****");
  EXPECT_TRUE(Find("SubmitButton")->activeSelf());
  Press("Rate", 3);
  EXPECT_EQ(starSprites(), "***..");
  EXPECT_FALSE(Find("SubmitButton")->activeSelf());
  EXPECT_TRUE(Find("ThanksButton")->activeSelf());
  Press("Thanks");
  EXPECT_FALSE(Find("RateUsPanel")->activeSelf());
  // Thanks leaves the stored value at 0, and that is why the next completion may ask again.
  EXPECT_EQ(Prefs::GetInt(PrefKeys::RateUs, 0), 0);
  EXPECT_TRUE(Events("url").empty());

  completeOnce(kMission150);
  ASSERT_TRUE(Find("RateUsPanel")->activeSelf()) << "opens again after thanks";
  Press("Rate", 5);
  EXPECT_EQ(starSprites(), "*****");
  Press("Submit");
  EXPECT_FALSE(Find("RateUsPanel")->activeSelf());
  EXPECT_EQ(Prefs::GetInt(PrefKeys::RateUs, 0), 1);
  // The thanks round opened no url, so the single event can only come from this submit.
  ASSERT_EQ(Events("url").size(), 1u);
  EXPECT_EQ(Events("url")[0]["value"], "https://play.google.com/store/apps/details?id=com.airportk9.sniffer");

  completeOnce(kMission150);
  EXPECT_FALSE(Find("RateUsPanel")->activeSelf()) << "a submitted rating never opens the prompt again";
}

TEST_F(MissionUITest, SubmitWithoutTouchingTheStarsCountsAsAGoodRating) {
  StartMission(kMission150);
  engine.RunFor(7);
  ui().MissionComplete();
  engine.RunFor(3.1);
  // Rate is never pressed here, so the submit goes out with the stars as the prompt first showed
  // them.
  Press("Submit");
  EXPECT_EQ(Prefs::GetInt(PrefKeys::RateUs, 0), 1);
}

TEST_F(MissionUITest, WatchAVideoDoesNothingWithoutNetworkAndPicksTheRewardKindWithIt) {
  // The video buttons are a phone's: the desktop has no ad videos and does not show them.
  test::AsPhone phone;
  StartMission(kMission150);
  engine.RunFor(7);
  ui().MissionComplete();
  engine.RunFor(2.1);
  struct Row {
    bool network;
    const char* handler;
    const char* kind;  // nullptr: nothing written
  };
  const Row rows[] = {{false, "WatchVideo", nullptr},
                      {false, "WatchVideo1000", nullptr},
                      {true, "WatchVideo", "Single"},
                      {true, "WatchVideo1000", "Single1000"}};
  for (const Row& row : rows) {
    // Each row must see its own writes only; without this the "Single" of the third row would
    // still be counted in the fourth.
    events.clear();
    Device::SetNetworkReachable(row.network);
    Press(row.handler);
    auto writes = Events("pref", "key", "R");
    if (!row.kind) {
      EXPECT_TRUE(writes.empty()) << row.handler;
    } else {
      // Stops the test unless there is exactly one write, which also keeps the index below in
      // range.
      ASSERT_EQ(writes.size(), 1u) << row.handler;
      EXPECT_EQ(writes[0]["value"], row.kind);
    }
  }
}

TEST_F(MissionUITest, ThePausePanelLoadsTheStoredSettingsAndSavesWithoutClosing) {
  // The settings are stored before the mission starts, so the panel has values other than the
  // defaults to load.
  Prefs::SetInt(PrefKeys::Quality, 2);
  Prefs::SetFloat(PrefKeys::BgMusicVolume, -20);
  StartMission(kMission150);
  engine.RunFor(7);
  Press("OnPauseClick");
  EXPECT_EQ(ui().GraphicsText->text.str(), "High");
  EXPECT_EQ(Device::qualityLevel(), 2);
  EXPECT_TRUE(Find("highHover")->activeSelf());
  EXPECT_FALSE(Find("mediumHover")->activeSelf());
  // The percent scale of every settings screen: -20 dB stored shows 32 %, nothing stored 100 %.
  EXPECT_NEAR(ui().BgMusicVolume->value(), 31.62f, 0.01f);
  EXPECT_FLOAT_EQ(ui().SoundVolume->value(), 100);
  EXPECT_EQ(test::PercentLabelOf(ui().BgMusicVolume), "32 %");
  EXPECT_EQ(test::PercentLabelOf(ui().SoundVolume), "100 %");
  EXPECT_EQ(test::PercentLabelOf(ui().MasterVolume), "100 %");
  EXPECT_EQ(ui().GraphicsDetailText->text.str(), QualityDetail(2));
  // A tap three quarters along the master slider: "75 %", stored as about -5 dB by save.
  ASSERT_FALSE(test::TapSliderAt(ui().MasterVolume, 0.75f));
  EXPECT_EQ(test::PercentLabelOf(ui().MasterVolume), "75 %");
  Press("OnLowGraphicsButtonClick");
  EXPECT_EQ(ui().GraphicsText->text.str(), "Low");
  EXPECT_TRUE(Find("lowHover")->activeSelf());
  EXPECT_EQ(Device::qualityLevel(), 2) << "nothing applied before save";
  // The fallback of -1 is no quality level, so a missing entry cannot pass for a stored one. The
  // 99 used for the volumes below works the same way.
  EXPECT_EQ(Prefs::GetInt(PrefKeys::Quality, -1), 2);
  Press("OnSaveSettingsButtonClick");
  // The tolerance of 0.2 dB accepts slider positions from about 74.1 to 75.9 %, so the tap need
  // not land exactly on 75.
  EXPECT_NEAR(Prefs::GetFloat(PrefKeys::MasterVolume, 99), -5, 0.2f);
  // Saving from the rounded label would fail here: 32 % converts back to about -19.79 dB, far
  // outside the tolerance.
  EXPECT_NEAR(Prefs::GetFloat(PrefKeys::BgMusicVolume, 99), -20, 1e-3f) << "an untouched slider keeps its dB";
  EXPECT_EQ(Device::qualityLevel(), 0);
  EXPECT_EQ(Prefs::GetInt(PrefKeys::Quality, -1), 0);
  EXPECT_TRUE(Find("MissionPausePanel")->activeSelf()) << "the pause panel stays open";
  // The save changed the quality level held by Device, so it is put back at the end.
  Device::ResetQuality();
}

// The captions switch sits under the pause panel's mute switch: the arrow keys reach it from there, a press flips
// it, stores and saves it at once, and the label and the sound manager agree.
TEST_F(MissionUITest, ThePausePanelCaptionsSwitchIsReachedFromMuteAndStoredAtOnce) {
  StartMission(kMission150);
  engine.RunFor(7);
  Press("OnPauseClick");
  ASSERT_NE(ui().CaptionsText, nullptr);
  EXPECT_EQ(ui().CaptionsText->text.str(), "CAPTIONS: OFF");
  Component* mute = nullptr;
  // Looks the switch up by the handler it is bound to; the focus has to be on it first, since the
  // move down starts from the focused widget.
  for (Button* b : FindObjectsOfType<Button>())
    if (b->binding.handler == "OnMuteButtonClick") mute = b;
  ASSERT_TRUE(UI::SetFocus(mute));
  ASSERT_TRUE(UI::MoveFocus(FocusDir::Down));
  ASSERT_NE(UI::FocusedWidget(), nullptr);
  EXPECT_EQ(UI::FocusedWidget()->gameObject()->name, "CaptionsButton");
  // Cleared just before the press, so the one flush counted below belongs to the captions switch
  // and not to anything earlier.
  events.clear();
  ASSERT_FALSE(UI::PressFocused());
  EXPECT_EQ(ui().CaptionsText->text.str(), "CAPTIONS: ON");
  EXPECT_TRUE(SoundManager::CaptionsOn());
  EXPECT_EQ(Prefs::GetInt(PrefKeys::Captions, 0), 1);
  EXPECT_EQ(Events("flush").size(), 1u);
  ASSERT_TRUE(UI::MoveFocus(FocusDir::Up));
  EXPECT_EQ(UI::FocusedWidget()->gameObject()->name, "MuteButton");
  // The second flip calls the handler by name instead of going through the focus, and it leaves
  // captions off at the end of the test.
  Press("OnCaptionsButtonClick");
  EXPECT_EQ(ui().CaptionsText->text.str(), "CAPTIONS: OFF");
  EXPECT_FALSE(SoundManager::CaptionsOn());
}

// The pause panel's quality buttons as the pointer reaches them, each saved from a different stored level: each
// shows, applies and stores its own level, and the panel stays open.
TEST_F(MissionUITest, EachPauseQualityButtonTappedAndSavedStoresItsOwnLevel) {
  struct Case {
    const char* handler;
    const char* hover;
    int level;
  };
  const Case cases[] = {{"OnLowGraphicsButtonClick", "lowHover", 0},
                        {"OnMediumGraphicsButtonClick", "mediumHover", 1},
                        {"OnHighGraphicsButtonClick", "highHover", 2}};
  StartMission(kMission150);
  engine.RunFor(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    // Picks a stored level that always differs from the one being tested: 0 starts from 2, 1 from
    // 0 and 2 from 1. A save that stored nothing would therefore be noticed.
    const int before = (c.level + 2) % 3;
    // Written before the pause panel opens, because opening it is what loads the stored quality.
    Prefs::SetInt(PrefKeys::Quality, before);
    Press("OnPauseClick");
    Button* button = nullptr;
    for (Button* b : FindObjectsOfType<Button>())
      if (b->binding.handler == c.handler) button = b;
    ASSERT_NE(button, nullptr);
    // Taps the middle of the button's rectangle on the canvas, so its place on the screen is
    // tested along with its handler.
    ASSERT_FALSE(UI::Tap(button->GetComponent<UIElement>()->CanvasRect().center()));
    EXPECT_TRUE(Find(c.hover)->activeSelf());
    EXPECT_EQ(Prefs::GetInt(PrefKeys::Quality, -1), before) << "nothing stored before save";
    Press("OnSaveSettingsButtonClick");
    EXPECT_EQ(Prefs::GetInt(PrefKeys::Quality, -1), c.level);
    EXPECT_EQ(Device::qualityLevel(), c.level);
    EXPECT_TRUE(Find("MissionPausePanel")->activeSelf());
    // Saving leaves the panel open, so it is closed here and the next round opens it anew with its
    // own stored level.
    Press("OnResumeClick");
  }
  Device::ResetQuality();
}

}  // namespace
}  // namespace k9
