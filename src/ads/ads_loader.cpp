/*
 * Runs ad placements by walking a rotating choice of networks until one shows an ad. Start parses
 * the sequence string into nine groups at once, while the network flags arrive later through
 * getBools. A placement entry then goes through Place, RequestAdSequence, RunSequence and
 * AskNetwork, which calls the adapter's singleton. Two constant tables drive this: one maps a
 * placement name to its group, counter and format, the other maps a network id to its flag and
 * calls. Banner and direct calls skip groups and counters but still check the phone and the flag.
 */
#include "ads/ads_loader.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <iterator>

#include "ads/ad_sequence.h"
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

void TraceAd(std::string_view op, std::string_view placement, std::string_view network, std::string_view format) {
  Trace::Emit("ad", TraceFields{{"op", op}, {"placement", placement}, {"network", network}, {"format", format}});
}

// A placement of the table: its name, its group and rotation counter, the prefix of its counter line, its run
// kind. The free-cash group serves every rewarded entry (FreeCash, ShowRwardedVideoAd, DoubleDailyReward).
struct Placement {
  std::string_view name;
  // Pointers to members let one constant table serve whichever AdsLoader is running; they are
  // applied with this->* at the time of the request.
  AdGroup AdsLoader::*group;
  int AdsLoader::*counter;
  std::string_view prefix;
  bool video;
};

// The names are lookup keys: RequestAdSequence returns silently for a name not listed here, so a
// rename must also be made in the callers. The last column picks the slot table and the ad format,
// and a video run that finds nothing also shows the player a notice. Both restart placements are
// video runs, like Rewarded.
constexpr Placement kPlacements[] = {
    {"MainMenu_Ads", &AdsLoader::MainMenuSequence, &AdsLoader::MainMenu_Ads_Counter, "MainMenu_Ads counter: ", false},
    {"PauseMenuAds", &AdsLoader::PauseMenuSequence, &AdsLoader::PauseMenuAds_Counter, "PauseMenuAds counter: ", false},
    {"Pause_RestartAds", &AdsLoader::PauseRestartSequence, &AdsLoader::Pause_RestartAds_Counter,
     "Pause_RestartAds counter: ", true},
    {"Pause_HomeAds", &AdsLoader::PauseHomeSequence, &AdsLoader::Pause_HomeAds_Counter,
     "Pause_HomeAds counter: ", false},
    {"GameOver_HomeAds", &AdsLoader::GameOverHomeSequence, &AdsLoader::GameOver_HomeAds_Counter,
     "GameOver_HomeAds counter: ", false},
    {"GameOver_NextAds", &AdsLoader::GameOverNextSequence, &AdsLoader::GameOver_NextAds_Counter,
     "GameOver_NextAds counter: ", false},
    {"GameOver_RestartAds", &AdsLoader::GameOverRestartSequence, &AdsLoader::GameOver_RestartAds_Counter,
     "GameOver_RestartAds counter: ", true},
    {"GameOver_StartScreenAds", &AdsLoader::GameOverStartSequence, &AdsLoader::GameoverStartScreen_Counter,
     "GameOver_StartScreenAds counter: ", false},
    {"Rewarded", &AdsLoader::FreeCashSequence, &AdsLoader::FreeCash_Counter, "Free Cash counter: ", true},
};

const Placement* FindPlacement(std::string_view name) {
  for (const Placement& p : kPlacements)
    if (p.name == name) return &p;
  return nullptr;
}

// A network of the table, by its id (its index): its name, its flag, and how it is asked for each format. The
// adapters answer whether an ad started; an adapter that is not there shows nothing.
struct Network {
  std::string_view name;
  bool AdsLoader::*enabled;
  bool (*interstitial)();
  bool (*video)();
};

// The position in this array is the network id used in the sequence string, so reordering rows
// changes the meaning of every stored sequence. The constants below must follow the same order.
constexpr Network kNetworks[] = {
    {"AdMob", &AdsLoader::AdmobStatus,
     [] {
       AdMobAds* a = AdMobAds::instance();
       return a && a->ShowInterstitial();
     },
     [] {
       AdMobAds* a = AdMobAds::instance();
       return a && a->ShowRewardBasedVideo();
     }},
    {"AppLovin", &AdsLoader::AppLovinStatus,
     [] {
       ApplovinController* a = ApplovinController::instance();
       return a && a->_ShowInterstitial();
     },
     [] {
       ApplovinController* a = ApplovinController::instance();
       return a && a->_ShowRewardedInterstitial();
     }},
    {"EngineAds", &AdsLoader::EngineAdsStatus,
     [] {
       EngineAds* a = EngineAds::instance();
       return a && a->ShowInterstitial();
     },
     [] {
       EngineAds* a = EngineAds::instance();
       return a && a->ShowRewarded();
     }},
};
constexpr int kAdMob = 0, kAppLovin = 1, kEngineAds = 2;

