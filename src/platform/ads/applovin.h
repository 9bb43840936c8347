// The AppLovin network as this game sees it: a static facade over one session, backed by test ads (test_ads.h,
// settings prefix "applovin"). It reports everything as event strings sent to a named receiver object: one text,
// fields separated by "|", so that the receiving side is the same code whatever delivers the events. Events sent:
//   "INTER_LOADED", "INTER_LOAD_FAILED", "INTER_SHOWN", "INTER_HIDDEN",
//   "REWARDED_LOADED", "REWARDED_LOAD_FAILED", "REWARDED_SHOWN", "REWARDAPPROVEDINFO|<amount>|<currency>",
//   "REWARDED_HIDDEN", "BANNER_LOADED", "BANNER_LOAD_FAILED".
// State: the session is begun by InitializeSdk and ended by Shutdown (its owner, the adapter, calls it when it
// goes); calls that need a session throw AppLovinError without one, which the adapter catches.
// Events come on the main thread in frame step 1.
#pragma once
#include <stdexcept>
#include <string>

namespace k9::applovin {

// Implemented by the component that receives the network's event strings (found by its object's name).
class AppLovinEventReceiver {
 public:
  virtual ~AppLovinEventReceiver() = default;
  virtual void onAppLovinEventReceived(const std::string& ev) = 0;
};

struct AppLovinError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

namespace AppLovin {
// Banner position values for ShowAd: either axis may take a centre value; x left/right, y top/bottom.
inline constexpr float kPositionCenter = -10000;
inline constexpr float kPositionLeft = -20000;
inline constexpr float kPositionRight = -30000;
inline constexpr float kPositionTop = -40000;
inline constexpr float kPositionBottom = -50000;

// The SDK key (a setting; never logged). Checked at InitializeSdk: 86 letters, digits, "_" or "-".
void SetSdkKey(std::string key);
// Begins the session (a second call keeps the running one). A malformed key is logged (not the key itself);
// the test network serves ads all the same.
void InitializeSdk();
// Ends the session; ads on screen go away and no further event is sent.
void Shutdown();
bool initialized();
// The active object named `objectName` receives the event strings through its AppLovinEventReceiver.
void SetEventReceiver(std::string objectName);
void SetRewardedVideoUsername(std::string userName);
const std::string& rewardedVideoUsername();

void PreloadInterstitial();
bool HasPreloadedInterstitial();
// Shows the preloaded interstitial; throws AppLovinError when none is preloaded.
void ShowInterstitial();
void LoadRewardedInterstitial();
bool IsIncentInterstitialReady();
// Shows the rewarded interstitial; throws AppLovinError when none is ready.
void ShowRewardedInterstitial();
// Shows the banner at (x, y), position values above (it loads first if needed); HideAd hides it.
void ShowAd(float x, float y);
void HideAd();
bool bannerVisible();
}  // namespace AppLovin

}  // namespace k9::applovin
