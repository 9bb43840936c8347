// Plays as a phone ("platform": "phone" in the settings) while it lives: the ad networks and the video-for-cash
// buttons exist only there. The settings go back to the empty desktop defaults afterwards.
#pragma once
#include <nlohmann/json.hpp>

#include "platform/core/settings.h"

namespace k9::test {

struct AsPhone {
  AsPhone() { Settings::Current().LoadFromJson({{"platform", "phone"}}); }
  ~AsPhone() { Settings::Current().LoadFromJson(nlohmann::json::object()); }
  AsPhone(const AsPhone&) = delete;
  AsPhone& operator=(const AsPhone&) = delete;
};

}  // namespace k9::test
