/*
 * Claims the instance slot in Awake, opens the network session in Start and closes it in
 * OnDestroy, with ownsSession_ linking the two ends. In between, each show method asks for
 * readiness first, and a finished rewarded video travels from OnEngineAdsDidFinish to
 * GiveVideoReward.
 */
#include "ads/engine_ads.h"

#include "ads/ad_ids.h"
#include "ads/ads_loader.h"
#include "ads/on_rewarded_complete.h"
#include "platform/log/log.h"

namespace k9 {

using engineads::EngineAdsSdk::IsReady;

void EngineAds::Awake() { instance_.Claim(this, SingletonRule::KeepFirst); }

void EngineAds::Start() {
  // Under KeepFirst a second copy stays alive, so this check stops it from replacing the listener
  // or initializing again.
  if (instance_.get() != this) return;
  if (const AdIds* ids = AdIds::_instance())
    gameId = ids->EngineAdsGameId;
  else
    LogWarning("EngineAds: no AdIds in the loaded scenes; empty game id used");
  engineads::EngineAdsSdk::SetListener(this, this);
  const AdsLoader* loader = AdsLoader::instance();
  // With no AdsLoader registered, the session starts in test mode.
  engineads::EngineAdsSdk::Initialize(gameId, loader ? loader->isTestAds : true);
  ownsSession_ = true;
}

void EngineAds::OnDestroy() {
  // Only the copy that got through Start has the flag set, so another copy's end leaves the
  // session running.
  if (ownsSession_) engineads::EngineAdsSdk::Shutdown();
  ownsSession_ = false;
}

bool EngineAds::ShowInterstitial() {
  if (!IsReady()) return false;
  return engineads::EngineAdsSdk::Show();
}

bool EngineAds::ShowRewarded() {
  if (!IsReady(myPlacementId)) return false;
  return engineads::EngineAdsSdk::Show(myPlacementId);
}

void EngineAds::TestShowRewarded() {
  if (IsReady(myPlacementId))
    engineads::EngineAdsSdk::Show(myPlacementId);
  else
    LogInfo("Ads Not ready.");
}

void EngineAds::OnEngineAdsReady(const std::string&) {}
void EngineAds::OnEngineAdsError(const std::string&) {}
void EngineAds::OnEngineAdsDidStart(const std::string&) {}

void EngineAds::OnEngineAdsDidFinish(const std::string& placementId, engineads::ShowResult result) {
  // A finish for another placement id stops here and pays nothing.
  if (placementId != myPlacementId) return;
  switch (result) {
    case engineads::ShowResult::Failed:
      LogInfo("EngineAds: the rewarded video failed to load");
      break;
    case engineads::ShowResult::Skipped:
      LogInfo("EngineAds: the rewarded video was skipped");
      break;
    case engineads::ShowResult::Finished:
      GiveVideoReward();
      break;
  }
}

}  // namespace k9
