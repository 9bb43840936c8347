// The facade's stand-in until the ads subsystem lands: it registers itself like the real one and every
// operation exists with its final signature, but nothing is forwarded or sent yet. Screens call it exactly as
// they will call the real facade, so replacing this file changes no caller.
#include "ads/remote_values.h"

namespace k9 {

void RemoteValues::Awake() {
  if (!instance_) instance_ = this;
}
void RemoteValues::Start() {}
void RemoteValues::UpdateValues() {}

void RemoteValues::mainMenuAds() {}
void RemoteValues::pauseMenuAds() {}
void RemoteValues::pauseHomeAds() {}
void RemoteValues::pauseRestartAds() {}
void RemoteValues::gameOverScreenAds() {}
void RemoteValues::gameOverHomeAds() {}
void RemoteValues::gameOverNextAds() {}
void RemoteValues::gameOverRestartAds() {}
void RemoteValues::FreeCash() {}
void RemoteValues::ShowRwardedVideo() {}
void RemoteValues::ShowBannerTop() {}
void RemoteValues::ShowBannerBottom() {}
void RemoteValues::ShowBannerBottomLeft() {}
void RemoteValues::ShowBannerBottomRight() {}
void RemoteValues::ShowBannerCenter() {}
void RemoteValues::ShowBannerTopLeft() {}
void RemoteValues::ShowBannerTopRight() {}
void RemoteValues::HideBanner() {}

void RemoteValues::LogLevelStart(int) {}
void RemoteValues::LogLevelCompleteSuccessful(int, float) {}
void RemoteValues::LogLevelCompleteFailed(int, float) {}
void RemoteValues::LogGarageEvent() {}
void RemoteValues::LogTaskStart(const std::string&) {}
void RemoteValues::LogTaskFailed(const std::string&, float) {}
void RemoteValues::LogTaskSuccessful(const std::string&, float) {}
void RemoteValues::LogGamePause() {}
void RemoteValues::LogGameOverRestart() {}
void RemoteValues::LogGameOverNext() {}
void RemoteValues::LogGameOverHome() {}
void RemoteValues::LogPauseRestart() {}
void RemoteValues::LogPauseHome() {}
void RemoteValues::LogCustomEvent(const std::string&) {}
void RemoteValues::LogResourceEvent(bool, float, const std::string&) {}

}  // namespace k9
