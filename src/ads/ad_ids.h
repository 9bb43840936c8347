// AdIds: the ad identifiers the adapters read. Each field may be given in the scene; an empty one is taken from
// the settings ("admobBannerId", "admobInterstitialId", "admobRewardedVideoId", "engineAdsGameId"; default
// empty). These are secrets of the build: never logged or traced.
// Lifetime: the first one registers as _instance() when created; a later one destroys its own object.
#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/singleton.h"

namespace k9 {

class AdIds : public Component {
 public:
  static AdIds* _instance() { return instance_.get(); }

  std::string AdmobBannerId;
  std::string AdmobInterstitialId;
  std::string AdmobRewardedVideoId;
  std::string EngineAdsGameId;

  void Awake() override;

 private:
  static inline SingletonSlot<AdIds> instance_;
};

}  // namespace k9
