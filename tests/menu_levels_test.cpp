// The mission list on the real "MainMenu" scene: labels, highlight, selection, description and shake at first
// start, with missions 1-4 and with all fifteen unlocked; a press on a "Completed" mission; opening the list
// again (one shake on the newest button, not two); play showing the loading panel at once and loading 0.8 s
// later; the stand-alone list.
#include <gtest/gtest.h>

#include <string>

#include "app/focus_keys.h"
#include "game/pref_keys.h"
#include "menu/level_selection.h"
#include "menu/main_view.h"
#include "platform/input/input.h"
#include "platform/ui/focus.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"
#include "support/menu_world.h"
#include "support/press.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

using test::MenuWorld;
using test::Press;

// Missions 1..unlocked open in the store before the game starts.
void Unlock(int unlocked) {
  for (int i = 2; i <= unlocked; ++i) Prefs::SetInt("Level" + std::to_string(i) + "_isLocked", 0);
}

class MenuLevelsTest : public ::testing::Test {
 protected:
  // Boots with `unlocked` missions open and opens the mission list from the dog selection.
  MenuWorld& Open(int unlocked) {
    world.emplace(dir.path());
    Unlock(unlocked);
    world->Boot();
    Press("OnDogSelectionPlayClicked");
    world->engine->RunFor(0.5);
    return *world;
  }
  test::TempDir dir;
  std::optional<MenuWorld> world;
};

