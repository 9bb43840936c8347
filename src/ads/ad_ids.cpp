/*
 * Fills the ad identifiers left blank in the scene from the current settings, once, when the
 * component awakes.
 */
#include "ads/ad_ids.h"

#include "platform/core/engine.h"
#include "platform/core/settings.h"

namespace k9 {

void AdIds::Awake() {
  // A duplicate stops here with its fields untouched.
  if (!instance_.Claim(this, SingletonRule::KeepFirstDestroyLater)) return;
  const Settings& s = Settings::Current();
  auto fill = [&s](std::string& field, const char* key) {
    if (field.empty()) field = s.GetString(key, "");
  };
  fill(AdmobBannerId, "admobBannerId");
  fill(AdmobInterstitialId, "admobInterstitialId");
  fill(AdmobRewardedVideoId, "admobRewardedVideoId");
  fill(EngineAdsGameId, "engineAdsGameId");
}

}  // namespace k9
