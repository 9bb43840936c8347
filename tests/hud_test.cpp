// The mission HUD: story typing, the countdown, mission 1's tutorial, the pause's effect on the countdown.
#include "support/mission_ui_fixture.h"

#include "platform/anim/animator.h"

namespace k9 {
namespace {

using test::MissionUITest;

// Mission 4 lasts 150 s and has no tutorial.
constexpr int kMission150 = 4;

// Each tick shows the time left and then takes one second off, so 150 seconds give exactly 150
// texts, from 02:30 to 00:01. MissionTime is already 0 while 00:01 is on screen, which is why
// 00:00 never appears.
TEST_F(MissionUITest, A150SecondMissionRunsOutShowing0230FirstAnd0001LastAndFailsOnThatTick) {
  StartMission(kMission150);
  ASSERT_TRUE(RunUntil([&] { return !Events("popup", "name", "DogControls").empty(); }, 7));
  // The pop-in of the dog controls marks the start of play; the first tick is due one second
  // later, give or take one frame at 60 frames a second.
  double start = Events("popup", "name", "DogControls").front()["rt"].get<double>();
  ASSERT_TRUE(RunUntil([&] { return !Events("mission").empty(); }, 160));
  auto ticks = Events("text", "name", "TimeText");
  ASSERT_EQ(ticks.size(), 150u);
  EXPECT_EQ(ticks.front()["value"], "02:30");
  EXPECT_NEAR(ticks.front()["rt"].get<double>() - start, 1.0, 1.0 / 60 + 1e-6);
  // Tick i shows 150 - i seconds, so index 90 shows 60 seconds.
  EXPECT_EQ(ticks[90]["value"], "01:00");
  EXPECT_EQ(ticks.back()["value"], "00:01");
  for (auto& t : ticks) EXPECT_NE(t["value"], "00:00");
  auto outcome = Events("mission");
  ASSERT_EQ(outcome.size(), 1u);
  EXPECT_EQ(outcome[0]["outcome"], "failed");
  EXPECT_EQ(outcome[0]["level"], kMission150);
  EXPECT_EQ(outcome[0]["f"], ticks.back()["f"]) << "the failure comes on the tick that shows 00:01";
  EXPECT_EQ(ui().MissionTime, 0);
  engine.RunFor(5);
  EXPECT_EQ(Texts("TimeText").size(), 150u) << "the countdown has ended";
}

// The hints are timed from the pop-in of the dog controls. The pause covers roughly seconds 3 to 6
// of that time, so the hints due at 3.5 and 5.0 must appear while the game clock stands still.
TEST_F(MissionUITest, MissionOneWithoutSkipShowsTheNineTutorialElementsOnRealTimeAndNoCountdown) {
  StartMission(1);
  ASSERT_TRUE(RunUntil([&] { return !Events("popup", "name", "DogControls").empty(); }, 7));
  double start = Events("popup", "name", "DogControls").front()["rt"].get<double>();
  EXPECT_EQ(CriminalSpeed(), 0.0f);
  // A pause in the middle: the hints go on (real time) although the game clock stands still.
  engine.RunFor(3.0);
  Press("OnPauseClick");
  engine.RunFor(3.0);
  Press("OnResumeClick");
  engine.RunFor(30);
  const char* names[] = {"TutorialPanel",    "TutorialJoyStick", "TutorialAttack", "TutorialBark", "DragObject",
                         "TutorialDistance", "TutorialTime",     "MapTutorial",    "PauseTutorial"};
  const double at[] = {0, 0.5, 2.0, 3.5, 5.0, 6.5, 8.0, 9.5, 11.0};
  for (size_t i = 0; i < 9; ++i) {
    auto pops = Events("popup", "name", names[i]);
    // Exactly one pop-in per element: neither the pause nor the resume may start the sequence
    // again.
    ASSERT_EQ(pops.size(), 1u) << names[i];
    EXPECT_EQ(pops[0]["op"], "in");
    // Two frames of leeway, as both the start and the hint can fall on a frame boundary.
    EXPECT_NEAR(pops[0]["rt"].get<double>() - start, at[i], 2.0 / 60) << names[i];
    EXPECT_FLOAT_EQ(Find(names[i])->transform().localScale().x, 1.0f) << names[i] << " has popped in";
  }
  EXPECT_EQ(CriminalSpeed(), 0.0f) << "the criminal stands still";
  EXPECT_TRUE(Texts("TimeText").empty()) << "no countdown runs, even after a pause and resume";
  // The full time is still there after more than 30 seconds, so the tutorial costs the player
  // nothing.
  EXPECT_EQ(ui().MissionTime, 150);
  EXPECT_FALSE(gm().IsGameEnded);
  EXPECT_TRUE(Find("AttackButton")->GetComponent<ScalePulse>()->enabled());
  // Skip: the tutorial goes, the criminal runs, the countdown starts a full second later.
  Press("OnSkipClick");
  double skip = Time::unscaledTime;
  EXPECT_FALSE(Find("TutorialPanel")->activeSelf());
  EXPECT_EQ(CriminalSpeed(), 3.0f);
  ASSERT_TRUE(RunUntil([&] { return !Texts("TimeText").empty(); }, 2));
  EXPECT_NEAR(Time::unscaledTime - skip, 1.0, 1.0 / 60 + 1e-6);
  EXPECT_EQ(Texts("TimeText").front(), "02:30");
}

// A resume starts a fresh full second instead of the 0.3 s that were left. The value due is kept:
// 02:28 was the last shown, so 02:27 comes next, one second after the resume.
TEST_F(MissionUITest, APauseSevenTenthsIntoASecondDelaysTheNextTickToAFullSecondAfterResume) {
  StartMission(kMission150);
  ASSERT_TRUE(RunUntil([&] { return Texts("TimeText").size() == 3; }, 10));  // 02:30, 02:29, 02:28 shown
  double lastTick = Events("text", "name", "TimeText").back()["rt"].get<double>();
  // One frame less than 0.7 s; the check after the press allows a frame either way.
  engine.RunFor(0.7 - 1.0 / 60);
  Press("OnPauseClick");
  EXPECT_NEAR(Time::unscaledTime - lastTick, 0.7, 1.0 / 60 + 1e-6);
  EXPECT_EQ(Time::timeScale, 0.0f);
  EXPECT_TRUE(Find("MissionPausePanel")->activeSelf());
  engine.RunFor(4.0);
  EXPECT_EQ(Texts("TimeText").size(), 3u) << "no tick while paused";
  Press("OnResumeClick");
  double resume = Time::unscaledTime;
  EXPECT_EQ(Time::timeScale, 1.0f);
  ASSERT_TRUE(RunUntil([&] { return Texts("TimeText").size() == 4; }, 2));
  EXPECT_EQ(Texts("TimeText").back(), "02:27") << "the value that was due before the pause";
  EXPECT_NEAR(Time::unscaledTime - resume, 1.0, 1.0 / 60 + 1e-6);
  engine.RunFor(10.0);
  // Four ticks plus ten more seconds make 14. A second countdown started by the resume would give
  // more.
  EXPECT_EQ(Texts("TimeText").size(), 14u) << "one countdown: one tick a second";
}

// The countdown has not begun while the story is typed, so a resume here has nothing to restart.
// If it started one anyway, the regular countdown would later run beside it and the ticks would
// double.
TEST_F(MissionUITest, APauseDuringTheStoryDoesNotStartASecondCountdown) {
  StartMission(kMission150);
  engine.RunFor(2.0);
  Press("OnPauseClick");
  engine.RunFor(1.0);
  Press("OnResumeClick");
  EXPECT_TRUE(Texts("TimeText").empty()) << "resume starts no countdown when the pause stopped none";
  ASSERT_TRUE(RunUntil([&] { return !Texts("TimeText").empty(); }, 10));
  // Half a frame short of ten seconds, so the end does not sit exactly on a tick. The first tick
  // and ten more make 11, the last showing 150 - 10 = 140 s, and 139 are left after it.
  engine.RunFor(10.0 - 1.0 / 120);
  auto ticks = Texts("TimeText");
  ASSERT_EQ(ticks.size(), 11u);
  EXPECT_EQ(ticks.back(), "02:20");
  EXPECT_EQ(ui().MissionTime, 139);
}

TEST_F(MissionUITest, TheStoryTypesTwentyCharactersAGameSecondAndStandsStillAtTimeScaleZero) {
  StartMission(1);
  const std::string& story = gm().SelectedLevel->Description;
  ASSERT_EQ(story.size(), 51u);
  auto typed = [&] { return FindObjectOfType<PlayUI>()->MissionDescriptionText->text.str(); };
  // The first character comes at once; then one each 0.05 s of game time.
  struct Row {
    double gameTime;
    size_t chars;
  };
  for (Row row : {Row{0.0, 1}, Row{0.5, 11}, Row{1.0, 21}}) {
    // Runs to an absolute game time, so errors do not add up from row to row. The extra 0.025 s is
    // half a typing step and lands between two characters: at 0.5 s that is 1 + 0.5 / 0.05 = 11.
    engine.RunFor(row.gameTime + 0.025 - Time::time);
    EXPECT_EQ(typed(), story.substr(0, row.chars)) << "at " << Time::time;
  }
  Time::timeScale = 0.0f;
  engine.RunFor(2.0);
  EXPECT_EQ(typed().size(), 21u) << "no typing at time scale 0";
  Time::timeScale = 1.0f;
  engine.RunFor(2.0);
  EXPECT_EQ(typed(), story) << "51 characters take 2.55 s of game time";
  // One text event per character: the freeze neither repeated nor skipped a step.
  EXPECT_EQ(Texts("MissionDescriptionText").size(), 51u);
}

// Panels are shown and hidden by scale alone, from 0 to 1 and back. Freezing the game clock right
// after the pop starts proves that the easing does not depend on it.
TEST_F(MissionUITest, ControlsPopInAndTheDescriptionPopsOutOnRealTime) {
  StartMission(kMission150);
  GameObject* controls = Find("DogControls");
  GameObject* description = Find("DescriptionPanel");
  EXPECT_EQ(controls->transform().localScale().x, 0.0f);
  EXPECT_EQ(description->transform().localScale().x, 1.0f);
  ASSERT_TRUE(RunUntil([&] { return !Events("popup", "name", "DogControls").empty(); }, 7));
  Time::timeScale = 0.0f;  // a pop-in eases on real time
  engine.RunFor(ui().EaseTime + 0.05);
  EXPECT_FLOAT_EQ(controls->transform().localScale().x, 1.0f);
  EXPECT_FLOAT_EQ(description->transform().localScale().x, 0.0f);
  EXPECT_TRUE(description->activeSelf()) << "a popped-out panel stays active";
  Time::timeScale = 1.0f;
  // A pop-out that starts while the pop-in still runs ends at zero.
  ui().PopUpOnPanel(description);
  // Three frames in, the pop-in is still easing when the pop-out begins. Both drive the same
  // scale, so the later one must win; otherwise the panel would end up visible.
  engine.RunFrames(3);
  ui().PopUpOffPanel(description);
  engine.RunFor(ui().EaseTime + 0.1);
  EXPECT_FLOAT_EQ(description->transform().localScale().x, 0.0f);
}

}  // namespace
}  // namespace k9
