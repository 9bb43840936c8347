// The desktop display settings: the frame cap the loop keeps (a pure function of the setting and of whether a
// mission or a menu shows), the windowed sizes offered for a desktop, and the DISPLAY page's choices stored by one
// headless run and read back by the next (same data folder), where nothing can apply but everything is kept.
#include <gtest/gtest.h>

#include <string>

#include "settings/display_settings.h"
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
