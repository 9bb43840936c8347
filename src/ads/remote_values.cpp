/*
 * Passes screen requests on to the ad sequencer and to analytics. Start initializes analytics,
 * asks for fresh remote settings and schedules UpdateValues, which copies the settings into the
 * sequencer. The ad and banner methods go through Forward, which looks the sequencer up through
 * Manager on each call and logs a warning when there is none. The Log methods need no sequencer:
 * they build an event name and hand it straight to Analytics, with scores first converted by
 * TruncateScore or DecimalText.
 */
#include "ads/remote_values.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "ads/ads_loader.h"
#include "platform/log/log.h"
#include "platform/net/analytics.h"
#include "platform/net/remote_settings.h"

namespace k9 {
namespace {

// Toward zero, as a C-style cast would, but defined for every float: NaN gives 0, the ends saturate.
int TruncateScore(float score) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(score)) return 0;
  // The largest int, 2147483647, has no exact float and rounds up to 2147483648, so the comparison
  // must be >=: that float is already out of int's range and casting it would be undefined.
  if (score >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (score <= static_cast<float>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(score);
}

// The shortest decimal text that reads back as the same float ("99.9", "100").
std::string DecimalText(float value) {
  // The shortest form of a float fits well within 32 characters. to_chars writes no terminating
  // zero, so the string is built from the range buf to end.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace

void RemoteValues::Awake() { instance_.Claim(this, SingletonRule::KeepFirst); }

void RemoteValues::Start() {
  Analytics::Initialize();
  RemoteSettings::Refresh();
  Invoke("UpdateValues", 0.25f, [this] { UpdateValues(); });
}

// A live AdManager wins over the registered sequencer. The result can still be null, so callers
// must check it.
AdsLoader* RemoteValues::Manager() const {
  if (AdsLoader* set = AdManager.get()) return set;
  return AdsLoader::instance();
}

// Runs fn at once and at most once, so the lambdas need not keep the reference they get. The
// template can be defined here because it is private and its uses are in this file.
template <class Fn>
void RemoteValues::Forward(Fn&& fn) const {
  if (AdsLoader* loader = Manager())
    fn(*loader);
  else
    LogWarning("RemoteValues: no ad sequencer; the request is dropped");
}

void RemoteValues::UpdateValues() {
  // Looked up when the timer fires, not in Start, so a sequencer that registers during the delay
  // is still found.
  AdsLoader* loader = Manager();
  if (!loader) {
    LogWarning("RemoteValues.UpdateValues: no ad sequencer to update");
    return;
  }
  // The second arguments are the fallbacks: without a remote value the sequence returns to the
  // sequencer's own default, and each of the three network switches goes to false instead of
  // keeping its earlier setting.
  loader->RemoteSettingSequence = RemoteSettings::GetString("AdsSequence", loader->DefaultAdsSequenceTemplete);
  loader->AdmobStatus = RemoteSettings::GetBool("admobStatus", false);
  loader->AppLovinStatus = RemoteSettings::GetBool("applovinStatus", false);
  loader->EngineAdsStatus = RemoteSettings::GetBool("unityStatus", false);
}

void RemoteValues::mainMenuAds() {
  Forward([](AdsLoader& a) { a.MainMenu_Ads(); });
}
void RemoteValues::pauseMenuAds() {
  Forward([](AdsLoader& a) { a.PauseMenuAds(); });
}
void RemoteValues::pauseHomeAds() {
  Forward([](AdsLoader& a) { a.Pause_HomeAds(); });
}
void RemoteValues::pauseRestartAds() {
  Forward([](AdsLoader& a) { a.Pause_RestartAds(); });
}
void RemoteValues::gameOverScreenAds() {
  Forward([](AdsLoader& a) { a.GameOver_StartScreenAds(); });
}
void RemoteValues::gameOverHomeAds() {
  Forward([](AdsLoader& a) { a.GameOver_HomeAds(); });
}
void RemoteValues::gameOverNextAds() {
  Forward([](AdsLoader& a) { a.GameOver_NextAds(); });
}
void RemoteValues::gameOverRestartAds() {
  Forward([](AdsLoader& a) { a.GameOver_RestartAds(); });
}
void RemoteValues::FreeCash() {
  Forward([](AdsLoader& a) { a.FreeCash(); });
}
void RemoteValues::ShowRwardedVideo() {
  Forward([](AdsLoader& a) { a.ShowRwardedVideoAd(); });
}
void RemoteValues::ShowBannerTop() {
  Forward([](AdsLoader& a) { a.ShowBanner_Top(); });
}
void RemoteValues::ShowBannerBottom() {
  Forward([](AdsLoader& a) { a.ShowBanner_Bottom(); });
}
void RemoteValues::ShowBannerBottomLeft() {
  Forward([](AdsLoader& a) { a.ShowBanner_BottomLeft(); });
}
void RemoteValues::ShowBannerBottomRight() {
  Forward([](AdsLoader& a) { a.ShowBanner_BottomRight(); });
}
void RemoteValues::ShowBannerCenter() {
  Forward([](AdsLoader& a) { a.ShowBanner_Center(); });
}
void RemoteValues::ShowBannerTopLeft() {
  Forward([](AdsLoader& a) { a.ShowBanner_TopLeft(); });
}
void RemoteValues::ShowBannerTopRight() {
  Forward([](AdsLoader& a) { a.ShowBanner_TopRight(); });
}
void RemoteValues::HideBanner() {
  Forward([](AdsLoader& a) { a.HideBanner(); });
}

// The level number becomes part of the event name, so level 3 is reported as "Level_Start_3".
void RemoteValues::LogLevelStart(int levelNumber) {
  Analytics::NewProgressionEvent(ProgressionStatus::Start, "Level_Start_" + std::to_string(levelNumber));
}

// Level 3 with a score of 99.9 is sent as "Level_Complete_3" with the integer 99; the empty braces
// fill the argument that the task events use for their score text.
void RemoteValues::LogLevelCompleteSuccessful(int levelNumber, float levelScore) {
  Analytics::NewProgressionEvent(ProgressionStatus::Complete, "Level_Complete_" + std::to_string(levelNumber), {},
                                 TruncateScore(levelScore));
}

void RemoteValues::LogLevelCompleteFailed(int levelNumber, float levelScore) {
  Analytics::NewProgressionEvent(ProgressionStatus::Fail, "Level_Failed_" + std::to_string(levelNumber), {},
                                 TruncateScore(levelScore));
}

void RemoteValues::LogGarageEvent() { Analytics::NewProgressionEvent(ProgressionStatus::Start, "OpenGarageDogGame"); }
void RemoteValues::LogTaskStart(const std::string& taskName) {
  Analytics::NewProgressionEvent(ProgressionStatus::Start, taskName);
}
// Unlike a level score, a task score travels as text and keeps its fraction: 99.9 is sent as
// "99.9".
void RemoteValues::LogTaskFailed(const std::string& taskName, float taskScore) {
  Analytics::NewProgressionEvent(ProgressionStatus::Fail, taskName, DecimalText(taskScore));
}
void RemoteValues::LogTaskSuccessful(const std::string& taskName, float taskScore) {
  Analytics::NewProgressionEvent(ProgressionStatus::Complete, taskName, DecimalText(taskScore));
}
void RemoteValues::LogGamePause() { Analytics::NewDesignEvent("GamePaused_Dog"); }
void RemoteValues::LogGameOverRestart() { Analytics::NewDesignEvent("GameOverRestart_Dog"); }
void RemoteValues::LogGameOverNext() { Analytics::NewDesignEvent("GameOverNext_Dog"); }
void RemoteValues::LogGameOverHome() { Analytics::NewDesignEvent("GameOverHome_Dog"); }
void RemoteValues::LogPauseRestart() { Analytics::NewDesignEvent("PauseRestart_Dog"); }
void RemoteValues::LogPauseHome() { Analytics::NewDesignEvent("PauseHome_Dog"); }
void RemoteValues::LogCustomEvent(const std::string& eventName) { Analytics::NewDesignEvent(eventName); }

// The direction comes from isAdd alone; Ammount is passed on with its sign unchanged.
void RemoteValues::LogResourceEvent(bool isAdd, float Ammount, const std::string& ItemType) {
  Analytics::NewResourceEvent(isAdd ? ResourceFlow::Source : ResourceFlow::Sink, "Coins", Ammount, ItemType, "");
}

}  // namespace k9
