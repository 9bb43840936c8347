// EngineAds: the adapter for the engine vendor's video-ad network (our stand-in, platform/ads/engine_ads_sdk.h).
// The network loads its own ads; this adapter only asks whether one is ready and shows it. A finish notification
// for myPlacementId with a finished result reaches OnRewardedComplete::GiveReward.
// Lifetime: registers as instance() when created if none is; begins the network's session when its scene starts
// and ends it when it goes. The game id comes from AdIds and is never logged.
#pragma once
#include <string>

#include "platform/ads/engine_ads_sdk.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/singleton.h"

namespace k9 {

class EngineAds : public Component, public engineads::EngineAdsListener {
 public:
  static EngineAds* instance() { return instance_.get(); }

  std::string gameId;
  std::string myPlacementId = "rewardedVideo";

  // Shows the network's default placement; false when none is ready.
  bool ShowInterstitial();
  // Shows myPlacementId; false when none is ready.
  bool ShowRewarded();
  // Like ShowRewarded without a result; logs "Ads Not ready." when nothing is ready.
  void TestShowRewarded();

  void OnEngineAdsReady(const std::string& placementId) override;
  void OnEngineAdsError(const std::string& message) override;
  void OnEngineAdsDidStart(const std::string& placementId) override;
  void OnEngineAdsDidFinish(const std::string& placementId, engineads::ShowResult result) override;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  static inline SingletonSlot<EngineAds> instance_;
  bool ownsSession_ = false;
};

}  // namespace k9
