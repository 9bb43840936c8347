// The menu scenarios of tests/scenarios run through the shipped executable, headless on the simulated clock,
// each from a fresh data folder (seeded with the saved state it needs), and read back from its trace. Also: the
// same scenario run twice writes the same trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "app/scenes.h"
#include "game/pref_keys.h"
#include "platform/media/image.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "support/menu_world.h"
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
  // Applied at start (-10), again when the pop-up's sliders load, moved to about 25 % (-24 dB) by the tap, back
  // to -10.
  ASSERT_GE(values.size(), 3u);
  EXPECT_NEAR(values[values.size() - 2], -24.0f, 1.0f);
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

// Where an element stood in the interface's draw list, and the colour it is filled with.
struct Mark {
  Rect rect;  // canvas units, y up; the canvas is the picture at 1280 × 720
  Color color;
};

// A picture of every menu screen and pop-up, rendered offscreen by the executable: the scenario reaches each of
// them through the pointer path. Each picture must show its screen: neither flat nor near-blank, and one element
// only that screen shows filled with its colour where the interface puts it. Where that is comes from the same
// scenario run in-process, whose screenshot command records the element's rectangle from the draw list.
TEST(MenuScenarios, ScreenshotsOfEveryScreenAndPopUp) {
  struct Shot {
    const char* name;     // the picture, <name>.png
    const char* element;  // an element of that screen, drawn on top of everything at its place
    Vec2 at;              // where in its rectangle to look (0..1 from the lower left), clear of labels and edges
  };
  const Shot shots[] = {
      {"menu_dog_selection", "DogPlayButton", {0.2f, 0.5f}},
      {"menu_dog_locked", "PriceObject", {0.5f, 0.9f}},
      {"menu_no_cash", "NoCashAvailableMsgBox", {0.05f, 0.5f}},
      {"menu_settings", "SaveSettingsButton", {0.2f, 0.5f}},
      {"menu_missions", "LevelPlayButton", {0.2f, 0.5f}},
      {"menu_main", "PlayButton", {0.2f, 0.5f}},
      {"menu_privacy", "AcceptButton", {0.2f, 0.5f}},
      {"menu_rate_us", "SubmitButton", {0.2f, 0.5f}},
      {"menu_controls", "ControlsBackButton", {0.2f, 0.5f}},
      {"menu_mission_list", "MissionListClose", {0.2f, 0.5f}},
      {"menu_quit", "QuitYes", {0.2f, 0.5f}},
      {"menu_press_again", "PressAgainMsgBox", {0.05f, 0.5f}},
      {"menu_loading", "LoadingBarBack", {0.05f, 0.5f}},
  };
  auto rowOf = [&](const std::string& name) -> const Shot* {
    for (const Shot& s : shots)
      if (name == s.name) return &s;
    return nullptr;
  };
  test::TempDir dir;

  std::map<std::string, Mark> marks;
  {
    test::MenuWorld w(dir / "layout");
    SceneManager::LoadScene(kBootScene);
    auto record = [&](const std::filesystem::path& file) -> std::optional<std::string> {
      const Shot* shot = rowOf(file.stem().string());
      if (!shot) return "no row in the test's table for " + file.string();
      for (const UI::DrawItem& item : UI::BuildDrawList())
        if (item.image && item.element->gameObject()->name == shot->element)
          marks[shot->name] = {item.rect, item.image->color};
      return std::nullopt;
    };
    ASSERT_EQ(w.RunScriptFile(test::ScenarioFile("menu_screenshots.k9"), record), 0);
  }
  ASSERT_EQ(marks.size(), std::size(shots)) << "every element drawn when its picture is taken";

  std::filesystem::create_directories(dir / "shots");
  std::string cmd = "cd '" + (dir / "shots").string() + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                    K9_BINARY + "' --headless --render --shot-frames-only --data-dir data --script '" +
                    Scenario("menu_screenshots.k9") + "' --trace trace.jsonl > output.txt 2>&1";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << std::ifstream(dir / "shots" / "output.txt").rdbuf();
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.name);
    auto png = LoadPNGFile(dir / "shots" / (std::string(shot.name) + ".png"));
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(png->width, 1280);
    ASSERT_EQ(png->height, 720);
    // Not blank: a drawn screen has text edges, gradients or a scene, so many colours and none covering nearly
    // all of it (the loading screen, the flattest, is 97 % its background).
    std::unordered_map<uint32_t, int> counts;
    const uint8_t* px = png->pixels.data();
    for (size_t i = 0; i < png->pixels.size(); i += 4)
      ++counts[uint32_t{px[i]} << 16 | uint32_t{px[i + 1]} << 8 | px[i + 2]];
    int commonest = 0;
    for (const auto& [rgb, n] : counts) commonest = std::max(commonest, n);
    EXPECT_GE(counts.size(), 200u) << "distinct colours";
    EXPECT_LT(commonest, 1280 * 720 * 49 / 50) << "one colour covers nearly all the picture";
    // The element's fill where it stands (a button's gradient keeps within the tolerance of its colour).
    const Mark& m = marks.at(shot.name);
    const int x = static_cast<int>(m.rect.x + shot.at.x * m.rect.width);
    const int y = 720 - 1 - static_cast<int>(m.rect.y + shot.at.y * m.rect.height);
    ASSERT_TRUE(x >= 0 && x < 1280 && y >= 0 && y < 720) << shot.element << " off the picture at " << x << ", " << y;
    const uint8_t* at = px + (static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)) * 4;
    const float want[] = {m.color.r, m.color.g, m.color.b};
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(at[c], want[c] * 255, 24) << shot.element << " at pixel " << x << ", " << y << " channel " << c;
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