struct ListCase {
  const char* name;
  int unlocked;  // missions 1..unlocked are open
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class MenuLevelsList : public MenuLevelsTest, public ::testing::WithParamInterface<ListCase> {};

// Missions before the newest unlocked read "Completed" (black, open sprite), the newest "New", the rest "Locked"
// (white, padlock, not pressable); the newest is highlighted, selected, described and shaking.
TEST_P(MenuLevelsList, LabelsSelectionAndShake) {
  const int newest = GetParam().unlocked;
  MenuWorld& w = Open(newest);
  MainView& v = w.view();
  ASSERT_EQ(v.Levels.size(), 15u);
  EXPECT_TRUE(v.IsLevelSelectionOn);
  EXPECT_EQ(v.maxLevelUnlockedIndex(), newest - 1);
  for (int i = 1; i <= 15; ++i) {
    SCOPED_TRACE("mission " + std::to_string(i));
    Text* label = v.LevelText[static_cast<size_t>(i - 1)];
    Button* b = v.Levels[static_cast<size_t>(i - 1)];
    GameObject* lock = b->transform()->Find("Lock")->gameObject();
    const char* want = i < newest ? "Completed" : i == newest ? "New" : "Locked";
    EXPECT_EQ(label->text.str(), want);
    EXPECT_EQ(label->color, i <= newest ? Color::Black() : Color::White());
    auto* labelImage = label->transform()->parent()->gameObject()->GetComponent<Image>();
    EXPECT_EQ(labelImage->sprite, i <= newest ? v.newsprite : v.locksprite);
    EXPECT_EQ(b->interactable, i <= newest);
    EXPECT_EQ(lock->activeSelf(), i > newest);
    EXPECT_EQ(v.LevelButtonGlow[static_cast<size_t>(i - 1)]->activeSelf(), i == newest);
    EXPECT_EQ(v.tweener()->RunningCount(b->gameObject(), MenuTweener::Kind::Shake), i == newest ? 1 : 0);
  }
  ASSERT_NE(w.gm().SelectedLevel, nullptr);
  EXPECT_EQ(w.gm().SelectedLevel->Id, newest);
  EXPECT_EQ(v.LevelsDescriptionText->text.str(), w.gm().LevelsDataList[static_cast<size_t>(newest - 1)].Description);
  if (newest < 15) {  // a locked mission cannot be pressed
    auto err = UI::Press("OnLevelButtonClick", newest + 1);
    EXPECT_TRUE(err);
    EXPECT_EQ(w.gm().SelectedLevel->Id, newest);
  }
  // The shake moves the newest button's scale, and always comes back to its rest scale of 1.
  Transform* t = v.Levels[static_cast<size_t>(newest - 1)]->transform();
  float maxOffset = 0;
  for (int f = 0; f < 60; ++f) {
    w.engine->Frame();
    maxOffset = std::max(maxOffset, std::abs(t->localScale().x - 1.0f));
  }
  EXPECT_GT(maxOffset, 0.005f);
  EXPECT_LE(maxOffset, 0.1f + 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuLevelsList,
                         ::testing::Values(ListCase{"FirstStart", 1}, ListCase{"FourUnlocked", 4},
                                           ListCase{"AllFifteen", 15}),
                         [](const auto& info) { return std::string(info.param.name); });

// All fifteen completed: the unlock walk stops at the list's end, so mission 15 still reads "New".
TEST_F(MenuLevelsTest, AllCompletedStillShowsTheLastAsNew) {
  MenuWorld& w = Open(15);
  EXPECT_EQ(w.view().LevelText[14]->text.str(), "New");
  EXPECT_EQ(w.view().LevelText[13]->text.str(), "Completed");
}

// A press on a "Completed" mission moves the highlight and the description and hides the hint hand; labels and
// the shake stay with the newest mission.
TEST_F(MenuLevelsTest, PressOnCompletedMission) {
  MenuWorld& w = Open(4);
  MainView& v = w.view();
  ASSERT_TRUE(v.HandPng->activeSelf());  // first visit after start
  w.trace.clear();
  Press("OnLevelButtonClick", 2);
  EXPECT_EQ(w.gm().SelectedLevel->Id, 2);
  EXPECT_EQ(v.LevelsDescriptionText->text.str(), w.gm().LevelsDataList[1].Description);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(v.LevelButtonGlow[static_cast<size_t>(i)]->activeSelf(), i == 1) << i;
  EXPECT_FALSE(v.HandPng->activeSelf());
  EXPECT_EQ(v.LevelText[1]->text.str(), "Completed");
  EXPECT_EQ(v.LevelText[3]->text.str(), "New");
  EXPECT_EQ(v.tweener()->RunningCount(v.Levels[3]->gameObject(), MenuTweener::Kind::Shake), 1);
  EXPECT_EQ(v.tweener()->RunningCount(v.Levels[1]->gameObject(), MenuTweener::Kind::Shake), 0);
  EXPECT_EQ(w.Clicks(), 1u);
}

// The keys walk the whole list: right from mission 1 takes the focus to each next mission in turn, and the list
// scrolls so that the focused one shows whole in its view; Return picks the last one; left walks back to the
// start with the list following.
TEST_F(MenuLevelsTest, TheArrowKeysWalkTheListAndItScrollsToTheFocus) {
  MenuWorld& w = Open(15);
  FocusKeys keys(*w.engine);
  MainView& v = w.view();
  const UIElement* view = GameObject::Find("LevelsScroll")->GetComponent<UIElement>();
  auto shows = [&](int i) {
    const Rect r = v.Levels[static_cast<size_t>(i)]->GetComponent<UIElement>()->CanvasRect();
    const Rect s = view->CanvasRect();
    return r.x >= s.x - 0.5f && r.x + r.width <= s.x + s.width + 0.5f;
  };
  ASSERT_FALSE(shows(14)) << "the last mission starts out of view";
  ASSERT_TRUE(UI::SetFocus(v.Levels[0].get()));
  for (int i = 1; i < 15; ++i) {
    Input::InjectKeyPress(Key::Right);
    w.engine->RunFrames(2);
    ASSERT_EQ(UI::FocusedWidget(), v.Levels[static_cast<size_t>(i)].get()) << "mission " << i + 1;
    EXPECT_TRUE(shows(i)) << "mission " << i + 1 << " scrolled into view";
  }
  EXPECT_FALSE(shows(0));
  Input::InjectKeyPress(Key::Return);
  w.engine->RunFrames(2);
  EXPECT_EQ(w.gm().SelectedLevel->Id, 15);
  for (int i = 13; i >= 0; --i) {
    Input::InjectKeyPress(Key::Left);
    w.engine->RunFrames(2);
    ASSERT_EQ(UI::FocusedWidget(), v.Levels[static_cast<size_t>(i)].get()) << "mission " << i + 1;
    EXPECT_TRUE(shows(i)) << "mission " << i + 1 << " scrolled into view";
  }
}

// A touch on the scrolling list hides the hint hand.
TEST_F(MenuLevelsTest, TouchOnTheListHidesTheHand) {
  MenuWorld& w = Open(1);
  ASSERT_TRUE(w.view().HandPng->activeSelf());
  auto* scroll = FindObjectOfType<ScrollRect>();
  ASSERT_NE(scroll, nullptr);
  Rect r = scroll->GetComponent<UIElement>()->CanvasRect();
  ASSERT_FALSE(UI::Tap({r.x + 5, r.y + 5}));  // a corner of the list, off every button
  EXPECT_FALSE(w.view().HandPng->activeSelf());
}

// Leaving the list and opening it again selects the newest mission again, and its button carries one shake,
// back at its rest scale when the new one starts (a second shake on top would drift the button's scale).
TEST_F(MenuLevelsTest, OpeningAgainReselectsNewestAndReplacesTheShake) {
  MenuWorld& w = Open(4);
  MainView& v = w.view();
  Press("OnLevelButtonClick", 2);
  w.engine->RunFor(0.23);  // mid-shake
  Input::InjectKeyPress(Key::Back);
  w.engine->RunFor(0.5);
  ASSERT_FALSE(v.IsLevelSelectionOn);
  GameObject* fourth = v.Levels[3]->gameObject();
  Press("OnDogSelectionPlayClicked");
  EXPECT_EQ(w.gm().SelectedLevel->Id, 4);
  EXPECT_TRUE(v.LevelButtonGlow[3]->activeSelf());
  EXPECT_FALSE(v.LevelButtonGlow[1]->activeSelf());
  EXPECT_EQ(v.tweener()->RunningCount(fourth, MenuTweener::Kind::Shake), 1);
  EXPECT_EQ(fourth->transform().localScale(), Vec3(1.0f));  // the replaced shake put the rest scale back
  // Over many cycles the scale keeps returning to 1: no drift from a shake reading another's offset.
  w.engine->RunFor(5.0);
  float worst = 0;
  for (int f = 0; f < 120; ++f) {
    w.engine->Frame();
    worst = std::max(worst, std::abs(fourth->transform().localScale().x - 1.0f));
  }
  EXPECT_LE(worst, 0.1f + 1e-4f);
}

// Play shows the loading panel at once and starts loading "GamePlay" 0.8 s later.
TEST_F(MenuLevelsTest, PlayShowsLoadingAtOnceAndLoadsLater) {
  MenuWorld& w = Open(1);
  MainView& v = w.view();
  w.trace.clear();
  double pressed = Time::time;
  Press("OnLevelSelectionPlayClicked");
  EXPECT_TRUE(v.LoadingPanel->activeSelf());
  w.engine->RunFor(0.7);
  EXPECT_EQ(w.Count("loading"), 0u);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "MainMenu");
  w.engine->RunFor(0.2);
  auto loads = w.Events("loading", "scene", "GamePlay");
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_NEAR(loads[0]["t"].get<double>() - pressed, 0.8, 1.5 / 60);
  for (int i = 0; i < 600 && SceneManager::GetActiveScene()->name() != "GamePlay"; ++i) w.engine->Frame();
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "GamePlay");
  EXPECT_EQ(w.gm().SelectedLevel->Id, 1);
  EXPECT_EQ(w.gm().SelectedDog->Id, 1);
}

