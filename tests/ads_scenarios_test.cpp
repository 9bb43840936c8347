// The ad scenarios of tests/scenarios run through the shipped executable on an emulated phone, with remote
// settings in the data folder enabling the three stand-in networks, and read back from the trace.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/run_game.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

using test::GameRun;

// A phone with network and short test ads; the three networks switched on by the remote settings file.
GameRun RunOnPhone(const test::TempDir& dir, const char* scenario, const char* extraArgs = "") {
  auto data = dir.path() / "data";
  std::filesystem::create_directories(data);
  std::ofstream(dir.path() / "settings.json")
      << R"({"platform": "phone", "network": true, "testAdInterstitialSeconds": 3, "testAdRewardedSeconds": 4})";
  std::ofstream(data / "remote-settings.json")
      << R"({"admobStatus": true, "applovinStatus": true, "unityStatus": true})";
  return test::RunGame(dir.path(), std::string("--headless ") + extraArgs + " --settings '" +
                                       (dir.path() / "settings.json").string() + "' --data-dir '" + data.string() +
                                       "' --script '" + K9_SCENARIO_DIR + "/" + scenario + "'");
}

std::string ErrorsOf(const GameRun& run) {
  std::string out;
  for (const auto& e : run.trace)
    if (e.value("ev", "") == "expect-failed" || e.value("ev", "") == "error") out += e.dump() + "\n";
  return out + run.output.substr(0, 2000);
}

// "op:placement:network" of the ad events and "analytics:<name>" of the analytics events, from `from` on.
std::vector<std::string> AdsAndAnalytics(const GameRun& run, size_t from) {
  std::vector<std::string> out;
  for (size_t i = from; i < run.trace.size(); ++i) {
    const auto& e = run.trace[i];
    std::string ev = e.value("ev", "");
    if (ev == "ad") {
      std::string s = e.value("op", "") + ":" + e.value("placement", "") + ":" + e.value("network", "");
      if (e.contains("counter")) s += ":" + e["counter"].dump();
      out.push_back(s);
    } else if (ev == "analytics") {
      out.push_back("analytics:" + e.value("progression1", e.value("eventId", "")));
    }
  }
  return out;
}

TEST(AdsScenarios, MissionOneOnAPhoneThenHome) {
  test::TempDir dir;
  GameRun run = RunOnPhone(dir, "ads_phone_mission.k9", "--autoplay");
  ASSERT_EQ(run.exitCode, 0) << ErrorsOf(run);
  size_t outcome = 0;
  for (; outcome < run.trace.size(); ++outcome)
    if (run.trace[outcome].value("ev", "") == "mission") break;
  ASSERT_LT(outcome, run.trace.size());
  EXPECT_EQ(run.trace[outcome]["outcome"], "complete");
  EXPECT_EQ(run.trace[outcome]["level"], 1);
  // From the outcome on: the complete panel (banner hidden, the home placement at counter 0 showing a test ad,
  // the completion's analytics), then the home button (the placement again, counter 1, the next network).
  std::vector<std::string> want = {
      "banner:HideBanner:AdMob",         "request:GameOver_HomeAds::0", "shown:GameOver_HomeAds:EngineAds",
      "analytics:Level_Complete_1",      "banner:HideBanner:AdMob",     "request:GameOver_HomeAds::1",
      "shown:GameOver_HomeAds:AppLovin", "analytics:GameOverHome_Dog",
  };
  auto got = AdsAndAnalytics(run, outcome);
  ASSERT_GE(got.size(), want.size()) << testing::PrintToString(got);
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + static_cast<long>(want.size())), want);
  EXPECT_EQ(run.Events("scene").back()["name"], "MainMenu");
}

TEST(AdsScenarios, FreeCashPaysOnlyForAVideoWatchedToTheEnd) {
  test::TempDir dir;
  GameRun run = RunOnPhone(dir, "ads_free_cash.k9");
  ASSERT_EQ(run.exitCode, 0) << ErrorsOf(run);
  // Two rewarded videos shown; a single cash write, of 100, after the second.
  std::vector<double> videosAt, cashAt;
  for (const auto& e : run.trace) {
    if (e.value("ev", "") == "ad" && e.value("op", "") == "shown" && e.value("format", "") == "video")
      videosAt.push_back(e["t"]);
    if (e.value("ev", "") == "pref" && e.value("key", "") == "FreeCash") {
      cashAt.push_back(e["t"]);
      EXPECT_EQ(e["value"], 100);
    }
  }
  ASSERT_EQ(videosAt.size(), 2u);
  ASSERT_EQ(cashAt.size(), 1u);
  EXPECT_GT(cashAt[0], videosAt[1] + 3.9);  // the whole 4 s video
}

}  // namespace
}  // namespace k9
