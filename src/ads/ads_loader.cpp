#include "ads/ads_loader.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include "ads/admob_ads.h"
#include "ads/ads_content.h"
#include "ads/applovin_controller.h"
#include "ads/engine_ads.h"
#include "ads/test_calling.h"
#include "game/pref_keys.h"
#include "platform/ads/applovin.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/net/remote_settings.h"
#include "platform/prefs/prefs.h"
#include "platform/trace/trace.h"
#include "platform/ui/notice.h"

namespace k9 {
namespace {

constexpr std::string_view kFormatInterstitial = "interstitial";
constexpr std::string_view kFormatVideo = "video";

std::string_view NetworkName(int adid) {
  switch (adid) {
    case 0:
      return "AdMob";
    case 1:
      return "AppLovin";
    case 2:
      return "EngineAds";
    default:
      return "";
  }
}

void TraceAd(std::string_view op, std::string_view placement, std::string_view network, std::string_view format) {
  Trace::Emit("ad", TraceFields{{"op", op}, {"placement", placement}, {"network", network}, {"format", format}});
}

// A placement of the table: its name, its rotation counter, the prefix of its counter line, its run kind.
struct Placement {
  std::string_view name;
  int AdsLoader::*counter;
  std::string_view prefix;
  bool video;
};

constexpr Placement kPlacements[] = {
    {"MainMenu_Ads", &AdsLoader::MainMenu_Ads_Counter, "MainMenu_Ads counter: ", false},
    {"PauseMenuAds", &AdsLoader::PauseMenuAds_Counter, "PauseMenuAds counter: ", false},
    {"Pause_RestartAds", &AdsLoader::Pause_RestartAds_Counter, "Pause_RestartAds counter: ", true},
    {"Pause_HomeAds", &AdsLoader::Pause_HomeAds_Counter, "Pause_HomeAds counter: ", false},
    {"GameOver_HomeAds", &AdsLoader::GameOver_HomeAds_Counter, "GameOver_HomeAds counter: ", false},
    {"GameOver_NextAds", &AdsLoader::GameOver_NextAds_Counter, "GameOver_NextAds counter: ", false},
    {"GameOver_RestartAds", &AdsLoader::GameOver_RestartAds_Counter, "GameOver_RestartAds counter: ", true},
    {"GameOver_StartScreenAds", &AdsLoader::GameoverStartScreen_Counter, "GameOver_StartScreenAds counter: ", false},
    {"Rewarded", &AdsLoader::FreeCash_Counter, "Free Cash counter: ", true},
};

// The slots each counter value tries, in order.
constexpr int kInterstitialSlots[4][3] = {{0, 1, 2}, {1, 2, 3}, {2, 3, 0}, {3, 0, 1}};
constexpr int kVideoSlots[4][3] = {{0, 1, 2}, {1, 2, 3}, {2, 3, 0}, {3, 2, 1}};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// `text` for a log line: at most `max` bytes, with how much was left out.
std::string Shortened(std::string_view text, size_t max) {
  if (text.size() <= max) return std::string(text);
  return std::string(text.substr(0, max)) + "... (" + std::to_string(text.size() - max) + " more bytes)";
}

// A signed decimal int, white space around it allowed; nothing else.
bool ParseInt(std::string_view text, int& out) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

void AdsLoader::Awake() {
  if (instance_.Claim(this, SingletonRule::KeepFirstDestroyLater)) DontDestroyOnLoad(gameObject());
}

void AdsLoader::Start() {
  if (instance_.get() != this) return;
  Device::SetKeepScreenOn(true);
  RemoteSettingSequence = RemoteSettings::GetString("AdsSequence", DefaultAdsSequenceTemplete);
  LogInfo(Shortened(RemoteSettingSequence, 200));
  ParseSequence(RemoteSettingSequence);
  Invoke("getBools", 0.52f, [this] { getBools(); });
  if (AdTestPanelRequested() && !FindObjectOfType<TestCalling>(true)) {
    DebugPackage = true;
    GameObject* panel = GameObject::Create("AdTestPanel");
    panel->AddComponent<TestCalling>();
    DontDestroyOnLoad(panel);
  }
}

std::array<AdGroup*, 9> AdsLoader::Groups() {
  return {&MainMenuSequence,        &PauseMenuSequence,    &PauseRestartSequence,
          &PauseHomeSequence,       &GameOverHomeSequence, &GameOverNextSequence,
          &GameOverRestartSequence, &FreeCashSequence,     &GameOverStartSequence};
}

void AdsLoader::ParseSequence(const std::string& sequence) {
  splitstr.clear();
  size_t total = static_cast<size_t>(std::count(sequence.begin(), sequence.end(), ',')) + 1;
  if (total > kMaxSequenceElements) {
    LogWarning("AdsSequence: " + std::to_string(total) + " elements; only the first " +
               std::to_string(kMaxSequenceElements) + " are read");
  }
  size_t from = 0;
  while (splitstr.size() < kMaxSequenceElements) {
    size_t comma = sequence.find(',', from);
    splitstr.push_back(sequence.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  intSequence.assign(splitstr.size(), 0);
  auto groups = Groups();
  size_t bad = 0;
  for (size_t k = 0; k < splitstr.size(); ++k) {
    int value = kNoNetwork;
    if (!ParseInt(splitstr[k], value)) {
      value = kNoNetwork;
      if (++bad <= kMaxSequenceWarnings) {
        LogWarning("AdsSequence: element " + std::to_string(k) + " (\"" + Shortened(splitstr[k], 40) +
                   "\") is not a whole number; no network at that slot");
      }
    }
    intSequence[k] = value;
    if (k < 36) (*groups[k / 4])[k % 4] = value;
  }
  if (bad > kMaxSequenceWarnings) {
    LogWarning("AdsSequence: " + std::to_string(bad - kMaxSequenceWarnings) +
               " more elements are not whole numbers; no network at those slots");
  }
}

void AdsLoader::getBools() {
  AdmobStatus = RemoteSettings::GetBool("admobStatus", false);
  AppLovinStatus = RemoteSettings::GetBool("applovinStatus", false);
  EngineAdsStatus = RemoteSettings::GetBool("unityStatus", false);
  LogInfo(std::string("admobStatus: ") + (AdmobStatus ? "true" : "false"));
  LogInfo(std::string("applovinStatus: ") + (AppLovinStatus ? "true" : "false"));
  LogInfo(std::string("unityStatus: ") + (EngineAdsStatus ? "true" : "false"));
}

bool AdsLoader::OnPhone() const { return Settings::Current().IsPhone(); }

template <class Fn>
void AdsLoader::Guarded(std::string_view what, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    LogError("AdsLoader." + std::string(what) + " failed: " + e.what());
  } catch (...) {
    LogError("AdsLoader." + std::string(what) + " failed");
  }
}

void AdsLoader::MainMenu_Ads() {
  Guarded("MainMenu_Ads", [&] { RequestAdSequence(MainMenuSequence, "MainMenu_Ads"); });
}
void AdsLoader::PauseMenuAds() {
  Guarded("PauseMenuAds", [&] { RequestAdSequence(PauseMenuSequence, "PauseMenuAds"); });
}
void AdsLoader::Pause_RestartAds() {
  Guarded("Pause_RestartAds", [&] { RequestAdSequence(PauseRestartSequence, "Pause_RestartAds"); });
}
void AdsLoader::Pause_HomeAds() {
  Guarded("Pause_HomeAds", [&] { RequestAdSequence(PauseHomeSequence, "Pause_HomeAds"); });
}
void AdsLoader::GameOver_HomeAds() {
  Guarded("GameOver_HomeAds", [&] { RequestAdSequence(GameOverHomeSequence, "GameOver_HomeAds"); });
}
void AdsLoader::GameOver_NextAds() {
  Guarded("GameOver_NextAds", [&] { RequestAdSequence(GameOverNextSequence, "GameOver_NextAds"); });
}
void AdsLoader::GameOver_RestartAds() {
  Guarded("GameOver_RestartAds", [&] { RequestAdSequence(GameOverRestartSequence, "GameOver_RestartAds"); });
}
void AdsLoader::GameOver_StartScreenAds() {
  Guarded("GameOver_StartScreenAds", [&] { RequestAdSequence(GameOverStartSequence, "GameOver_StartScreenAds"); });
}
void AdsLoader::ShowRwardedVideoAd() { RequestAdSequence(FreeCashSequence, "Rewarded"); }

void AdsLoader::FreeCash() {
  Guarded("FreeCash", [&] {
    Prefs::SetString(PrefKeys::IsFreeCash, "Yes");
    Prefs::SetInt(PrefKeys::FreeCashReward, 1);
    RequestAdSequence(FreeCashSequence, "Rewarded");
  });
}

void AdsLoader::DoubleDailyReward() {
  RequestAdSequence(FreeCashSequence, "Rewarded");
  Prefs::SetInt(PrefKeys::DoubleDailyReward, 1);
}

void AdsLoader::RequestAdSequence(const AdGroup& adsequence, std::string_view type) {
  if (!OnPhone()) return;
  for (const Placement& p : kPlacements) {
    if (p.name != type) continue;
    int& counter = this->*p.counter;
    Log(std::string(p.prefix) + std::to_string(counter));
    Trace::Emit("ad", TraceFields{{"op", "request"},
                                  {"placement", p.name},
                                  {"network", ""},
                                  {"format", p.video ? kFormatVideo : kFormatInterstitial},
                                  {"counter", counter}});
    placement_ = p.name;
    if (p.video)
      RunVideoAdSequence(adsequence, counter);
    else
      RunIntertitialSequence(adsequence, counter);
    placement_ = {};
    counter = counter < 3 ? counter + 1 : 0;
    return;
  }
}

void AdsLoader::RunIntertitialSequence(const AdGroup& adsequence, int counter) {
  if (counter < 0 || counter > 3) return;
  videoRun_ = false;
  for (int slot : kInterstitialSlots[counter])
    if (RequestInterstitialAd(adsequence[static_cast<size_t>(slot)])) return;
  LogInfo("No Ad");
  TraceAd("none", placement_, "", kFormatInterstitial);
}

void AdsLoader::RunVideoAdSequence(const AdGroup& adsequence, int counter) {
  if (counter < 0 || counter > 3) return;
  videoRun_ = true;
  for (int slot : kVideoSlots[counter])
    if (RequestVideoAd(adsequence[static_cast<size_t>(slot)])) return;
  LogInfo("No Ad");
  TraceAd("none", placement_, "", kFormatVideo);
  // The player pressed a button for a video: say there is none rather than nothing happening.
  Notice::Show("No video available");
}

bool AdsLoader::RequestInterstitialAd(int adid) {
  bool shown = false;
  switch (adid) {
    case 0:
      if (AdmobStatus)
        if (auto* a = AdMobAds::instance()) shown = a->ShowInterstitial();
      break;
    case 1:
      if (AppLovinStatus)
        if (auto* a = ApplovinController::instance()) shown = a->_ShowInterstitial();
      break;
    case 2:
      if (EngineAdsStatus)
        if (auto* a = EngineAds::instance()) shown = a->ShowInterstitial();
      break;
    default:
      break;
  }
  if (shown) TraceAd("shown", placement_, NetworkName(adid), kFormatInterstitial);
  return shown;
}

bool AdsLoader::RequestVideoAd(int adid) {
  bool shown = false;
  switch (adid) {
    case 0:
      if (AdmobStatus)
        if (auto* a = AdMobAds::instance()) shown = a->ShowRewardBasedVideo();
      break;
    case 1:
      if (AppLovinStatus)
        if (auto* a = ApplovinController::instance()) shown = a->_ShowRewardedInterstitial();
      break;
    case 2:
      if (EngineAdsStatus)
        if (auto* a = EngineAds::instance()) shown = a->ShowRewarded();
      break;
    default:
      break;
  }
  if (shown) TraceAd("shown", placement_, NetworkName(adid), kFormatVideo);
  return shown;
}

// Banners go to AdMob only.
void AdsLoader::Banner(std::string_view op, void (AdMobAds::*call)()) {
  if (!AdmobStatus || !OnPhone()) return;
  AdMobAds* a = AdMobAds::instance();
  if (!a) return;
  (a->*call)();
  TraceAd("banner", op, "AdMob", "banner");
}
void AdsLoader::ShowBanner_Top() { Banner("ShowBanner_Top", &AdMobAds::ShowBanner_Top); }
void AdsLoader::ShowBanner_TopLeft() { Banner("ShowBanner_TopLeft", &AdMobAds::ShowBanner_TopLeft); }
void AdsLoader::ShowBanner_TopRight() { Banner("ShowBanner_TopRight", &AdMobAds::ShowBanner_TopRight); }
void AdsLoader::ShowBanner_Bottom() { Banner("ShowBanner_Bottom", &AdMobAds::ShowBanner_Bottom); }
void AdsLoader::ShowBanner_BottomLeft() { Banner("ShowBanner_BottomLeft", &AdMobAds::ShowBanner_BottomLeft); }
void AdsLoader::ShowBanner_BottomRight() { Banner("ShowBanner_BottomRight", &AdMobAds::ShowBanner_BottomRight); }
void AdsLoader::ShowBanner_Center() { Banner("ShowBanner_Center", &AdMobAds::ShowBanner_Center); }
void AdsLoader::HideBanner() { Banner("HideBanner", &AdMobAds::HideBanner); }

void AdsLoader::ShowEngineAds_VideoAd() {
  if (!EngineAdsStatus || !OnPhone()) return;
  LogInfo("in add call");
  if (auto* a = EngineAds::instance(); a && a->ShowInterstitial())
    TraceAd("shown", "ShowEngineAds_VideoAd", "EngineAds", kFormatInterstitial);
}

void AdsLoader::ShowEngineAds_RewardedVideo() {
  if (!EngineAdsStatus || !OnPhone()) return;
  LogInfo("in add call");
  if (auto* a = EngineAds::instance(); a && a->ShowRewarded())
    TraceAd("shown", "ShowEngineAds_RewardedVideo", "EngineAds", kFormatVideo);
}

void AdsLoader::ShowAdmob_Onnly() {
  if (!AdmobStatus || !OnPhone()) return;
  AdMobAds* a = AdMobAds::instance();
  if (a && a->ShowInterstitial())
    TraceAd("shown", "ShowAdmob_Onnly", "AdMob", kFormatInterstitial);
  else
    LogInfo("Ad not available");
}

void AdsLoader::ShowAdmob_Rewarded() {
  if (!AdmobStatus || !OnPhone()) return;
  LogInfo("in add call");
  if (auto* a = AdMobAds::instance(); a && a->ShowRewardBasedVideo())
    TraceAd("shown", "ShowAdmob_Rewarded", "AdMob", kFormatVideo);
}

void AdsLoader::ShowApplovinBannerAd() {
  if (!AppLovinStatus || !OnPhone()) return;
  LogInfo("in add call");
  Guarded("ShowApplovinBannerAd", [] {
    applovin::AppLovin::ShowAd(applovin::AppLovin::kPositionCenter, applovin::AppLovin::kPositionBottom);
    TraceAd("banner", "ShowApplovinBannerAd", "AppLovin", "banner");
  });
}

void AdsLoader::ShowApplovinInterstitialAd() {
  if (!AppLovinStatus || !OnPhone()) return;
  LogInfo("in add call");
  if (auto* a = ApplovinController::instance(); a && a->_ShowInterstitial())
    TraceAd("shown", "ShowApplovinInterstitialAd", "AppLovin", kFormatInterstitial);
}

void AdsLoader::ShowApplovinRewarded() {
  if (!AppLovinStatus || !OnPhone()) return;
  LogInfo("in add call");
  if (auto* a = ApplovinController::instance(); a && a->_ShowRewardedInterstitial())
    TraceAd("shown", "ShowApplovinRewarded", "AppLovin", kFormatVideo);
}

void AdsLoader::Log(std::string_view lg) {
  if (!DebugPackage || !Engine::HasCurrent()) return;
  if (auto* panel = FindObjectOfType<TestCalling>()) panel->AppendLine(lg);
}

}  // namespace k9
