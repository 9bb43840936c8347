// The main menu's navigation on the real "MainMenu" scene, headless on the simulated clock, driven through the
// pointer path (`press`), the back key and scripts, and read back from the trace: the two-step quit, the
// settings pop-up closed by back, the return through the next button, the hint hand, privacy, the exit button,
// free cash without network, and a paused mission left through home.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "game/pref_keys.h"
#include "menu/main_view.h"
#include "platform/core/content.h"
#include "platform/core/time.h"
#include "platform/ui/widgets.h"
#include "support/as_phone.h"
#include "support/menu_world.h"
#include "support/press.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

using test::MenuWorld;
using test::Press;

double TimeOf(const nlohmann::ordered_json& e) { return e["t"].get<double>(); }

class MenuNavigationTest : public ::testing::Test {
 protected:
  test::TempDir dir;
};

// The scene start: time scale 1, the menu music on and the mission music off, the stored cash on the three
// labels, the dog panel sliding in over the main-menu panel, the dog camera, the garage visit reported.
TEST_F(MenuNavigationTest, SceneStart) {
  MenuWorld w(dir.path());
  Prefs::SetInt(PrefKeys::FreeCash, 4321);
  w.Boot();
  MainView& v = w.view();
  EXPECT_EQ(static_cast<float>(Time::timeScale), 1.0f);
  EXPECT_EQ(w.Count("sound", "loop", "menu_music"), 1u);
  for (Text* t : {v.CashTextMainMenu, v.CashTextBoatPanel, v.CashTextLevelsPanel}) EXPECT_EQ(t->text.str(), "4321");
  auto slides = w.Events("panel");
  ASSERT_EQ(slides.size(), 1u);
  EXPECT_EQ(slides[0]["in"], "DogPanel");
  EXPECT_EQ(slides[0]["out"], "MainMenuPanel");
  EXPECT_NEAR(v.DogPanel->transform().localPosition().y, 0, 1e-3);
  EXPECT_TRUE(v.IsDogSelectionOn);
  EXPECT_FALSE(v.IsLevelSelectionOn);
  EXPECT_TRUE(v.DogAndCamera->GetBool("DogCamera"));
  EXPECT_EQ(w.Count("analytics", "progression1", "OpenGarageDogGame"), 1u);
  // A back-button argument outside 0..2 only clicks.
  w.trace.clear();
  v.OnBackClicked(7);
  EXPECT_EQ(w.Clicks(), 1u);
  EXPECT_EQ(w.Count("popup") + w.Count("panel"), 0u);
  EXPECT_TRUE(v.IsDogSelectionOn);
}

// Right after start: quit pop-up, closed, press-again message, its 3-s window closing by itself, opened again,
// and a press inside it quitting. The same script runs the shipped game (see menu_scenarios_test.cpp).
TEST_F(MenuNavigationTest, BackKeyTwoStepQuit) {
  MenuWorld w(dir.path());
  SceneManager::LoadScene(kBootScene);
  EXPECT_EQ(w.RunScriptFile(test::ScenarioFile("menu_back_quit.k9")), 0);
  ASSERT_TRUE(w.engine->quitRequested());

  auto again = w.Events("popup", "name", "PressAgainMsg");
  ASSERT_EQ(again.size(), 3u);  // on, off after 3 s, on again (the quit comes inside the second window)
  EXPECT_EQ(again[0]["op"], "on");
  EXPECT_EQ(again[1]["op"], "off");
  EXPECT_NEAR(TimeOf(again[1]) - TimeOf(again[0]), 3.0, 0.02);
  EXPECT_EQ(again[2]["op"], "on");
  auto quit = w.Events("popup", "name", "QuitPopUp");
  ASSERT_EQ(quit.size(), 2u);
  EXPECT_EQ(quit[0]["op"], "on");
  EXPECT_EQ(quit[1]["op"], "off");
  // Every back press in the menu made the click sound; the first one twice, as the back step clicks and the
  // quit pop-up's OnBackClicked(0) clicks again: five presses, six clicks.
  double menuStart = TimeOf(w.Events("scene", "name", "MainMenu").at(0));
  size_t clicks = 0;
  for (const auto& e : w.Events("sound", "clip", "button_click")) clicks += TimeOf(e) >= menuStart ? 1 : 0;
  EXPECT_EQ(clicks, 6u);
}

