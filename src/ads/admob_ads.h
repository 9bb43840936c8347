// AdMobAds: the AdMob adapter. Puts the AdMob SDK (our stand-in, platform/ads/admob.h) behind the sequencer's
// contract: ShowInterstitial / ShowRewardBasedVideo answer whether an ad started; the one banner moves between
// seven positions. It preloads at start-up and starts the next load as soon as an ad is shown or found missing.
// Lifetime: the first adapter to start registers as instance(); a later one destroys its own object.
// Ad unit ids come from AdIds and are never logged.
#pragma once
#include <memory>

#include "platform/ads/admob.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/singleton.h"

namespace k9 {

class AdMobAds : public Component {
 public:
  static AdMobAds* instance() { return instance_.get(); }

  std::unique_ptr<admob::BannerView> bannerView;
  std::unique_ptr<admob::InterstitialAd> interstitial;
  std::unique_ptr<admob::RewardedAd> rewardBasedVideo;
  admob::AdRequest request_reward;
  admob::AdRequest request_Inter;
  admob::AdRequest request_Banner;

  // True when an interstitial started; otherwise discards the one still loading and starts a new load.
  bool ShowInterstitial();
  // True when a rewarded video started; either way the rewarded object loads its next ad.
  bool ShowRewardBasedVideo();
  // Destroys the current interstitial and loads a fresh one.
  void RequestInterstitial();

  void ShowBanner_Top();
  void ShowBanner_Bottom();
  void ShowBanner_TopLeft();
  void ShowBanner_TopRight();
  void ShowBanner_BottomLeft();
  void ShowBanner_BottomRight();
  void ShowBanner_Center();
  void HideBanner();

  void Start() override;
  void OnDestroy() override;

 private:
  void MoveBanner(admob::AdPosition position);
  std::unique_ptr<admob::InterstitialAd> closing_;  // shown, then replaced; kept until the player closes it
  static inline SingletonSlot<AdMobAds> instance_;
};

}  // namespace k9
