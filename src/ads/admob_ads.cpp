/*
 * Owns the AdMob banner, rewarded video and interstitial, and asks for the next video or
 * interstitial after each attempt to show one. Start builds the objects, attaches their handlers
 * and sends the first requests; the show and hide methods then act on what has loaded. The banner
 * and the rewarded video are each one object kept until OnDestroy, while an interstitial is
 * replaced through RequestInterstitial. Handlers capture nothing and reach the ad loader through
 * its instance, which may be absent.
 */
#include "ads/admob_ads.h"

#include <cstdio>

#include "ads/ad_ids.h"
#include "ads/ads_loader.h"
#include "ads/on_rewarded_complete.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace k9 {
namespace {

// An event line: to the debug log, and through the sequencer's Log when `panel` is set.
void Event(std::string_view text, bool panel) {
  LogInfo(text);
  if (!panel) return;
  if (auto* loader = AdsLoader::instance()) loader->Log(text);
}

const AdIds* Ids() {
  const AdIds* ids = AdIds::_instance();
  if (!ids) LogWarning("AdMobAds: no AdIds in the loaded scenes; empty ad unit ids used");
  return ids;
}

}  // namespace

// A duplicate stops at the claim with its ad objects still null, which is why the rewarded and
// banner methods test them before use.
void AdMobAds::Start() {
  if (!instance_.Claim(this, SingletonRule::KeepFirstDestroyLater)) return;
  admob::MobileAds::Initialize([] {});
  request_reward = admob::AdRequest::Builder().Build();
  request_Inter = admob::AdRequest::Builder().Build();

  const AdIds* ids = Ids();
  rewardBasedVideo = std::make_unique<admob::RewardedAd>(ids ? ids->AdmobRewardedVideoId : std::string());
  rewardBasedVideo->onAdLoaded = [] { Event("HandleRewardBasedVideoLoaded event received", true); };
  rewardBasedVideo->onAdFailedToLoad = [](const std::string& e) {
    Event("HandleRewardBasedVideoFailedToLoad event received with message: " + e, true);
  };
  rewardBasedVideo->onAdOpening = [] { Event("HandleRewardBasedVideoOpened event received", true); };
  rewardBasedVideo->onAdClosed = [] { Event("HandleRewardBasedVideoClosed event received", true); };
  rewardBasedVideo->onUserEarnedReward = [](const admob::Reward& reward) {
    char amount[32];
    // %g drops trailing zeros: an amount of 10 logs as "10", where std::to_string would give
    // "10.000000".
    std::snprintf(amount, sizeof amount, "%g", reward.amount);
    LogInfo("HandleRewardBasedVideoRewarded event received for " + std::string(amount) + " " + reward.type);
    // The reward hangs on this event, not on opening or closing, so a video closed without earning
    // it gives nothing.
    GiveVideoReward();
    if (auto* loader = AdsLoader::instance()) loader->Log("AdMob reward given");
  };

  bannerView = std::make_unique<admob::BannerView>(ids ? ids->AdmobBannerId : std::string(), admob::AdSize::Banner(),
                                                   admob::AdPosition::Bottom);
  bannerView->onAdLoaded = [] { Event("HandleAdLoaded event received", false); };
  bannerView->onAdFailedToLoad = [](const std::string& e) {
    Event("HandleFailedToReceiveAd event received with message: " + e, false);
  };
  bannerView->onAdOpening = [] { Event("HandleAdOpened event received", false); };
  bannerView->onAdClosed = [] { Event("HandleAdClosed event received", false); };
  bannerView->onAdLeavingApplication = [] { Event("HandleAdLeftApplication event received", false); };
  request_Banner = admob::AdRequest::Builder().Build();
  bannerView->LoadAd(request_Banner);
  // Loaded but hidden: the banner stays out of sight until one of the ShowBanner methods places
  // it.
  bannerView->Hide();

  rewardBasedVideo->LoadAd(request_reward);
  RequestInterstitial();
}

void AdMobAds::OnDestroy() {
  closing_.reset();
  interstitial.reset();
  rewardBasedVideo.reset();
  bannerView.reset();
}

void AdMobAds::RequestInterstitial() {
  // The one on screen stays until the player closes it; to the game it is gone.
  if (closing_ && !closing_->showing()) closing_.reset();
  // A showing ad moves to closing_, because assigning a new one to the pointer below would delete
  // it while on screen; one not showing is destroyed at once.
  if (interstitial && interstitial->showing())
    closing_ = std::move(interstitial);
  else if (interstitial)
    interstitial->Destroy();
  request_Inter = admob::AdRequest::Builder().Build();
  const AdIds* ids = Ids();
  interstitial = std::make_unique<admob::InterstitialAd>(ids ? ids->AdmobInterstitialId : std::string());
  interstitial->onAdLoaded = [] { Event("HandleInterstitialLoaded event received", true); };
  interstitial->onAdFailedToLoad = [](const std::string& e) {
    Event("HandleInterstitialFailedToLoad event received with message: " + e, true);
  };
  interstitial->onAdOpening = [] { Event("HandleInterstitialOpened event received", true); };
  interstitial->onAdClosed = [] { Event("HandleInterstitialClosed event received", true); };
  interstitial->onAdLeavingApplication = [] { Event("HandleInterstitialLeftApplication event received", true); };
  interstitial->LoadAd(request_Inter);
}

bool AdMobAds::ShowInterstitial() {
  if (interstitial && interstitial->IsLoaded() && interstitial->Show()) {
    // With the ad now on screen, this parks it in closing_ and starts loading its successor.
    RequestInterstitial();
    return true;
  }
  // Nothing was shown, so whatever was held is replaced by a new request; a later call can succeed
  // once that one has loaded.
  RequestInterstitial();
  if (auto* loader = AdsLoader::instance()) loader->Log("Admob interstitial not available yet.");
  return false;
}

bool AdMobAds::ShowRewardBasedVideo() {
  if (!rewardBasedVideo) return false;
  bool shown = rewardBasedVideo->IsLoaded() && rewardBasedVideo->Show();
  // The result is taken before this line, since the same object is asked for its next ad whether
  // or not one was shown.
  rewardBasedVideo->LoadAd(request_reward);
  return shown;
}

// Sets the place before showing, so that a hidden banner does not first appear at its old
// position.
void AdMobAds::MoveBanner(admob::AdPosition position) {
  if (!bannerView) return;
  bannerView->SetPosition(position);
  bannerView->Show();
}

void AdMobAds::ShowBanner_Top() { MoveBanner(admob::AdPosition::Top); }
void AdMobAds::ShowBanner_Bottom() { MoveBanner(admob::AdPosition::Bottom); }
void AdMobAds::ShowBanner_TopLeft() { MoveBanner(admob::AdPosition::TopLeft); }
void AdMobAds::ShowBanner_TopRight() { MoveBanner(admob::AdPosition::TopRight); }
void AdMobAds::ShowBanner_BottomLeft() { MoveBanner(admob::AdPosition::BottomLeft); }
void AdMobAds::ShowBanner_BottomRight() { MoveBanner(admob::AdPosition::BottomRight); }
void AdMobAds::ShowBanner_Center() { MoveBanner(admob::AdPosition::Center); }
void AdMobAds::HideBanner() {
  if (bannerView) bannerView->Hide();
}

}  // namespace k9