// Back with the settings pop-up open over the mission list closes only the pop-up and puts the stored volumes
// back on the mixer; the next back returns to the dog selection.
TEST_F(MenuNavigationTest, SettingsPopUpClosedByBackRestoresStoredVolumes) {
  MenuWorld w(dir.path());
  Prefs::SetFloat(PrefKeys::BgMusicVolume, -10);
  Prefs::SetFloat(PrefKeys::SoundVolume, -4);
  w.Boot();
  MainView& v = w.view();
  Press("OnDogSelectionPlayClicked");
  w.engine->RunFor(0.5);
  ASSERT_TRUE(v.IsLevelSelectionOn);
  Press("OnSettingsButtonClicked");
  w.engine->RunFor(0.4);
  ASSERT_TRUE(v.IsSettingsOn);
  EXPECT_NEAR(v.BgMusicVolume->value(), 56.23f, 0.01f);  // -10 dB on the percent scale
  // The player drags the music down to 20 % (-27.96 dB): the mixer follows at once.
  v.BgMusicVolume->SetValue(20);
  v.SoundVolume->SetValue(25);
  auto mixer = w.Events("mixer", "param", "musicVolume");
  ASSERT_FALSE(mixer.empty());
  EXPECT_NEAR(mixer.back()["value"].get<float>(), -27.96f, 0.01f);

  w.trace.clear();
  Input::InjectKeyPress(Key::Back);
  w.engine->RunFor(0.5);
  EXPECT_FALSE(v.IsSettingsOn);
  EXPECT_TRUE(v.IsLevelSelectionOn);  // only the pop-up closed
  EXPECT_EQ(w.Count("popup", "name", "SettingsPanel"), 1u);
  EXPECT_EQ(w.Count("panel"), 0u);
  auto music = w.Events("mixer", "param", "musicVolume");
  auto sound = w.Events("mixer", "param", "gameSound");
  ASSERT_EQ(music.size(), 1u);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_FLOAT_EQ(music[0]["value"].get<float>(), -10);
  EXPECT_FLOAT_EQ(sound[0]["value"].get<float>(), -4);
  EXPECT_EQ(w.Count("pref", "key", "_bgMusicVolume"), 0u);  // nothing stored

  Input::InjectKeyPress(Key::Back);
  w.engine->RunFor(0.5);
  EXPECT_FALSE(v.IsLevelSelectionOn);
  EXPECT_TRUE(v.IsDogSelectionOn);
  auto slides = w.Events("panel");
  ASSERT_EQ(slides.size(), 1u);
  EXPECT_EQ(slides[0]["in"], "DogPanel");
  EXPECT_EQ(slides[0]["out"], "LevelsPanel");
  EXPECT_NEAR(v.DogPanel->transform().localPosition().y, 0, 1e-3);
  EXPECT_NEAR(v.LevelsPanel->transform().localPosition().y, -3000, 1e-3);
}

// Leaving a finished mission through next: the dog panel slides in after 0.1 s, the newest unlocked mission is
// already selected, the hint hand shows on the first visit after start only.
TEST_F(MenuNavigationTest, ReturnThroughNextSelectsNewestMissionAfterATenthOfASecond) {
  MenuWorld w(dir.path());
  Prefs::SetInt("Level2_isLocked", 0);
  Prefs::SetInt("Level3_isLocked", 0);
  SceneManager::LoadScene(kBootScene);
  w.engine->RunFrames(3);
  w.gm().IsNextLevelCicked = true;
  double opened = Time::time;
  w.OpenMenu();
  w.engine->RunFor(0.5);
  EXPECT_FALSE(w.gm().IsNextLevelCicked);
  ASSERT_NE(w.gm().SelectedLevel, nullptr);
  EXPECT_EQ(w.gm().SelectedLevel->Id, 3);
  EXPECT_EQ(w.view().maxLevelUnlockedIndex(), 2);
  auto slides = w.Events("panel");
  ASSERT_EQ(slides.size(), 1u);
  EXPECT_EQ(slides[0]["in"], "DogPanel");
  EXPECT_EQ(slides[0]["out"], "DummyPanel");
  EXPECT_NEAR(TimeOf(slides[0]) - opened, 0.1 + 2.0 / 60, 1.5 / 60);
  EXPECT_TRUE(w.view().IsDogSelectionOn);
  EXPECT_TRUE(w.view().HandPng->activeSelf());  // the first visit of this run

  // A second visit in the same run (home from a mission): no hint hand.
  w.OpenMenu();
  EXPECT_FALSE(w.view().HandPng->activeSelf());
  EXPECT_FALSE(w.gm().IsGameFirstLoop);
}

