// The AdMob network as this game sees it: the calls and events the AdMob adapter needs, backed by test ads
// (test_ads.h, settings prefix "admob"). A phone build puts the network's own library behind these calls.
// Ad objects are owned by whoever creates them (the adapter) and must not outlive the engine. Every event comes
// on the main thread in frame step 1, never from inside the call that caused it.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/test_ads.h"

namespace k9::admob {

// A plain ad request: no keywords, no test devices, no extras.
struct AdRequest {
  class Builder {
   public:
    AdRequest Build() const { return AdRequest{}; }
  };
};

// Where a banner sits on the screen: AdMob's standard set.
using AdPosition = BannerPosition;

struct AdSize {
  int width = 320;  // canvas units
  int height = 50;
  static AdSize Banner() { return AdSize{320, 50}; }
};

struct Reward {
  std::string type;  // "coins" for the test ads
  double amount = 0;
};

namespace MobileAds {
// Starts the SDK; `done` runs before this returns (the test network has nothing to wait for). Idempotent.
void Initialize(const std::function<void()>& done);
bool initialized();
}  // namespace MobileAds

// One interstitial: load it once, show it once; a new one is needed for the next ad.
class InterstitialAd {
 public:
  explicit InterstitialAd(std::string adUnitId);
  ~InterstitialAd();
  void LoadAd(const AdRequest& request);
  bool IsLoaded() const;
  // Shows the loaded ad; false (nothing shown) when none is loaded or another full-screen ad is up.
  bool Show();
  bool showing() const;
  void Destroy();  // drops the ad; no event comes for it any more

  std::function<void()> onAdLoaded;
  std::function<void(const std::string& error)> onAdFailedToLoad;
  std::function<void()> onAdOpening;
  std::function<void()> onAdClosed;
  std::function<void()> onAdLeavingApplication;  // the test ads never leave the application

 private:
  std::string adUnitId_;  // a setting; never logged
  std::unique_ptr<TestAdUnit> unit_;
};

// The rewarded ad object: loaded again after every show; pays through onUserEarnedReward when watched through.
class RewardedAd {
 public:
  explicit RewardedAd(std::string adUnitId);
  ~RewardedAd();
  void LoadAd(const AdRequest& request);
  bool IsLoaded() const;
  // As InterstitialAd::Show.
  bool Show();

  std::function<void()> onAdLoaded;
  std::function<void(const std::string& error)> onAdFailedToLoad;
  std::function<void()> onAdOpening;
  std::function<void()> onAdClosed;
  std::function<void(const Reward& reward)> onUserEarnedReward;

 private:
  std::string adUnitId_;
  std::unique_ptr<TestAdUnit> unit_;
};

// The one banner view: created hidden or shown by the caller, moved between the standard positions.
class BannerView {
 public:
  BannerView(std::string adUnitId, AdSize size, AdPosition position);
  ~BannerView();
  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void SetPosition(AdPosition position);
  void Destroy();
  // On screen: loaded, and Show was called after the last Hide.
  bool visible() const;
  AdPosition position() const { return position_; }
  AdSize size() const { return size_; }

  std::function<void()> onAdLoaded;
  std::function<void(const std::string& error)> onAdFailedToLoad;
  std::function<void()> onAdOpening;
  std::function<void()> onAdClosed;
  std::function<void()> onAdLeavingApplication;

 private:
  std::string adUnitId_;
  AdSize size_;
  AdPosition position_;
  bool shown_ = true;  // a new banner view shows itself once loaded
  std::unique_ptr<TestAdUnit> unit_;
};

}  // namespace k9::admob
