// Device services: quality levels with their notification and trace, and the order in which network
// reachability is decided.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/settings.h"
#include "platform/device/device.h"
#include "platform/trace/trace.h"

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

}  // namespace
}  // namespace k9