// Privacy accepted, then the next back press falls through to the rows after the privacy row; the exit button
// opens the quit pop-up without a click while yes / no click; free cash without network writes no "R".
TEST_F(MenuNavigationTest, PrivacyExitButtonAndFreeCashWithoutNetwork) {
  MenuWorld w(dir.path());
  w.Boot();
  MainView& v = w.view();
  Press("OnBackClicked", 1);  // the dog panel's back button: main-menu panel, top level
  w.engine->RunFor(0.6);
  EXPECT_FALSE(v.IsDogSelectionOn);
  EXPECT_FALSE(v.DogAndCamera->GetBool("DogCamera"));  // ShowMain after 0.5 s
  Press("OnPrivacyPolicyButtonClicked");
  w.engine->RunFrames(1);
  EXPECT_TRUE(v.PrivacyPanel->activeSelf());
  Press("OnAcceptClick");
  w.engine->RunFrames(1);
  EXPECT_FALSE(v.PrivacyPanel->activeSelf());
  EXPECT_EQ(Prefs::GetInt(PrefKeys::Privacy, 0), 1);
  Input::InjectKeyPress(Key::Back);
  w.engine->RunFrames(2);
  EXPECT_TRUE(v.CanQuitGame);  // the press-again row
  w.engine->RunFor(3.2);
  EXPECT_FALSE(v.CanQuitGame);

  w.trace.clear();
  Press("OnExitClick");
  EXPECT_EQ(w.Clicks(), 0u);
  EXPECT_EQ(w.Count("popup", "name", "QuitPopUp"), 1u);
  EXPECT_TRUE(v.IsQuitOn);
  w.engine->RunFor(0.4);
  Press("OnExitYesNoClick", 0);
  EXPECT_EQ(w.Clicks(), 1u);
  EXPECT_FALSE(v.IsQuitOn);
  EXPECT_FALSE(w.engine->quitRequested());

  // The free-cash video runs only where ads do: on a phone.
  EXPECT_FALSE(GameObject::Find("MainFreeCashButton")) << "not on a desktop's screen";
  test::AsPhone phone;
  w.OpenMenu();
  Press("OnBackClicked", 1);
  w.engine->RunFor(0.6);
  w.trace.clear();
  w.engine->RunFor(0.4);
  Press("OnFreeCashClicked");
  w.engine->RunFor(0.4);
  EXPECT_TRUE(w.view().IsWatchAdOn);
  Press("OnWatchAdClicked");
  w.engine->RunFor(0.4);
  EXPECT_FALSE(w.view().IsWatchAdOn);
  auto pops = w.Events("popup", "name", "WatchAdPopUp");
  ASSERT_EQ(pops.size(), 2u);
  EXPECT_EQ(pops[1]["op"], "off");
  EXPECT_EQ(w.Count("pref", "key", "R"), 0u);
  EXPECT_FALSE(Prefs::HasKey(PrefKeys::RewardKind));
  EXPECT_EQ(w.Count("ad"), 0u);
  EXPECT_EQ(w.Count("notice", "text", "No video available"), 1u) << "the player is told why nothing comes";
}

// Every menu pop-up pops open as the mission's do: one ui_pop with the opening (the same frame as its `popup`
// "on"), none with the closing, and the click sounds stay the buttons' own.
TEST_F(MenuNavigationTest, EachPopUpOpensWithAPopAndClosesWithout) {
  struct Case {
    const char* popUp;
    const char* open;
    const char* close;
    std::optional<int> closeArg;
  };
  const Case cases[] = {{"SettingsPanel", "OnSettingsButtonClicked", "OnSaveSettingsButtonClick", std::nullopt},
                        {"QuitPopUp", "OnExitClick", "OnExitYesNoClick", 0},
                        {"PressAgainMsg", nullptr, nullptr, std::nullopt}};
  MenuWorld w(dir.path());
  w.Boot();
  Press("OnBackClicked", 1);
  w.engine->RunFor(0.6);
  Press("OnPrivacyPolicyButtonClicked");  // accepted, so that the back key comes to the press-again row
  w.engine->RunFrames(1);
  Press("OnAcceptClick");
  w.engine->RunFrames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.popUp);
    w.trace.clear();
    if (c.open)
      Press(c.open);
    else
      Input::InjectKeyPress(Key::Back);  // the first back press at the top: "press again to quit"
    w.engine->RunFrames(2);
    auto opened = w.Events("popup", "name", c.popUp);
    auto pops = w.Events("sound", "clip", "ui_pop");
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_EQ(TimeOf(pops[0]), TimeOf(opened[0]));
    w.engine->RunFor(c.open ? 0.4 : 3.2);  // the press-again notice closes by itself
    if (c.close) Press(c.close, c.closeArg);
    w.engine->RunFor(0.4);
    EXPECT_EQ(w.Count("popup", "name", c.popUp), 2u) << "opened and closed";
    EXPECT_EQ(w.Count("sound", "clip", "ui_pop"), 1u) << "a closing makes no pop";
  }
}

