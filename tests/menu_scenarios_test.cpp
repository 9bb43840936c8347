// The menu scenarios of tests/scenarios run through the shipped executable, headless on the simulated clock,
// each from a fresh data folder (seeded with the saved state it needs), and read back from its trace. Also: the
// same scenario run twice writes the same trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "game/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "support/run_game.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

using test::GameRun;
using test::RunGame;

std::string Scenario(const char* name) { return std::string(K9_SCENARIO_DIR) + "/" + name; }

GameRun RunScenario(const test::TempDir& dir, const char* name) {
  return RunGame(dir.path(),
                 "--headless --data-dir '" + (dir.path() / "data").string() + "' --script '" + Scenario(name) + "'");
}

// Writes saved state into the data folder's store before the game starts.
void Seed(const test::TempDir& dir, const std::function<void(PrefStore&)>& fill) {
  std::filesystem::create_directories(dir.path() / "data");
  auto store = PrefStore::Open(dir.path() / "data" / "prefs.db");
  ASSERT_TRUE(store);
  fill(*store);
  store->Save();
}

std::string ErrorsOf(const GameRun& run) {
  std::string out;
  for (const auto& e : run.trace)
    if (e.value("ev", "") == "expect-failed" || e.value("ev", "") == "error") out += e.dump() + "\n";
  return out + run.output.substr(0, 2000);
}

TEST(MenuScenarios, BackKeyTwoStepQuitThroughTheExecutable) {
  test::TempDir dir;
  GameRun run = RunScenario(dir, "menu_back_quit.k9");
  ASSERT_EQ(run.exitCode, 0) << ErrorsOf(run);
  auto pops = run.Events("popup");
  std::vector<std::string> seen;
  for (const auto& e : pops) seen.push_back(e["name"].get<std::string>() + ":" + e["op"].get<std::string>());
  EXPECT_EQ(seen, (std::vector<std::string>{"QuitPopUp:on", "QuitPopUp:off", "PressAgainMsg:on", "PressAgainMsg:off",
                                            "PressAgainMsg:on"}));
  // The run ended by the last back press (inside the window), not by the script's end.
  double lastBack = pops.back()["rt"].get<double>() + 1.0;
  EXPECT_LT(run.trace.back()["rt"].get<double>(), lastBack + 0.2);
}

TEST(MenuScenarios, SettingsClosedByBackRestoresStoredVolumes) {
  test::TempDir dir;
  Seed(dir, [](PrefStore& s) {
    s.SetFloat(PrefKeys::BgMusicVolume, -10);
    s.SetFloat(PrefKeys::SoundVolume, -4);
  });
  GameRun run = RunScenario(dir, "menu_settings_back.k9");
  ASSERT_EQ(run.exitCode, 0) << ErrorsOf(run);
  auto music = run.Events("mixer");
  std::vector<float> values;
  for (const auto& e : music)
    if (e["param"] == "musicVolume") values.push_back(e["value"].get<float>());
  // Applied at start (-10), again when the pop-up's sliders load, moved to about -30 by the tap, back to -10.
  ASSERT_GE(values.size(), 3u);
  EXPECT_NEAR(values[values.size() - 2], -30.0f, 1.0f);
  EXPECT_FLOAT_EQ(values.back(), -10.0f);
}

TEST(MenuScenarios, CarouselWrapsBothWays) {
  test::TempDir dir;
  GameRun run = RunScenario(dir, "menu_carousel.k9");
  ASSERT_EQ(run.exitCode, 0) << ErrorsOf(run);
  // The dogs' activity, from the menu's first frame on: never more than two at once, one at the end.
  std::set<std::string> active;
  size_t maxActive = 0;
  for (const auto& e : run.trace) {
    if (e.value("ev", "") != "active") continue;
    std::string n = e["name"];
    if (n.size() != 4 || n.rfind("Dog", 0) != 0) continue;
    if (e["value"].get<bool>())
      active.insert(n);
    else
      active.erase(n);
    maxActive = std::max(maxActive, active.size());
  }
  EXPECT_EQ(active, (std::set<std::string>{"Dog4"}));
  EXPECT_EQ(maxActive, 2u);
}

