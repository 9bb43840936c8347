/*
 * Keeps two test ad units, one plain and one rewarded, loading and reporting for as long as a
 * session exists. Initialize builds the session, wires both units and starts their first loads;
 * from then on the failed and closed callbacks start the next load themselves. Queries and shows
 * find their unit by placement id, and a missing session or unknown id simply counts as not ready.
 * The listener is stored apart from the session, so it can be set first and stays set after
 * Shutdown.
 */
#include "platform/ads/engine_ads_sdk.h"

#include <memory>

#include "platform/ads/test_ads.h"
#include "platform/log/log.h"

namespace k9::engineads {
namespace {
constexpr const char* kNetwork = "EngineAds";

struct Session {
  bool testMode = true;
  TestAdUnit video{kNetwork, kDefaultPlacement, TestAdFormat::Interstitial, ReadTestAdConfig("engineAds")};
  TestAdUnit rewarded{kNetwork, kRewardedPlacement, TestAdFormat::Rewarded, ReadTestAdConfig("engineAds")};
  // Cleared when the rewarded video opens, set when it is earned and read when it closes; this
  // relies on the unit delivering those events in that order.
  bool rewardedEarned = false;
};

std::unique_ptr<Session> gSession;
Ref<Object> gListenerOwner;
EngineAdsListener* gListener = nullptr;

// The raw pointer is handed out only while the owner's handle still holds, so both must always be
// set together.
EngineAdsListener* Listener() { return gListenerOwner ? gListener : nullptr; }

TestAdUnit* UnitFor(std::string_view placementId) {
  if (!gSession) return nullptr;
  if (placementId == kDefaultPlacement) return &gSession->video;
  if (placementId == kRewardedPlacement) return &gSession->rewarded;
  return nullptr;
}

// The callbacks capture references into the session. They stay valid because the session sits at a
// fixed heap address and the callbacks are members of its own units.
void Wire(Session& s, TestAdUnit& unit, const std::string& placement, bool rewarded) {
  unit.callbacks.loaded = [placement] {
    if (auto* l = Listener()) l->OnEngineAdsReady(placement);
  };
  unit.callbacks.failed = [&unit, placement](const std::string& e) {
    if (auto* l = Listener()) l->OnEngineAdsError(placement + ": " + e);
    // The unit is already Empty when this event arrives, so the load is accepted. At a fill rate
    // of 0 this gives one error per load time.
    unit.Load();  // the network keeps trying by itself; each try takes the load time
  };
  unit.callbacks.opened = [&s, placement, rewarded] {
    if (rewarded) s.rewardedEarned = false;
    if (auto* l = Listener()) l->OnEngineAdsDidStart(placement);
  };
  unit.callbacks.earned = [&s] { s.rewardedEarned = true; };
  unit.callbacks.closed = [&s, &unit, placement, rewarded] {
    // The network reports a rewarded video closed before its end as skipped; a plain video always finishes.
    ShowResult result = (!rewarded || s.rewardedEarned) ? ShowResult::Finished : ShowResult::Skipped;
    // The result is worked out first and the next load is started before the listener runs, so the
    // listener already finds the unit loading.
    unit.Load();
    if (auto* l = Listener()) l->OnEngineAdsDidFinish(placement, result);
  };
}
}  // namespace

namespace EngineAdsSdk {

void Initialize(const std::string& gameId, bool testMode) {
  if (gSession) return;
  if (gameId.empty()) LogWarning("EngineAds: no game id (setting \"engineAdsGameId\"); the test network runs anyway");
  gSession = std::make_unique<Session>();
  gSession->testMode = testMode;
  Wire(*gSession, gSession->video, std::string(kDefaultPlacement), false);
  Wire(*gSession, gSession->rewarded, std::string(kRewardedPlacement), true);
  gSession->video.Load();
  gSession->rewarded.Load();
}

void Shutdown() { gSession.reset(); }
bool isInitialized() { return gSession != nullptr; }
bool testMode() { return gSession && gSession->testMode; }

void SetListener(Object* owner, EngineAdsListener* listener) {
  gListenerOwner = Ref<Object>(owner);
  gListener = listener;
}

bool IsReady(std::string_view placementId) {
  TestAdUnit* u = UnitFor(placementId);
  return u && u->IsReady();
}
bool IsReady() { return IsReady(kDefaultPlacement); }

bool Show(std::string_view placementId) {
  TestAdUnit* u = UnitFor(placementId);
  // Show is tried only on a known unit; an unknown id, a missing session and a refused show all
  // end in the same log line and false.
  if (u && u->Show()) return true;
  LogInfo("EngineAds: placement \"" + std::string(placementId) + "\" has no ad ready; nothing shown");
  return false;
}
bool Show() { return Show(kDefaultPlacement); }

}  // namespace EngineAdsSdk
}  // namespace k9::engineads
