// The desktop display settings: the frame cap the loop keeps (a pure function of the setting and of whether a
// mission or a menu shows), the windowed sizes offered for a desktop, and the DISPLAY page's choices stored by one
// headless run and read back by the next (same data folder), where nothing can apply but everything is kept; the
// automatic quality's stepping on made-up frame times, its first guess and the line the page shows.
#include <gtest/gtest.h>

#include <string>

#include "platform/device/device.h"
#include "platform/prefs/prefs.h"
#include "settings/display_settings.h"
#include "settings/quality_governor.h"
#include "settings/settings_controls.h"
#include "support/run_game.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

TEST(DisplaySettingsTest, FrameCapKeepsMenusAtSixtyAndMissionsAtTheSetting) {
  struct Case {
    int cap;
    bool mission;
    double fps;  // 0: no wait
  } cases[] = {{0, true, 0},   {0, false, 60},  {30, true, 30},   {30, false, 30},
               {60, true, 60}, {60, false, 60}, {120, true, 120}, {120, false, 60}};
  for (const auto& c : cases) {
    const double expected = c.fps > 0 ? 1.0 / c.fps : 0.0;
    EXPECT_DOUBLE_EQ(TargetFrameSeconds(c.cap, c.mission), expected)
        << "cap " << c.cap << (c.mission ? " in a mission" : " in a menu");
  }
}

TEST(DisplaySettingsTest, WindowSizesFitTheDesktop) {
  EXPECT_EQ(WindowSizesFitting(1366, 768), (std::vector<WindowSize>{{960, 540}, {1280, 720}}));
  EXPECT_EQ(WindowSizesFitting(1920, 1080).back(), (WindowSize{1920, 1080}));
  EXPECT_EQ(WindowSizesFitting(0, 0).size(), std::size(kWindowSizes)) << "unknown desktop: every size";
  EXPECT_EQ(WindowSizesFitting(800, 600), (std::vector<WindowSize>{{960, 540}})) << "never an empty list";
}

// One run opens the DISPLAY page through the controls screen and steps every setting; the next run, on the same
// data folder, shows them all back on the page and in the store. The back key on the page turns back to the
// first page, not out of the screen.
TEST(DisplaySettingsTest, ChoicesSurviveARestart) {
  test::TempDir dir;
  const std::string data = "--headless --data-dir '" + (dir.path() / "data").string() + "' --script '";
  const std::string open =
      "until loading scene=MainMenu timeout 10\nwait 0.2\npress SwitchScene\nuntil scene name=MainMenu timeout 5\n"
      "wait 0.5\npress OnBackClicked 1\nwait 0.5\npress OnControlsButtonClicked\nwait 0.3\n"
      "press OnDisplayButtonClick\nwait 0.2\nexpect active DisplayBox true\nexpect active ControlsBox false\n";
  const std::string first =
      open +
      "expect text windowModeLabel MODE: WINDOWED\nexpect text frameCapLabel FRAME CAP: NONE\n"
      "press OnWindowModeButtonClick\npress OnWindowModeButtonClick\n"
      "press OnWindowSizeButtonClick\npress OnVsyncButtonClick\n"
      "press OnFrameCapButtonClick\npress OnFpsButtonClick\npress OnUiScaleButtonClick\npress OnUiScaleButtonClick\n"
      "wait 0.2\nexpect text uiScaleLabel UI SCALE: 125 %\n"
      "key back\nwait 0.2\nexpect active ControlsBox true\nexpect active DisplayBox false\nquit\n";
  test::GameRun run = test::RunGame(dir.path(), data + test::WriteScript(dir.path(), "first.k9", first).string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output.substr(0, 2000);

  const std::string second = open +
                             "expect text windowModeLabel MODE: BORDERLESS\n"
                             "expect text windowSizeLabel SIZE: 1280 x 800\nexpect text vsyncLabel VSYNC: OFF\n"
                             "expect text frameCapLabel FRAME CAP: 30\nexpect text fpsLabel FPS COUNTER: ON\n"
                             "expect text uiScaleLabel UI SCALE: 125 %\nexpect pref _uiScale 125\n"
                             "expect pref _windowMode 2\nexpect pref _windowWidth 1280\nexpect pref _windowHeight 800\n"
                             "expect pref _vsync 0\nexpect pref _frameCap 30\nexpect pref _showFps 1\nquit\n";
  run = test::RunGame(dir.path(), data + test::WriteScript(dir.path(), "second.k9", second).string() + "'");
  std::string failed;
  for (const auto& e : run.trace)
    if (e.value("ev", "") == "expect-failed" || e.value("ev", "") == "error") failed += e.dump() + "\n";
  EXPECT_EQ(run.exitCode, 0) << failed << run.output.substr(0, 2000);
  EXPECT_EQ(failed, "");
}

}  // namespace
}  // namespace k9