// Ids outside the table give null instead of reading past it. The default sequence uses 3 in each
// group, which lands here and makes that slot a pass.
const Network* FindNetwork(int adid) {
  return adid >= 0 && adid < static_cast<int>(std::size(kNetworks)) ? &kNetworks[adid] : nullptr;
}

// The slots each counter value tries, in order.
constexpr int kInterstitialSlots[4][3] = {{0, 1, 2}, {1, 2, 3}, {2, 3, 0}, {3, 0, 1}};
// Row 3 runs backwards here, while the interstitial row 3 wraps round. With the default free-cash
// group 0,1,2,3 and counter 3, slots 3, 2, 1 give no network, then EngineAds, then AppLovin; AdMob
// is not tried in that run.
constexpr int kVideoSlots[4][3] = {{0, 1, 2}, {1, 2, 3}, {2, 3, 0}, {3, 2, 1}};

}  // namespace

void AdsLoader::Awake() {
  // Only the instance that wins the claim is kept across scene loads; a later copy must not be,
  // since its object is to be destroyed.
  if (instance_.Claim(this, SingletonRule::KeepFirstDestroyLater)) DontDestroyOnLoad(gameObject());
}

void AdsLoader::Start() {
  // A copy that lost the claim may still reach Start before its object is gone, and must not parse
  // settings or open a second panel.
  if (instance_.get() != this) return;
  Device::SetKeepScreenOn(true);
  RemoteSettingSequence = RemoteSettings::GetString("AdsSequence", DefaultAdsSequenceTemplete);
  LogInfo(Shortened(RemoteSettingSequence, 200));
  ParseSequence(RemoteSettingSequence);
  // The three flags start out false, so a request made before this fires finds no enabled network
  // and shows nothing, yet still advances its counter on a phone.
  Invoke("getBools", 0.52f, [this] { getBools(); });
  // If a TestCalling is already found, no second panel is made and DebugPackage keeps its
  // configured value.
  if (AdTestPanelRequested() && !FindObjectOfType<TestCalling>(true)) {
    DebugPackage = true;
    GameObject* panel = GameObject::Create("AdTestPanel");
    panel->AddComponent<TestCalling>();
    DontDestroyOnLoad(panel);
  }
}

// The order is the layout of the sequence string, not that of kPlacements: free cash takes
// elements 28 to 31 and the game-over start screen 32 to 35. Swapping two entries would hand each
// placement the other's networks.
std::array<AdGroup*, 9> AdsLoader::Groups() {
  return {&MainMenuSequence,        &PauseMenuSequence,    &PauseRestartSequence,
          &PauseHomeSequence,       &GameOverHomeSequence, &GameOverNextSequence,
          &GameOverRestartSequence, &FreeCashSequence,     &GameOverStartSequence};
}

void AdsLoader::ParseSequence(const std::string& sequence) {
  AdSequence read = ReadAdSequence(sequence);
  auto groups = Groups();
  // Element 13, for example, goes to group 3, slot 1, the second choice of PauseHomeSequence. When
  // fewer than 36 networks are read, the remaining slots keep their earlier values, which before
  // the first parse are 0, the AdMob id.
  for (size_t k = 0; k < read.networks.size() && k < 36; ++k) (*groups[k / 4])[k % 4] = read.networks[k];
  // Moved out last, because the loop above still reads read.networks.
  splitstr = std::move(read.elements);
  intSequence = std::move(read.networks);
}

void AdsLoader::getBools() {
  // The false passed with each key is the fallback, so a network has to be switched on by the
  // remote settings. One flag covers both formats of its network.
  AdmobStatus = RemoteSettings::GetBool("admobStatus", false);
  AppLovinStatus = RemoteSettings::GetBool("applovinStatus", false);
  EngineAdsStatus = RemoteSettings::GetBool("unityStatus", false);
  LogInfo(std::string("admobStatus: ") + (AdmobStatus ? "true" : "false"));
  LogInfo(std::string("applovinStatus: ") + (AppLovinStatus ? "true" : "false"));
  LogInfo(std::string("unityStatus: ") + (EngineAdsStatus ? "true" : "false"));
}

bool AdsLoader::OnPhone() const { return Settings::Current().IsPhone(); }

