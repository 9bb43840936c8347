// A play-through from boot on the real scenes: boot, continue, dog selection, mission list, mission 1 won by the
// bot, back to the menu as the next button leaves (mission 2 selected and reading "New"); then, with cash stored
// for it, dog 2 bought and mission 2 played with it. The next button is the complete panel's own, pressed
// through the pointer path once the panel is up.
#include <gtest/gtest.h>

#include <string>

#include "game/pref_keys.h"
#include "menu/main_view.h"
#include "mission/bot.h"
#include "platform/core/time.h"
#include "platform/ui/widgets.h"
#include "support/menu_world.h"
#include "support/press.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

using test::MenuWorld;
using test::Press;

// Lets the bot play the running mission until it ends (at most `seconds` of simulated time).
std::string PlayOut(MenuWorld& w, double seconds) {
  MissionBot bot(*w.engine);
  for (int f = 0; f < static_cast<int>(seconds * 60) && bot.outcome().empty(); ++f) w.engine->Frame();
  return bot.outcome();
}

TEST(MenuPlayThrough, BootToMissionOneWonThenDogTwoBoughtAndPlayed) {
  test::TempDir dir;
  MenuWorld w(dir.path());
  SceneManager::LoadScene(kBootScene);
  ASSERT_EQ(w.RunScriptFile(test::ScenarioFile("menu_to_mission.k9")), 0);
  ASSERT_EQ(w.gm().SelectedLevel->Id, 1);
  ASSERT_EQ(w.gm().SelectedDog->Id, 1);
  ASSERT_EQ(PlayOut(w, 400), "complete");
  auto outcome = w.Events("mission", "outcome", "complete");
  ASSERT_EQ(outcome.size(), 1u);
  EXPECT_EQ(outcome[0]["level"], 1);
  w.engine->RunFor(3);
  EXPECT_FALSE(w.gm().LevelsDataList[1].IsLocked);
  int32_t cash = w.gm().Currency;

  // The complete panel comes up a moment after the outcome; its next button is pressed once it shows.
  auto panelShown = [] {
    GameObject* panel = GameObject::FindIncludingInactive("MissionCompletePanel");
    return panel && panel->activeInHierarchy();
  };
  for (int i = 0; i < 600 && !panelShown(); ++i) w.engine->Frame();
  ASSERT_TRUE(panelShown());
  w.engine->RunFor(1);
  // The rating prompt covers the panel after a win; the player gives three stars and thanks, then presses next.
  Press("Rate", 3);
  w.engine->RunFor(0.2);
  Press("Thanks");
  w.engine->RunFor(0.5);
  Press("OnNextLevelClick");
  EXPECT_TRUE(w.gm().IsNextLevelCicked);
  // The loading panel prepares the menu; its continue button lets it take over.
  w.engine->RunFor(2);
  Press("SwitchScene");
  for (int i = 0; i < 600 && SceneManager::GetActiveScene()->name() != "MainMenu"; ++i) w.engine->Frame();
  ASSERT_EQ(SceneManager::GetActiveScene()->name(), "MainMenu");
  w.engine->RunFor(0.5);
  ASSERT_NE(MainView::Instance(), nullptr);
  EXPECT_EQ(static_cast<float>(Time::timeScale), 1.0f);
  EXPECT_EQ(w.view().selectedIndex(), 0);
  EXPECT_EQ(w.gm().SelectedLevel->Id, 2);
  EXPECT_EQ(w.view().LevelText[0]->text.str(), "Completed");
  EXPECT_EQ(w.view().LevelText[1]->text.str(), "New");

  // Cash for dog 2 stored, the dog bought with it, then mission 2 played with it.
  const int price = w.gm().DogsDataList[1].Price;
  w.gm().UpdateCurrencyStatus(price - cash);
  w.engine->RunFrames(1);
  EXPECT_EQ(w.view().CashTextBoatPanel->text.str(), std::to_string(price));
  Press("OnRightArrowButtonClicked");
  w.engine->RunFor(0.3);
  Press("OnBuyButtonYesClicked");
  EXPECT_EQ(w.gm().Currency, 0);
  w.engine->RunFor(0.3);
  Press("OnDogSelectionPlayClicked");
  w.engine->RunFor(0.5);
  Press("OnLevelSelectionPlayClicked");
  for (int i = 0; i < 600 && SceneManager::GetActiveScene()->name() != "GamePlay"; ++i) w.engine->Frame();
  ASSERT_EQ(SceneManager::GetActiveScene()->name(), "GamePlay");
  EXPECT_EQ(w.gm().SelectedDog->Id, 2);
  EXPECT_EQ(w.gm().SelectedLevel->Id, 2);
  EXPECT_EQ(PlayOut(w, 400), "complete");
  EXPECT_EQ(w.Count("mission", "outcome", "complete"), 2u);
}

}  // namespace
}  // namespace k9
