/*
 * Maps static calls onto three test ad units held by one session and turns their callbacks into
 * event text. InitializeSdk builds and wires the session; load, show and hide calls reach it
 * through a check that throws when it is absent. Outcomes come back later, when a unit is pumped:
 * its callback picks a string, and the receiver is looked up by name for that event. The key,
 * receiver and user name live outside the session, so they can be set before it begins.
 */
#include "platform/ads/applovin.h"

#include <algorithm>
#include <memory>

#include "platform/ads/test_ads.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"

namespace k9::applovin {
namespace {
constexpr const char* kNetwork = "AppLovin";

struct Session {
  TestAdUnit interstitial{kNetwork, "interstitial", TestAdFormat::Interstitial, ReadTestAdConfig("applovin")};
  TestAdUnit rewarded{kNetwork, "rewarded", TestAdFormat::Rewarded, ReadTestAdConfig("applovin")};
  TestAdUnit banner{kNetwork, "banner", TestAdFormat::Banner, ReadTestAdConfig("applovin")};
  // Set by the first ShowAd, so that later calls in the same session only show or move the banner.
  bool bannerLoadStarted = false;
};

std::unique_ptr<Session> gSession;
std::string gKey;
std::string gReceiver;
std::string gUserName;

Session& Need(const char* call) {
  if (!gSession) throw AppLovinError(std::string("AppLovin: ") + call + " called before InitializeSdk");
  return *gSession;
}

// Looks the receiver up afresh for each event, so no pointer to it is kept between events. Without
// a receiver name or an engine the event is dropped silently; with a name that finds no receiver
// it is dropped with a warning.
void Send(const std::string& ev) {
  if (gReceiver.empty() || !Engine::HasCurrent()) return;
  GameObject* go = GameObject::Find(gReceiver);
  auto* receiver = go ? go->GetComponent<AppLovinEventReceiver>() : nullptr;
  if (!receiver) {
    LogWarning("AppLovin: no event receiver on an active object named \"" + gReceiver + "\"; event " + ev + " dropped");
    return;
  }
  receiver->onAppLovinEventReceived(ev);
}

bool KeyLooksRight(const std::string& key) {
  return key.size() == 86 && std::all_of(key.begin(), key.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
         });
}

// Exact float comparison works because callers pass the position constants themselves. For
// example, x -20000 with y -40000 gives TopLeft. A centred y ignores x, and a y that is neither
// top nor centre falls to the bottom row.
BannerPosition ToPosition(float x, float y) {
  bool left = x == AppLovin::kPositionLeft, right = x == AppLovin::kPositionRight;
  if (y == AppLovin::kPositionTop)
    return left ? BannerPosition::TopLeft : right ? BannerPosition::TopRight : BannerPosition::Top;
  if (y == AppLovin::kPositionCenter) return BannerPosition::Center;
  return left ? BannerPosition::BottomLeft : right ? BannerPosition::BottomRight : BannerPosition::Bottom;
}

void Wire(Session& s) {
  s.interstitial.callbacks.loaded = [] { Send("INTER_LOADED"); };
  s.interstitial.callbacks.failed = [](const std::string&) { Send("INTER_LOAD_FAILED"); };
  s.interstitial.callbacks.opened = [] { Send("INTER_SHOWN"); };
  s.interstitial.callbacks.closed = [] { Send("INTER_HIDDEN"); };
  s.rewarded.callbacks.loaded = [] { Send("REWARDED_LOADED"); };
  s.rewarded.callbacks.failed = [](const std::string&) { Send("REWARDED_LOAD_FAILED"); };
  s.rewarded.callbacks.opened = [] { Send("REWARDED_SHOWN"); };
  // The unit queues earned before closed, so the receiver gets this text ahead of
  // "REWARDED_HIDDEN". Split at "|", it gives the name, amount 10 and currency "coins".
  s.rewarded.callbacks.earned = [] { Send("REWARDAPPROVEDINFO|10|coins"); };
  s.rewarded.callbacks.closed = [] { Send("REWARDED_HIDDEN"); };
  s.banner.callbacks.loaded = [] { Send("BANNER_LOADED"); };
  s.banner.callbacks.failed = [](const std::string&) { Send("BANNER_LOAD_FAILED"); };
}
}  // namespace

namespace AppLovin {

void SetSdkKey(std::string key) { gKey = std::move(key); }

void InitializeSdk() {
  if (gSession) return;
  if (!KeyLooksRight(gKey))
    LogWarning("AppLovin: the SDK key setting \"applovinSdkKey\" is not 86 letters, digits, '_' or '-' (" +
               std::to_string(gKey.size()) + " characters); the test network runs anyway");
  gSession = std::make_unique<Session>();
  Wire(*gSession);
}

// Destroying the units takes them out of the pump with their undelivered events. The key and user
// name survive, but the receiver must be set again for a later session.
void Shutdown() {
  gSession.reset();
  gReceiver.clear();
}

bool initialized() { return gSession != nullptr; }
void SetEventReceiver(std::string objectName) { gReceiver = std::move(objectName); }
void SetRewardedVideoUsername(std::string userName) { gUserName = std::move(userName); }
const std::string& rewardedVideoUsername() { return gUserName; }

void PreloadInterstitial() { Need("PreloadInterstitial").interstitial.Load(); }
bool HasPreloadedInterstitial() { return Need("HasPreloadedInterstitial").interstitial.IsReady(); }
void ShowInterstitial() {
  // Show also refuses while another full-screen test ad is up, which raises this same error; the
  // preloaded ad is then kept.
  if (!Need("ShowInterstitial").interstitial.Show())
    throw AppLovinError("AppLovin: ShowInterstitial with no interstitial preloaded");
}
void LoadRewardedInterstitial() { Need("LoadRewardedInterstitial").rewarded.Load(); }
bool IsIncentInterstitialReady() { return Need("IsIncentInterstitialReady").rewarded.IsReady(); }
void ShowRewardedInterstitial() {
  if (!Need("ShowRewardedInterstitial").rewarded.Show())
    throw AppLovinError("AppLovin: ShowRewardedInterstitial with no rewarded interstitial ready");
}
void ShowAd(float x, float y) {
  Session& s = Need("ShowAd");
  // A filled banner unit goes back to Empty, so without this flag each ShowAd would start another
  // load.
  if (!s.bannerLoadStarted) {
    s.bannerLoadStarted = true;
    s.banner.Load();
  }
  s.banner.SetBannerVisible(true, ToPosition(x, y));
}
void HideAd() {
  Session& s = Need("HideAd");
  // Passes the current position back, so hiding does not move the banner.
  s.banner.SetBannerVisible(false, s.banner.bannerPosition());
}
bool bannerVisible() { return gSession && gSession->banner.bannerOnScreen(); }

}  // namespace AppLovin
}  // namespace k9::applovin