namespace k9 {
namespace {

// ---- The automatic quality: the stepping fed made-up frame times, the first guess, and what is stored/shown.

// A made-up machine: each step's frame time, with every `spikeEvery`-th frame `spike` ms longer; the first
// `hitches` frames after a change take 400 ms (targets remade, shaders built).
struct FakeFrames {
  double stepMs[kQualityStepCount];
  int spikeEvery = 0;
  double spike = 0;
  int hitches = 0;
};

// Runs the governor from `start` until it is done (at most 2,000 frames); the frames it took.
int RunGovernor(QualityGovernor& g, const FakeFrames& m) {
  int frames = 0, sinceChange = 0;
  while (!g.done() && frames < 2000) {
    double ms = m.stepMs[g.step()];
    if (m.spikeEvery > 0 && frames % m.spikeEvery == 0) ms += m.spike;
    if (sinceChange < m.hitches) ms = 400;
    ++frames;
    ++sinceChange;
    if (g.AddFrame(ms)) sinceChange = 0;
  }
  return frames;
}

TEST(AutoQualityTest, GovernorStepsDownUntilThe95thPercentileHolds) {
  constexpr int kVerdict = QualityGovernor::kSettleFrames + QualityGovernor::kWindowFrames;
  struct Case {
    const char* name;
    int start;
    FakeFrames machine;
    int endStep;
    int frames;
  } cases[] = {
      {"fast enough from the start", 1, {{50, 20, 12, 10, 8, 7}}, 1, kVerdict},
      {"two steps down, then holds", 1, {{60, 45, 36, 27, 25, 22}}, 3, 3 * kVerdict},
      // A two-core machine without a GPU: still short of the headroom at 40 %, it takes the third.
      {"down to a third of the size", 2, {{90, 60, 45, 36, 30, 26}}, 5, 4 * kVerdict},
      // 30 ms holds 33 but not with the headroom the busier moments of a mission need.
      {"too close to the target steps", 2, {{60, 45, 30, 27, 25, 22}}, 3, 2 * kVerdict},
      {"nothing holds: the last step, then stops",
       0,
       {{90, 80, 70, 60, 50, 45}},
       kQualityStepCount - 1,
       (kQualityStepCount - 0) * kVerdict},
      // A median of 25 ms with every tenth frame at 33: the 95th percentile misses, so it steps.
      {"spikes count, not the median", 1, {{40, 25, 20, 15, 12, 10}, 10, 8}, 2, 2 * kVerdict},
      // Spikes one frame in 30 stay above the 95th percentile: no step.
      {"rare spikes are let be", 1, {{40, 25, 20, 15, 12, 10}, 30, 25}, 1, kVerdict},
      // The first frames after the start and after each step are not judged.
      {"hitches after a change are left out",
       1,
       {{60, 45, 25, 20, 15, 12}, 0, 0, QualityGovernor::kSettleFrames},
       2,
       2 * kVerdict},
  };
  for (const Case& c : cases) {
    QualityGovernor g(c.start);
    const int frames = RunGovernor(g, c.machine);
    EXPECT_TRUE(g.done()) << c.name;
    EXPECT_EQ(g.step(), c.endStep) << c.name;
    EXPECT_EQ(frames, c.frames) << c.name;
    EXPECT_EQ(g.measuredStep(), c.endStep) << c.name << ": the last verdict was taken at the step it ends on";
    EXPECT_FALSE(g.AddFrame(500)) << c.name << ": once done it measures nothing more";
    EXPECT_EQ(g.step(), c.endStep) << c.name;
  }
}

TEST(AutoQualityTest, FirstGuessStartsSoftwareRasterisersWithFewThreadsLow) {
  struct Case {
    MachineInfo machine;
    int step;
  } cases[] = {{{true, 1}, 2}, {{true, 2}, 2}, {{true, 4}, 2}, {{true, 8}, 1}, {{false, 2}, 1}, {{false, 16}, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(FirstQualityStep(c.machine), c.step)
        << (c.machine.softwareRasteriser ? "software, " : "GPU, ") << c.machine.threads << " threads";
  EXPECT_EQ(kQualitySteps[2].level, Device::kQualityLow);
  EXPECT_EQ(QualityStepName(3), "LOW AT 50 % SIZE");
  EXPECT_EQ(QualityStepName(kQualityStepCount - 1), "LOW AT 33 % SIZE");
}

// What is stored and shown, and that the player's own saved level wins over the automatic one.
TEST(AutoQualityTest, StoredChoiceIsShownAndThePlayersChoiceWins) {
  test::TempDir dir;
  Prefs::Install(PrefStore::Open(dir / "prefs.db"));
  const MachineInfo twoCores{true, 2};
  EXPECT_FALSE(PlayerChoseQuality());
  EXPECT_EQ(StoredAutomaticStep(twoCores), 2) << "nothing stored: the first guess";
  EXPECT_EQ(GraphicsChoiceLine(), "GRAPHICS: PICKED IN THE FIRST SECONDS OF A MISSION");

  QualityGovernor g(2);
  RunGovernor(g, FakeFrames{{90, 60, 40, 27, 20, 18}});
  StoreAutomaticStep(g.step(), GovernorReason(g));
  EXPECT_EQ(StoredAutomaticStep(twoCores), 3) << "the next start begins where this one ended";
  EXPECT_EQ(GraphicsChoiceLine(), "GRAPHICS: LOW AT 50 % SIZE, AUTOMATIC: 27 ms frames at LOW AT 50 % SIZE, target 33");

  // The settings screens keep the level in use while the player has saved none, and apply theirs once saved.
  Device::SetQualityLevel(Device::kQualityLow);
  SettingsControls controls(kPopUpVolumes);
  controls.LoadQuality({});
  EXPECT_EQ(Device::qualityLevel(), Device::kQualityLow);
  controls.ChooseQuality({}, Device::kQualityHigh);
  controls.SaveQuality();
  EXPECT_TRUE(PlayerChoseQuality());
  EXPECT_EQ(GraphicsChoiceLine(), "GRAPHICS: HIGH (YOUR CHOICE)");
  Device::SetQualityLevel(Device::kQualityLow);
  controls.LoadQuality({});
  EXPECT_EQ(Device::qualityLevel(), Device::kQualityHigh);
  Device::ResetQuality();
  Prefs::Uninstall();
}

}  // namespace
}  // namespace k9
