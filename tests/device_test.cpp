// Device services: quality levels with their notification and trace, the order in which network
// reachability is decided, and outside addresses handed to a launcher that is never waited for.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "game/open_link.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/device/device.h"
#include "platform/trace/trace.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

TEST(Device, QualityLevelsNotifyOnChangeClampAndTrace) {
  Device::ResetQuality();
  std::vector<std::string> events;
  int traceId = Trace::AddListener([&](const nlohmann::ordered_json& e) {
    std::string ev = e.value("ev", "");
    if (ev == "quality") events.push_back("quality " + e["value"].dump());
    if (ev == "log") events.push_back("log");
  });
  std::vector<int> heard;
  int id = Device::AddQualityListener([&](int level, bool) { heard.push_back(level); });
  unsigned generation = Device::qualityGeneration();
  EXPECT_EQ(Device::qualityLevel(), 1);
  Device::SetQualityLevel(2);
  Device::SetQualityLevel(2);  // no change, no notice
  Device::SetQualityLevel(0);
  Device::SetQualityLevel(7);  // clamped to 2, and logged
  Device::RemoveQualityListener(id);
  Device::SetQualityLevel(1);
  Trace::RemoveListener(traceId);
  EXPECT_EQ(heard, (std::vector<int>{2, 0, 2}));
  EXPECT_EQ(Device::qualityGeneration(), generation + 4);
  EXPECT_EQ(events, (std::vector<std::string>{"quality 2", "quality 0", "log", "quality 2", "quality 1"}));
}

TEST(Device, ReachabilityComesFromTheOverrideThenTheSettingThenTheInterfaces) {
  Device::ClearNetworkOverride();
  Settings::Current().LoadFromJson(nlohmann::json::object());
  EXPECT_EQ(Device::IsNetworkReachable(), Device::HasNetworkInterfaceUp());
  Settings::Current().LoadFromJson({{"network", false}});
  EXPECT_FALSE(Device::IsNetworkReachable());
  Settings::Current().LoadFromJson({{"network", true}});
  EXPECT_TRUE(Device::IsNetworkReachable());
  Device::SetNetworkReachable(false);
  EXPECT_FALSE(Device::IsNetworkReachable());
  Device::ClearNetworkOverride();
  EXPECT_TRUE(Device::IsNetworkReachable());
  Settings::Current().LoadFromJson({{"platform", "phone"}});
  EXPECT_TRUE(Device::IsPhone());
  EXPECT_EQ(Device::platform(), "phone");
  Settings::Current().LoadFromJson(nlohmann::json::object());
  EXPECT_FALSE(Device::IsPhone());
}

// A stand-in for xdg-open, first on PATH: it stays in the foreground until the test drops a "go" file next to
// it (or 20 s pass), then exits with the code it was written with, as a launcher that finds no browser does.
class FakeLauncher {
 public:
  explicit FakeLauncher(int exitCode) : oldPath_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    std::ofstream(dir_ / "xdg-open") << "#!/bin/sh\n"
                                     << "i=0\n"
                                     << "while [ ! -e '" << (dir_ / "go").string() << "' ] && [ $i -lt 200 ]; do\n"
                                     << "  sleep 0.1; i=$((i+1))\n"
                                     << "done\n"
                                     << "exit " << exitCode << "\n";
    std::filesystem::permissions(dir_ / "xdg-open", std::filesystem::perms::owner_all);
    setenv("PATH", (dir_.path().string() + ":" + oldPath_).c_str(), 1);
    Device::SetHeadless(false);
    Device::SetBrowserOverride(std::nullopt);
  }
  ~FakeLauncher() {
    Release();
    // Reaps what the test left, so no launcher outlives it.
    for (int i = 0; i < 300 && Device::ReapLaunchers() > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    setenv("PATH", oldPath_.c_str(), 1);
    Device::SetHeadless(true);
  }
  void Release() { std::ofstream(dir_ / "go") << "go"; }

 private:
  test::TempDir dir_;
  std::string oldPath_;
};

TEST(Device, OpenURLReturnsWhileTheLauncherRunsAndAReportsALateFailure) {
  struct Case {
    int exitCode;
    std::vector<std::string> told;
  };
  const Case cases[] = {{0, {}}, {3, {"https://example.test/page"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exitCode);
    FakeLauncher launcher(c.exitCode);
    std::vector<std::string> told;
    ASSERT_TRUE(Device::OpenURL("https://example.test/page", [&](const std::string& url) { told.push_back(url); }));
    EXPECT_EQ(Device::pendingLaunchers(), 1u) << "the launcher still runs: OpenURL did not wait for it";
    EXPECT_EQ(Device::ReapLaunchers(), 1u);
    EXPECT_TRUE(told.empty()) << "nothing is known before it ends";
    launcher.Release();
    for (int i = 0; i < 500 && Device::ReapLaunchers() > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Device::pendingLaunchers(), 0u);
    EXPECT_EQ(told, c.told);
  }
}

TEST(Device, ALauncherThatFailsAfterTheClickStillLeadsToTheNotice) {
  Engine engine;
  std::vector<std::string> notices;
  int traceId = Trace::AddListener([&](const nlohmann::ordered_json& e) {
    if (e.value("ev", "") == "notice") notices.push_back(e.value("text", ""));
  });
  {
    FakeLauncher launcher(4);
    EXPECT_TRUE(OpenLink("https://example.test/more"));
    engine.Frame();
    EXPECT_TRUE(notices.empty());
    launcher.Release();
    // The engine's frames reap it: no one calls ReapLaunchers by hand here.
    for (int i = 0; i < 500 && notices.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      engine.Frame();
    }
  }
  Trace::RemoveListener(traceId);
  EXPECT_EQ(notices, (std::vector<std::string>{"No web browser could be opened for https://example.test/more"}));
}

}  // namespace
}  // namespace k9
