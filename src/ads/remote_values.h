// RemoteValues: the facade through which screens reach the outside services. It forwards ad placements and
// banner requests to the sequencer (AdsLoader), refreshes the sequencer's ad settings from the remote settings
// 0.25 s after its scene starts, and turns game moments into analytics events (design, progression, resource).
// Lifetime: lives with its scene (each scene that needs it carries one). The first live one is Instance(); a
// second live one neither replaces it nor is removed. AdManager, when not set in the scene (or gone), is the
// registered sequencer at the time of each call.
#pragma once
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/singleton.h"

namespace k9 {

class AdsLoader;

class RemoteValues : public Component {
 public:
  static RemoteValues* Instance() { return instance_.get(); }

  Ref<AdsLoader> AdManager;

  // Writes the remote "AdsSequence" (kept only), "admobStatus", "applovinStatus", "unityStatus" into AdManager.
  void UpdateValues();

  void mainMenuAds();
  void pauseMenuAds();
  void pauseHomeAds();
  void pauseRestartAds();
  void gameOverScreenAds();
  void gameOverHomeAds();
  void gameOverNextAds();
  void gameOverRestartAds();
  void FreeCash();
  void ShowRwardedVideo();
  void ShowBannerTop();
  void ShowBannerBottom();
  void ShowBannerBottomLeft();
  void ShowBannerBottomRight();
  void ShowBannerCenter();
  void ShowBannerTopLeft();
  void ShowBannerTopRight();
  void HideBanner();

  void LogLevelStart(int levelNumber);
  // Scores are truncated toward zero: 99.9 is sent as 99, -0.5 as 0.
  void LogLevelCompleteSuccessful(int levelNumber, float levelScore);
  void LogLevelCompleteFailed(int levelNumber, float levelScore);
  void LogGarageEvent();
  void LogTaskStart(const std::string& taskName);
  void LogTaskFailed(const std::string& taskName, float taskScore);
  void LogTaskSuccessful(const std::string& taskName, float taskScore);
  void LogGamePause();
  void LogGameOverRestart();
  void LogGameOverNext();
  void LogGameOverHome();
  void LogPauseRestart();
  void LogPauseHome();
  void LogCustomEvent(const std::string& eventName);
  void LogResourceEvent(bool isAdd, float Ammount, const std::string& ItemType);

  void Awake() override;
  void Start() override;

 private:
  AdsLoader* Manager() const;
  template <class Fn>
  void Forward(Fn&& fn) const;
  static inline SingletonSlot<RemoteValues> instance_;
};

}  // namespace k9
