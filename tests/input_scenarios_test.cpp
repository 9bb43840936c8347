// The whole game played by one input device alone, through the shipped executable: boot, the garage, the mission
// list, mission 1 won by held keys (or the held stick), the results, dog 2 bought, a volume changed in the
// settings and saved, and quit by the back key. The scripts check each screen's focus and labels as they go;
// here, from the trace, that nothing but keys (or the pad) was needed and the run ended where it should.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "support/run_game.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

using test::GameRun;

struct Device {
  const char* name;
  const char* script;
  std::vector<std::string> inputCommands;  // the only input commands the script may use
};

class InputScenarios : public ::testing::TestWithParam<Device> {};

TEST_P(InputScenarios, FromBootToQuitWithOneDevice) {
  const Device& d = GetParam();
  const std::string script = std::string(K9_SCENARIO_DIR) + "/" + d.script;
  // The script really sticks to the device: no pointer presses, taps or drags, no bot.
  {
    std::ifstream in(script);
    ASSERT_TRUE(in) << script;
    std::string line;
    const std::vector<std::string> nonInput = {"until", "wait", "expect", "quit", "#"};
    while (std::getline(in, line)) {
      if (line.empty()) continue;
      std::string word = line.substr(0, line.find(' '));
      bool ok = word[0] == '#' || std::find(nonInput.begin(), nonInput.end(), word) != nonInput.end() ||
                std::find(d.inputCommands.begin(), d.inputCommands.end(), word) != d.inputCommands.end();
      EXPECT_TRUE(ok) << d.script << ": " << line;
    }
  }
  test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "data");
  {
    auto store = PrefStore::Open(dir.path() / "data" / "prefs.db");
    ASSERT_TRUE(store);
    store->SetInt(PrefKeys::FreeCash, 15000);  // dog 2's price; mission 1 adds 1500
    store->SetFloat(PrefKeys::BgMusicVolume, 0);
    store->Save();
  }
  GameRun run = test::RunGame(
      dir.path(), "--headless --data-dir '" + (dir.path() / "data").string() + "' --script '" + script + "'");
  std::string errors;
  for (const auto& e : run.trace)
    if (e.value("ev", "") == "expect-failed" || e.value("ev", "") == "error") errors += e.dump() + "\n";
  errors += "focus:";
  for (const auto& e : run.Events("focus")) errors += " " + e["name"].get<std::string>();
  errors += "\n";
  ASSERT_EQ(run.exitCode, 0) << errors << run.output.substr(0, 2000);

  // Mission 1 won once, and the scenes in order: boot, menu, mission, menu.
  auto missions = run.Events("mission");
  ASSERT_EQ(missions.size(), 1u);
  EXPECT_EQ(missions[0]["outcome"], "complete");
  std::vector<std::string> scenes;
  for (const auto& e : run.Events("scene")) scenes.push_back(e["name"]);
  EXPECT_EQ(scenes, (std::vector<std::string>{"Boot", "MainMenu", "GamePlay", "MainMenu"}));
  // The music volume was turned down by the focused slider and saved.
  float music = 0;
  bool stored = false;
  for (const auto& e : run.Events("pref"))
    if (e["key"] == std::string(PrefKeys::BgMusicVolume)) music = e["value"].get<float>(), stored = true;
  EXPECT_TRUE(stored);
  EXPECT_LT(music, 0);
  // The run ended by the last back press, not by the script's end: the quit came within the press-again window.
  auto pops = run.Events("popup");
  ASSERT_FALSE(pops.empty());
  EXPECT_EQ(pops.back()["name"], "PressAgainMsg");
  EXPECT_LT(run.trace.back()["rt"].get<double>(), pops.back()["rt"].get<double>() + 1.0);
}

INSTANTIATE_TEST_SUITE_P(Devices, InputScenarios,
                         ::testing::Values(Device{"Keyboard", "keys_play_through.k9", {"key", "key-down", "key-up"}},
                                           Device{"Gamepad", "pad_play_through.k9", {"pad", "pad-axis"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k9