TEST(MenuScenarios, PurchaseWithExactlyThePriceSurvivesARestart) {
  test::TempDir dir;
  Seed(dir, [](PrefStore& s) { s.SetInt(PrefKeys::FreeCash, 15000); });
  GameRun bought = RunScenario(dir, "menu_purchase.k9");
  ASSERT_EQ(bought.exitCode, 0) << ErrorsOf(bought);
  GameRun after = RunScenario(dir, "menu_after_purchase.k9");
  ASSERT_EQ(after.exitCode, 0) << ErrorsOf(after);
}

// The play-through from boot, through the shipped executable with the bot playing (--autoplay): mission 1 won and
// left by the complete panel's next button, mission 2 reading "New"; then, after a restart with cash stored for it,
// dog 2 bought and mission 2 won with it. The scripts check the labels; here the order of what happened.
TEST(MenuScenarios, PlayThroughFromBootWithTheBot) {
  test::TempDir dir;
  auto run = [&](const char* name) {
    return RunGame(dir.path(), "--headless --autoplay --data-dir '" + (dir.path() / "data").string() + "' --script '" +
                                   Scenario(name) + "'");
  };
  GameRun first = run("menu_playthrough.k9");
  ASSERT_EQ(first.exitCode, 0) << ErrorsOf(first);
  auto missions = first.Events("mission");
  ASSERT_EQ(missions.size(), 1u);
  EXPECT_EQ(missions[0]["outcome"], "complete");
  EXPECT_EQ(missions[0]["level"], 1);
  std::vector<std::string> scenes;
  for (const auto& e : first.Events("scene")) scenes.push_back(e["name"]);
  EXPECT_EQ(scenes, (std::vector<std::string>{"Boot", "MainMenu", "GamePlay", "MainMenu"}));

  Seed(dir, [](PrefStore& s) { s.SetInt(PrefKeys::FreeCash, 15000); });
  GameRun second = run("menu_playthrough_dog2.k9");
  ASSERT_EQ(second.exitCode, 0) << ErrorsOf(second);
  missions = second.Events("mission");
  ASSERT_EQ(missions.size(), 1u);
  EXPECT_EQ(missions[0]["outcome"], "complete");
  EXPECT_EQ(missions[0]["level"], 2);
}

// A picture of every menu screen and pop-up, rendered offscreen: the scenario reaches each of them through the
// pointer path, and each picture is a real PNG of the reference size.
TEST(MenuScenarios, ScreenshotsOfEveryScreenAndPopUp) {
  test::TempDir dir;
  std::string cmd = "cd '" + dir.path().string() + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                    K9_BINARY + "' --headless --render --data-dir data --script '" + Scenario("menu_screenshots.k9") +
                    "' --trace trace.jsonl > output.txt 2>&1";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << std::ifstream(dir.path() / "output.txt").rdbuf();
  const char* shots[] = {"menu_dog_selection", "menu_dog_locked",  "menu_no_cash", "menu_settings", "menu_missions",
                         "menu_main",          "menu_privacy",     "menu_rate_us", "menu_controls", "menu_mission_list",
                         "menu_quit",          "menu_press_again", "menu_loading"};
  for (const char* name : shots) {
    std::ifstream png(dir.path() / (std::string(name) + ".png"), std::ios::binary);
    ASSERT_TRUE(png) << name;
    char head[24] = {};
    png.read(head, sizeof head);
    EXPECT_EQ(std::string(head + 1, 3), "PNG") << name;
    auto be32 = [&](int at) {
      auto b = [&](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(head[at + i])); };
      return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
    };
    EXPECT_EQ(be32(16), 1280u) << name;
    EXPECT_EQ(be32(20), 720u) << name;
  }
}

TEST(MenuScenarios, SameScriptSameTrace) {
  test::TempDir a, b;
  GameRun first = RunScenario(a, "menu_carousel.k9");
  GameRun second = RunScenario(b, "menu_carousel.k9");
  ASSERT_EQ(first.exitCode, 0) << ErrorsOf(first);
  ASSERT_EQ(first.trace.size(), second.trace.size());
  for (size_t i = 0; i < first.trace.size(); ++i) {
    auto x = first.trace[i], y = second.trace[i];
    // Log lines carry the data folder's path, which differs between the two runs.
    if (x.value("ev", "") == "log") continue;
    EXPECT_EQ(x, y) << "line " << i;
  }
}

}  // namespace
}  // namespace k9
