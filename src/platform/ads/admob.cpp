/*
 * Implements interstitial, rewarded and banner ad objects on top of a TestAdUnit that each one
 * owns. The constructors create the unit from the "admob" test configuration and wire its
 * callbacks to the object's event fields; loading, showing and state queries are then passed to
 * the unit. Initialize only sets a flag, which the ad classes here do not check.
 */
#include "platform/ads/admob.h"

namespace k9::admob {
namespace {
constexpr const char* kNetwork = "AdMob";
bool gInitialized = false;

// Wires a unit's callbacks to an ad object's event fields, read at delivery time so that late assignment works.
template <class Ad>
void WireCommon(TestAdUnit& unit, Ad& ad) {
  // The callbacks hold the ad's address, so the ad object must stay where it was constructed for
  // as long as its unit can call back.
  unit.callbacks.loaded = [&ad] {
    if (ad.onAdLoaded) ad.onAdLoaded();
  };
  unit.callbacks.failed = [&ad](const std::string& e) {
    if (ad.onAdFailedToLoad) ad.onAdFailedToLoad(e);
  };
  unit.callbacks.opened = [&ad] {
    if (ad.onAdOpening) ad.onAdOpening();
  };
  unit.callbacks.closed = [&ad] {
    if (ad.onAdClosed) ad.onAdClosed();
  };
}
}  // namespace

namespace MobileAds {
void Initialize(const std::function<void()>& done) {
  gInitialized = true;
  // Runs before Initialize returns, so the caller must be ready for it by then.
  if (done) done();
}
bool initialized() { return gInitialized; }
}  // namespace MobileAds

InterstitialAd::InterstitialAd(std::string adUnitId)
    : adUnitId_(std::move(adUnitId)),
      unit_(std::make_unique<TestAdUnit>(kNetwork, "interstitial", TestAdFormat::Interstitial,
                                         ReadTestAdConfig("admob"))) {
  WireCommon(*unit_, *this);
}
InterstitialAd::~InterstitialAd() = default;
// The request is ignored, and the ad unit id is not passed to the unit either.
void InterstitialAd::LoadAd(const AdRequest&) {
  if (unit_) unit_->Load();
}
bool InterstitialAd::IsLoaded() const { return unit_ && unit_->IsReady(); }
bool InterstitialAd::Show() { return unit_ && unit_->Show(); }
bool InterstitialAd::showing() const { return unit_ && unit_->showing(); }
void InterstitialAd::Destroy() {
  if (!unit_) return;
  unit_->Cancel();
  // Nothing here creates the unit again: afterwards LoadAd does nothing, and IsLoaded, Show and
  // showing return false.
  unit_.reset();
}

RewardedAd::RewardedAd(std::string adUnitId)
    : adUnitId_(std::move(adUnitId)),
      unit_(std::make_unique<TestAdUnit>(kNetwork, "rewarded", TestAdFormat::Rewarded, ReadTestAdConfig("admob"))) {
  WireCommon(*unit_, *this);
  // The reward is fixed at 10 "coins", whatever the ad unit id.
  unit_->callbacks.earned = [this] {
    if (onUserEarnedReward) onUserEarnedReward(Reward{"coins", 10});
  };
}
RewardedAd::~RewardedAd() = default;
// No null check is needed as in InterstitialAd, because no method here releases the unit.
void RewardedAd::LoadAd(const AdRequest&) { unit_->Load(); }
bool RewardedAd::IsLoaded() const { return unit_->IsReady(); }
bool RewardedAd::Show() { return unit_->Show(); }

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : adUnitId_(std::move(adUnitId)),
      size_(size),
      position_(position),
      unit_(std::make_unique<TestAdUnit>(kNetwork, "banner", TestAdFormat::Banner, ReadTestAdConfig("admob"))) {
  WireCommon(*unit_, *this);
  // Gives the unit its visibility and position before any load.
  unit_->SetBannerVisible(shown_, position_);
}
BannerView::~BannerView() = default;
void BannerView::LoadAd(const AdRequest&) {
  if (unit_) unit_->Load();
}
void BannerView::Show() {
  shown_ = true;
  if (unit_) unit_->SetBannerVisible(true, position_);
}
void BannerView::Hide() {
  // Remembered so that SetPosition can resend it: moving a hidden banner leaves it hidden.
  shown_ = false;
  if (unit_) unit_->SetBannerVisible(false, position_);
}
void BannerView::SetPosition(AdPosition position) {
  position_ = position;
  if (unit_) unit_->SetBannerVisible(shown_, position_);
}
void BannerView::Destroy() { unit_.reset(); }
// Asks the unit, since shown_ records only what was last requested.
bool BannerView::visible() const { return unit_ && unit_->bannerOnScreen(); }

}  // namespace k9::admob