// A run cut short by a throw leaves no placement behind for the next trace.
template <class Fn>
void AdsLoader::Guarded(std::string_view what, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    placement_ = {};
    LogError("AdsLoader." + std::string(what) + " failed: " + e.what());
  } catch (...) {
    // Catches throws that do not derive from std::exception, so that none of them leaves a
    // placement entry.
    placement_ = {};
    LogError("AdsLoader." + std::string(what) + " failed");
  }
}

// `what` names the entry in the error log, while `placement` is the table key. They differ for
// ShowRwardedVideoAd, which runs under Rewarded.
void AdsLoader::Place(std::string_view what, std::string_view placement) {
  Guarded(what, [&] {
    // The arrow binds tighter than ->*, so this reads as this->*(p->group).
    if (const Placement* p = FindPlacement(placement)) RequestAdSequence(this->*p->group, p->name);
  });
}

void AdsLoader::MainMenu_Ads() { Place("MainMenu_Ads", "MainMenu_Ads"); }
void AdsLoader::PauseMenuAds() { Place("PauseMenuAds", "PauseMenuAds"); }
void AdsLoader::Pause_RestartAds() { Place("Pause_RestartAds", "Pause_RestartAds"); }
void AdsLoader::Pause_HomeAds() { Place("Pause_HomeAds", "Pause_HomeAds"); }
void AdsLoader::GameOver_HomeAds() { Place("GameOver_HomeAds", "GameOver_HomeAds"); }
void AdsLoader::GameOver_NextAds() { Place("GameOver_NextAds", "GameOver_NextAds"); }
void AdsLoader::GameOver_RestartAds() { Place("GameOver_RestartAds", "GameOver_RestartAds"); }
void AdsLoader::GameOver_StartScreenAds() { Place("GameOver_StartScreenAds", "GameOver_StartScreenAds"); }
// Shares the Rewarded group and counter with FreeCash and DoubleDailyReward, so a call to any of
// them moves the rotation for all three. It writes no reward preference itself.
void AdsLoader::ShowRwardedVideoAd() { Place("ShowRwardedVideoAd", "Rewarded"); }

void AdsLoader::FreeCash() {
  Guarded("FreeCash", [&] {
    // Both preferences are written before the request, so they are already in place when an ad
    // starts.
    Prefs::SetString(PrefKeys::IsFreeCash, "Yes");
    Prefs::SetInt(PrefKeys::FreeCashReward, 1);
    RequestAdSequence(FreeCashSequence, "Rewarded");
  });
}

// The doubling is armed only once the request came back: a request that failed leaves nothing to double.
void AdsLoader::DoubleDailyReward() {
  Guarded("DoubleDailyReward", [&] {
    RequestAdSequence(FreeCashSequence, "Rewarded");
    Prefs::SetInt(PrefKeys::DoubleDailyReward, 1);
  });
}

// `type` selects the counter and the format, while the network ids come from `adsequence`; the
// caller has to pass a pair that belongs together.
void AdsLoader::RequestAdSequence(const AdGroup& adsequence, std::string_view type) {
  if (!OnPhone()) return;
  const Placement* p = FindPlacement(type);
  if (!p) return;
  // Held by reference, so the last line of this method updates the member itself.
  int& counter = this->*p->counter;
  Log(std::string(p->prefix) + std::to_string(counter));
  Trace::Emit("ad", TraceFields{{"op", "request"},
                                {"placement", p->name},
                                {"network", ""},
                                {"format", p->video ? kFormatVideo : kFormatInterstitial},
                                {"counter", counter}});
  // Takes the table's name rather than `type`: placement_ is a view, and the table's text outlives
  // the call whatever the caller passed.
  placement_ = p->name;
  RunSequence(adsequence, counter, p->video);
  placement_ = {};
  // Goes 0, 1, 2, 3 and back to 0, whether or not an ad was shown. If the run throws, this line is
  // skipped and the next request starts from the same row.
  counter = counter < 3 ? counter + 1 : 0;
}

// One run: up to three slots of the group, from the counter's row of the format's slot table, until one shows.
void AdsLoader::RunSequence(const AdGroup& adsequence, int counter, bool video) {
  // The public wrappers below accept any counter, and the slot tables have four rows only.
  if (counter < 0 || counter > 3) return;
  videoRun_ = video;
  // Example: MainMenuSequence 0,1,2,3 with counter 1 tries slots 1, 2, 3, that is AppLovin,
  // EngineAds, then no network. The first one that shows an ad ends the run.
  for (int slot : (video ? kVideoSlots : kInterstitialSlots)[counter])
    if (AskNetwork(adsequence[static_cast<size_t>(slot)], video, placement_)) return;
  LogInfo("No Ad");
  TraceAd("none", placement_, "", video ? kFormatVideo : kFormatInterstitial);
  // The player pressed a button for a video: say there is none rather than nothing happening.
  if (video) Notice::Show("No video available");
}