// With the network up the same request asks for the free-cash video and marks the reward kind.
TEST_F(MenuNavigationTest, FreeCashWithNetworkStoresRewardKind) {
  MenuWorld w(dir.path());
  test::AsPhone phone;
  Device::SetNetworkReachable(true);
  w.Boot();
  Press("OnFreeCashClicked");
  w.engine->RunFor(0.4);
  Press("OnWatchAdClicked");
  w.engine->RunFrames(1);
  EXPECT_EQ(Prefs::GetString(PrefKeys::RewardKind, ""), "Single");
}

// A paused mission (time scale 0) left through home: the menu runs at time scale 1, so its delayed calls and
// game-time waits run (the press-again message closes after 3 s). The mission scene here is the real "GamePlay";
// its pause is the time scale the pause button sets, and home's load is the scene load it ends in.
TEST_F(MenuNavigationTest, PausedMissionLeftThroughHomeRunsTheMenuAtTimeScaleOne) {
  MenuWorld w(dir.path());
  SceneManager::LoadScene(kBootScene);
  w.engine->RunFrames(3);
  GameManager& gm = w.gm();
  gm.SelectedLevel = &gm.LevelsDataList[1];
  gm.SelectedDog = &gm.DogsDataList[0];
  SceneManager::LoadScene("GamePlay");
  w.engine->RunFor(2);
  ASSERT_EQ(SceneManager::GetActiveScene()->name(), "GamePlay");
  Time::timeScale = 0.0f;
  w.engine->RunFor(0.5);
  w.trace.clear();
  w.OpenMenu();
  EXPECT_EQ(static_cast<float>(Time::timeScale), 1.0f);
  auto scales = w.Events("timescale");
  ASSERT_EQ(scales.size(), 1u);
  EXPECT_EQ(scales[0]["value"].get<float>(), 1.0f);

  MainView& v = w.view();
  w.engine->RunFor(0.5);
  Input::InjectKeyPress(Key::Back);  // quit pop-up
  w.engine->RunFor(0.5);
  Input::InjectKeyPress(Key::Back);  // closed
  w.engine->RunFor(0.5);
  Input::InjectKeyPress(Key::Back);  // press-again window
  w.engine->RunFor(0.5);
  EXPECT_TRUE(v.CanQuitGame);
  w.engine->RunFor(3);
  EXPECT_FALSE(v.CanQuitGame);
  EXPECT_NEAR(v.QuitPopUp->transform().localScale().x, 0, 1e-4);
}

// Bad scene data: a field of the wrong type is logged with its key and the default is used; the menu still runs.
TEST_F(MenuNavigationTest, BadSceneFieldsFallBackToDefaults) {
  auto content = dir.path() / "content";
  std::filesystem::copy(Content::Dir(), content, std::filesystem::copy_options::recursive);
  auto file = content / "scenes" / "mainmenu.json";
  nlohmann::json scene = nlohmann::json::parse(std::ifstream(file));
  for (auto& o : scene["objects"])
    if (o["name"] == "MainView") o["components"][0]["EaseTime"] = "slow", o["components"][0]["Middle"] = 5;
  std::ofstream(file) << scene.dump();
  auto saved = Content::Dir();
  Content::SetDir(content);
  {
    MenuWorld w(dir.path());
    w.Boot();
    EXPECT_FLOAT_EQ(w.view().EaseTime, 0.4f);
    EXPECT_EQ(w.view().Middle, nullptr);
    bool logged = false;
    for (const auto& e : w.Events("log"))
      logged = logged || e.value("text", "").find("\"EaseTime\" must be a number") != std::string::npos;
    EXPECT_TRUE(logged);
    Press("OnRightArrowButtonClicked");  // the carousel copes without its middle point
    EXPECT_EQ(w.view().selectedIndex(), 1);
  }
  Content::SetDir(saved);
}

}  // namespace
}  // namespace k9
