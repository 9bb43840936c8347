// ApplovinController: the AppLovin adapter. Talks to the AppLovin plug-in (our stand-in, platform/ads/applovin.h)
// through its static facade and receives the plug-in's "|"-separated event strings as the named receiver.
// A finished rewarded video ("REWARDAPPROVEDINFO|<number>|<more>") reaches OnRewardedComplete::GiveReward.
// Lifetime: the first adapter to start registers as instance(); a later one destroys its own object. It ends the
// plug-in session when it goes. The SDK key is a setting ("applovinSdkKey") and never logged.
#pragma once
#include <string>

#include "platform/ads/applovin.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/singleton.h"

namespace k9 {

class ApplovinController : public Component, public applovin::AppLovinEventReceiver {
 public:
  static ApplovinController* instance() { return instance_.get(); }

  // True when the preloaded interstitial started; otherwise starts preloading one.
  bool _ShowInterstitial();
  // True when the rewarded interstitial started; otherwise starts loading one.
  bool _ShowRewardedInterstitial();
  void onAppLovinEventReceived(const std::string& ev) override;

  void Start() override;
  void OnDestroy() override;

 private:
  static inline SingletonSlot<ApplovinController> instance_;
  bool ownsSession_ = false;
};

}  // namespace k9