// The stand-alone list: the same unlock rules, the newest highlighted and selected; a press selects another.
TEST_F(MenuLevelsTest, StandAloneList) {
  world.emplace(dir.path());
  Unlock(3);
  Prefs::SetInt(PrefKeys::FreeCash, 1234);
  world->Boot();
  auto* list = FindObjectOfType<LevelSelection>(true);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Levels.size(), 15u);
  EXPECT_EQ(list->maxLevelUnlockedIndex(), 2);
  EXPECT_EQ(list->CurrencyText->text.str(), "1234");
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(list->Levels[static_cast<size_t>(i)]->interactable, i < 3) << i;
    EXPECT_EQ(list->LevelButtonGlow[static_cast<size_t>(i)]->activeSelf(), i == 2) << i;
  }
  Press("OnBackClicked", 1);
  world->engine->RunFor(0.5);
  Press("OnMissionListButtonClicked");
  world->engine->RunFrames(1);
  Press("OnLevelButtonClick", 1);  // the list's own button (its handler, by target)
  EXPECT_EQ(world->gm().SelectedLevel->Id, 1);
  EXPECT_TRUE(list->LevelButtonGlow[0]->activeSelf());
  EXPECT_FALSE(list->LevelButtonGlow[2]->activeSelf());
  Input::InjectKeyPress(Key::Back);
  world->engine->RunFrames(2);
  EXPECT_FALSE(list->gameObject()->activeSelf());
}

}  // namespace
}  // namespace k9
