/*
 * Adapts the AppLovin plug-in to the sequencer's question of whether an ad started. Start claims
 * the singleton, opens the SDK session and loads both formats; each show call then uses the loaded
 * ad and begins loading the next. Rewards do not come from the show call but later, as a text
 * event that is checked before the reward is given.
 */
#include "ads/applovin_controller.h"

#include <charconv>
#include <exception>
#include <string_view>
#include <vector>

#include "ads/ads_loader.h"
#include "ads/on_rewarded_complete.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/device/device.h"
#include "platform/log/log.h"

namespace k9 {
namespace {

void PanelLog(std::string_view text) {
  // With no sequencer registered the line is simply dropped.
  if (auto* loader = AdsLoader::instance()) loader->Log(text);
}

// The whole field is a decimal number ("10", "2.5", "-1").
bool IsNumber(std::string_view field) {
  if (field.empty()) return false;
  double value = 0;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  // The end check rejects trailing text: for "10x" parsing stops at the x, so the field is no
  // number.
  return ec == std::errc() && end == field.data() + field.size();
}

// Empty fields are kept, so "a||b" gives three and an empty text gives one. The results are views
// into `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  size_t from = 0;
  while (true) {
    size_t at = text.find(sep, from);
    out.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return out;
    from = at + 1;
  }
}

template <class Fn>
bool TalkToPlugin(std::string_view what, Fn&& fn) {
  // A throw from the plug-in becomes false, which the sequencer takes as no ad and moves on to the
  // next network.
  try {
    return fn();
  } catch (const std::exception& e) {
    LogError("ApplovinController." + std::string(what) + ": " + e.what());
  } catch (...) {
    LogError("ApplovinController." + std::string(what) + " failed");
  }
  return false;
}

}  // namespace

void ApplovinController::Start() {
  // A later copy leaves before touching the plug-in, so the running session is not initialised
  // twice.
  if (!instance_.Claim(this, SingletonRule::KeepFirstDestroyLater)) return;
  namespace AL = applovin::AppLovin;
  AL::SetSdkKey(Settings::Current().GetString("applovinSdkKey", ""));
  AL::InitializeSdk();
  ownsSession_ = true;
  AL::SetEventReceiver(gameObject()->name);
  AL::SetRewardedVideoUsername("demo_user");
  TalkToPlugin("Start", [] {
    AL::PreloadInterstitial();
    AL::LoadRewardedInterstitial();
    return true;
  });
}

void ApplovinController::OnDestroy() {
  // Only the instance that opened the session closes it; a discarded copy must not shut down the
  // one in use.
  if (ownsSession_) applovin::AppLovin::Shutdown();
  ownsSession_ = false;
}

bool ApplovinController::_ShowInterstitial() {
  namespace AL = applovin::AppLovin;
  return TalkToPlugin("_ShowInterstitial", [] {
    if (AL::HasPreloadedInterstitial()) {
      AL::ShowInterstitial();
      AL::PreloadInterstitial();  // the next one loads while this one is on screen
      return true;
    }
    // Starts a load for a later request; returning false lets the sequencer try its next slot now.
    AL::PreloadInterstitial();
    PanelLog("AppLovin interstitial not available yet.");
    return false;
  });
}

bool ApplovinController::_ShowRewardedInterstitial() {
  namespace AL = applovin::AppLovin;
  return TalkToPlugin("_ShowRewardedInterstitial", [] {
    if (AL::IsIncentInterstitialReady()) {
      AL::ShowRewardedInterstitial();
      AL::LoadRewardedInterstitial();
      return true;
    }
    AL::LoadRewardedInterstitial();
    return false;
  });
}

void ApplovinController::onAppLovinEventReceived(const std::string& ev) {
  PanelLog("AppLoving Ads Event - " + ev);
  if (!Device::IsNetworkReachable()) return;
  // Other events end here, having only been written to the panel.
  if (ev.find("REWARDAPPROVEDINFO") == std::string::npos) return;
  auto fields = Split(ev, '|');
  // The amount and the rest are not used, but an event without them is not a reward the plug-in approved.
  if (fields.size() < 3 || !IsNumber(fields[1])) {
    LogWarning("AppLovin: reward event \"" + ev + "\" lacks a number in its second field or a third field; ignored");
    return;
  }
  PanelLog("AppLovin Event Received: " + ev);
  // Given before the reload, so a plug-in failure there cannot cost the player the reward.
  GiveVideoReward();
  TalkToPlugin("onAppLovinEventReceived", [] {
    applovin::AppLovin::LoadRewardedInterstitial();
    return true;
  });
}

}  // namespace k9