// This and the video variant run one row chosen by the caller: they neither check for a phone nor
// move a counter. Outside a request placement_ is empty, so their trace events carry no placement.
void AdsLoader::RunIntertitialSequence(const AdGroup& adsequence, int counter) {
  RunSequence(adsequence, counter, false);
}
void AdsLoader::RunVideoAdSequence(const AdGroup& adsequence, int counter) { RunSequence(adsequence, counter, true); }

bool AdsLoader::AskNetwork(int adid, bool video, std::string_view placement) {
  const Network* n = FindNetwork(adid);
  // The flag is tested before the adapter is called, so a disabled network does not even start a
  // load.
  if (!n || !(this->*n->enabled)) return false;
  // Asking is not free of side effects: the AdMob and AppLovin adapters start a new load when they
  // have nothing ready, so a later request can succeed.
  bool shown = video ? n->video() : n->interstitial();
  if (shown) TraceAd("shown", placement, n->name, video ? kFormatVideo : kFormatInterstitial);
  return shown;
}

bool AdsLoader::RequestInterstitialAd(int adid) { return AskNetwork(adid, false, placement_); }
bool AdsLoader::RequestVideoAd(int adid) { return AskNetwork(adid, true, placement_); }

// Banners go to AdMob only.
void AdsLoader::Banner(std::string_view op, void (AdMobAds::*call)()) {
  // When the flag is off or this is no phone, the call does nothing and leaves no trace event.
  // That holds for HideBanner too.
  if (!AdmobStatus || !OnPhone()) return;
  AdMobAds* a = AdMobAds::instance();
  if (!a) return;
  (a->*call)();
  // The operation name goes into the placement field, which tells showing from hiding, as both are
  // traced as "banner".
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

bool AdsLoader::Direct(std::string_view op, int adid, bool video, bool announce) {
  // Returns true when the network was not asked at all, so ShowAdmob_Onnly logs "Ad not available"
  // only after a real attempt. kNetworks is indexed without a range check here; callers must pass
  // one of the three id constants.
  if (!(this->*kNetworks[adid].enabled) || !OnPhone()) return true;
  if (announce) LogInfo("in add call");
  return AskNetwork(adid, video, op);
}

// Despite its name this asks for the interstitial format; the rewarded one is the next method.
void AdsLoader::ShowEngineAds_VideoAd() { Direct("ShowEngineAds_VideoAd", kEngineAds, false, true); }
void AdsLoader::ShowEngineAds_RewardedVideo() { Direct("ShowEngineAds_RewardedVideo", kEngineAds, true, true); }
void AdsLoader::ShowAdmob_Rewarded() { Direct("ShowAdmob_Rewarded", kAdMob, true, true); }
void AdsLoader::ShowApplovinInterstitialAd() { Direct("ShowApplovinInterstitialAd", kAppLovin, false, true); }
void AdsLoader::ShowApplovinRewarded() { Direct("ShowApplovinRewarded", kAppLovin, true, true); }

void AdsLoader::ShowAdmob_Onnly() {
  if (!Direct("ShowAdmob_Onnly", kAdMob, false, false)) LogInfo("Ad not available");
}

// Goes to the plug-in directly, because the network table has calls for interstitials and videos
// only. The trace event is written after ShowAd returns, so a throw is logged as an error and not
// traced as a banner.
void AdsLoader::ShowApplovinBannerAd() {
  if (!AppLovinStatus || !OnPhone()) return;
  LogInfo("in add call");
  Guarded("ShowApplovinBannerAd", [] {
    applovin::AppLovin::ShowAd(applovin::AppLovin::kPositionCenter, applovin::AppLovin::kPositionBottom);
    TraceAd("banner", "ShowApplovinBannerAd", "AppLovin", "banner");
  });
}

void AdsLoader::Log(std::string_view lg) {
  // Without a running engine there are no objects to search, so the line is dropped. The panel is
  // looked up on each call and no pointer to it is kept, so it may come and go freely.
  if (!DebugPackage || !Engine::HasCurrent()) return;
  if (auto* panel = FindObjectOfType<TestCalling>()) panel->AppendLine(lg);
}

}  // namespace k9
