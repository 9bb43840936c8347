// The mission outcome: the time taken, the first ending winning, the reward, the unlock and its durability.
#include "support/mission_ui_fixture.h"

#include <optional>

#include "game/pref_keys.h"
#include "platform/ui/ui.h"

namespace k9 {
namespace {

using test::MissionUITest;

constexpr int kMission150 = 4;

// Where an element is drawn this frame (canvas units); nullopt when it is not drawn.
std::optional<Rect> DrawnRect(const GameObject* go) {
  for (const UI::DrawItem& item : UI::BuildDrawList())
    if (item.element && item.element->gameObject() == go) return item.rect;
  return std::nullopt;
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(MissionUITest, TheTimeTakenCountsTheTicksSoFar) {
  // A 150-s mission completed when its label reads 01:00: 91 ticks have run.
  StartMission(kMission150);
  ASSERT_TRUE(RunUntil([&] { return !Texts("TimeText").empty() && Texts("TimeText").back() == "01:00"; }, 100));
  int cashBefore = gm().Currency;
  ui().MissionComplete();
  EXPECT_EQ(Texts("TotalTimeTakeText").back(), "91 Sec");
  EXPECT_EQ(Texts("EarningText").back(), "4500");
  EXPECT_EQ(gm().Currency, cashBefore + 4500) << "paid at once";
  EXPECT_EQ(Prefs::GetInt(PrefKeys::FreeCash, -1), cashBefore + 4500);
  // The result panel 2 s later (game time), the rating prompt 1 s after that; the countdown ticks on.
  engine.RunFor(1.9);
  EXPECT_FALSE(Find("MissionCompletePanel")->activeSelf());
  engine.RunFor(0.2);
  EXPECT_TRUE(Find("MissionCompletePanel")->activeSelf());
  EXPECT_TRUE(Find("MissionCompletecanvas")->activeSelf());
  EXPECT_FALSE(Find("BustedImage")->activeSelf());
  EXPECT_EQ(Prefs::GetString(PrefKeys::GameOver, ""), "LevelCompleted");
  EXPECT_EQ(Texts("CompleteTotalEarningText").back(), std::to_string(gm().Currency));
  EXPECT_FALSE(Find("RateUsPanel")->activeSelf());
  engine.RunFor(1.0);
  EXPECT_TRUE(Find("RateUsPanel")->activeSelf());
  ASSERT_TRUE(RunUntil([&] { return ui().MissionTime == 0; }, 70));
  engine.RunFor(2);
  EXPECT_EQ(Texts("TimeText").back(), "00:01");
  EXPECT_EQ(Events("mission").size(), 1u) << "no failure follows a completion";
  EXPECT_TRUE(Events("popup", "name", "MissionFailPanel").empty());
}

// Without Skip no countdown has run; the time taken is then the play time since the controls came in (6 s).
TEST_F(MissionUITest, MissionOneCompletedWithoutSkipCountsItsPlayTime) {
  StartMission(1);
  engine.RunFor(20.5);
  ui().MissionComplete();
  EXPECT_EQ(Texts("TotalTimeTakeText").back(), "14 Sec");
}

TEST_F(MissionUITest, ABustLessThanTwoSecondsBeforeZeroFailsAndTheLateCompletionDoesNothing) {
  StartMission(kMission150);
  ASSERT_TRUE(RunUntil([&] { return !Texts("TimeText").empty() && Texts("TimeText").back() == "00:02"; }, 160));
  int cash = gm().Currency;
  // The dog's arrest schedules the completion 2 s later (game time), as the dog controller does.
  ui().Invoke("BustedCompletion", 2.0f, [this] { ui().MissionComplete(); });
  engine.RunFor(3.0);
  auto outcome = Events("mission");
  ASSERT_EQ(outcome.size(), 1u);
  EXPECT_EQ(outcome[0]["outcome"], "failed");
  EXPECT_EQ(gm().Currency, cash) << "no reward";
  EXPECT_TRUE(Texts("TotalTimeTakeText").empty());
  EXPECT_FLOAT_EQ(Find("MissionFailPanel")->transform().localScale().x, 1.0f);
  EXPECT_FLOAT_EQ(Find("CriminalEscapeImage")->transform().localPosition().x, 0.0f);
  // The escaped banner stays on screen with the failed panel: neither may cover the other.
  auto banner = DrawnRect(Find("CriminalEscapeImage")), panel = DrawnRect(Find("MissionFailPanel"));
  ASSERT_TRUE(banner && panel);
  EXPECT_FALSE(Overlap(*banner, *panel)) << "banner y " << banner->y << ".." << banner->y + banner->height
                                         << ", panel y " << panel->y << ".." << panel->y + panel->height;
  EXPECT_EQ(Prefs::GetString(PrefKeys::GameOver, ""), "Crash");
  ui().MissionFailed();
  EXPECT_EQ(Events("mission").size(), 1u) << "a second ending does nothing";
  engine.RunFor(5.0);
  EXPECT_FALSE(Find("MissionCompletePanel")->activeSelf());
  EXPECT_FALSE(Find("RateUsPanel")->activeSelf()) << "a failure opens no rating prompt";
}

TEST_F(MissionUITest, CompletingMissionOneUnlocksLevel2DurablyAndMission15WritesNoKeyButFlushes) {
  struct Row {
    int mission;
    const char* unlockedKey;  // nullptr: the last mission unlocks nothing
  };
  for (Row row : {Row{1, "Level2_isLocked"}, Row{15, nullptr}}) {
    SCOPED_TRACE("mission " + std::to_string(row.mission));
    events.clear();
    StartMission(row.mission);
    engine.RunFor(7);
    ui().MissionComplete();
    engine.RunFor(2.1);
    std::vector<std::string> lockWrites;
    for (auto& e : Events("pref"))
      if (e["key"].get<std::string>().ends_with("_isLocked")) lockWrites.push_back(e["key"]);
    if (row.unlockedKey) {
      EXPECT_EQ(lockWrites, std::vector<std::string>{row.unlockedKey});
      EXPECT_FALSE(gm().LevelsDataList[1].IsLocked);
    } else {
      EXPECT_TRUE(lockWrites.empty());
    }
    // The save after the unlock (the reward's own save comes before it).
    ASSERT_GE(Events("flush").size(), 2u);
    EXPECT_GT(Events("flush").back()["f"].get<long long>(),
              Events("pref", "key", "GameOver").back()["f"].get<long long>() - 1);
  }
  // A restart of the application: a new store from the same file, a new game manager.
  Prefs::Uninstall();
  OpenStore();
  EXPECT_EQ(Prefs::GetInt("Level2_isLocked", 1), 0);
  gm().SetSavedStates();
  EXPECT_FALSE(gm().LevelsDataList[1].IsLocked);
  EXPECT_TRUE(gm().LevelsDataList[2].IsLocked);
}

}  // namespace
}  // namespace k9
