// The engine-side video-ad network as this game sees it: a static facade over one session, backed by test ads
// (test_ads.h, settings prefix "engineAds"). After Initialize the network loads its placements by itself and
// loads each again after it is shown; callers only ask IsReady and Show. Results come to the listener as
// notifications: ready, error, started and finished (placement and result).
// Placements: "video" (the default one, an interstitial-style video) and "rewardedVideo" (rewarded).
// State: Initialize begins the session, Shutdown ends it (its owner, the adapter, calls it when it goes). The
// listener is held as a handle: a destroyed listener simply gets nothing. Notifications come on the main thread
// in frame step 1.
#pragma once
#include <string>
#include <string_view>

#include "platform/core/object.h"

namespace k9::engineads {

enum class ShowResult { Failed, Skipped, Finished };

inline constexpr std::string_view kDefaultPlacement = "video";
inline constexpr std::string_view kRewardedPlacement = "rewardedVideo";

// Implemented by the object that wants the network's notifications (an Object, so that it can be held by Ref).
class EngineAdsListener {
 public:
  virtual ~EngineAdsListener() = default;
  virtual void OnEngineAdsReady(const std::string& placementId) = 0;
  virtual void OnEngineAdsError(const std::string& message) = 0;
  virtual void OnEngineAdsDidStart(const std::string& placementId) = 0;
  virtual void OnEngineAdsDidFinish(const std::string& placementId, ShowResult result) = 0;
};

namespace EngineAdsSdk {
// Begins the session for `gameId` (a setting; never logged); `testMode` marks the ads as test ads.
void Initialize(const std::string& gameId, bool testMode);
void Shutdown();
bool isInitialized();
bool testMode();
// `listener` must also be an Object (a component); it is held weakly.
void SetListener(Object* owner, EngineAdsListener* listener);
bool IsReady(std::string_view placementId);
bool IsReady();  // the default placement
// Shows the placement: false (logged, nothing shown) without a ready ad or while another full-screen ad is up.
bool Show(std::string_view placementId);
bool Show();
}  // namespace EngineAdsSdk

}  // namespace k9::engineads
