// AdsLoader: the one long-lived ad placement sequencer. For each placement it holds a group of four network ids
// (from the remote ad sequence string) and a rotation counter; a request walks up to three slots of the group,
// starting at the counter, and stops at the first network that shows an ad. It also forwards banner requests to
// AdMob and writes diagnostic lines to the ad test panel.
// Network ids: 0 AdMob, 1 AppLovin, 2 EngineAds; any other value is no network.
// Lifetime: the first one registers itself and survives scene loads (with its object, which carries the network
// adapters); later copies destroy their own object. Groups, flags and counters live for the whole run.
// Only a phone (settings "platform": "phone") shows ads; elsewhere nothing is shown and counters stay put.
// Trace: `ad` events {op: request|shown|none|banner, placement, network, format[, counter]}.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ads/ad_sequence.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/singleton.h"

namespace k9 {

using AdGroup = std::array<int, 4>;

class AdMobAds;

class AdsLoader : public Component {
 public:
  static AdsLoader* instance() { return instance_.get(); }

  bool DebugPackage = false;
  bool isTestAds = true;
  std::string DefaultAdsSequenceTemplete = "0,1,2,3,1,2,0,3,0,1,2,3,2,0,1,3,2,1,0,3,0,1,2,3,2,0,1,3,0,1,2,3,0,2,1,3";
  std::string RemoteSettingSequence;
  std::vector<int> intSequence;
  std::vector<std::string> splitstr;
  bool AdmobStatus = false;
  bool AppLovinStatus = false;
  bool EngineAdsStatus = false;

  AdGroup MainMenuSequence{};
  AdGroup PauseMenuSequence{};
  AdGroup PauseRestartSequence{};
  AdGroup PauseHomeSequence{};
  AdGroup GameOverHomeSequence{};
  AdGroup GameOverNextSequence{};
  AdGroup GameOverRestartSequence{};
  AdGroup FreeCashSequence{};
  AdGroup GameOverStartSequence{};

  int MainMenu_Ads_Counter = 0;
  int PauseMenuAds_Counter = 0;
  int Pause_RestartAds_Counter = 0;
  int Pause_HomeAds_Counter = 0;
  int GameOver_HomeAds_Counter = 0;
  int GameOver_NextAds_Counter = 0;
  int GameOver_RestartAds_Counter = 0;
  int GameoverStartScreen_Counter = 0;
  int FreeCash_Counter = 0;

  // What the sequence reader stores for a bad element, and how much of a long string it reads (ad_sequence.h).
  static constexpr int kNoNetwork = AdSequence::kNoNetwork;
  static constexpr size_t kMaxSequenceElements = AdSequence::kMaxElements;
  static constexpr size_t kMaxSequenceWarnings = AdSequence::kMaxWarnings;

  // Placement entry operations: never throw; failures go to the debug log.
  void MainMenu_Ads();
  void PauseMenuAds();
  void Pause_RestartAds();
  void Pause_HomeAds();
  void GameOver_HomeAds();
  void GameOver_NextAds();
  void GameOver_RestartAds();
  void GameOver_StartScreenAds();
  void ShowRwardedVideoAd();
  // Arms the video reward ("IsFreeCash" = "Yes", "FreeCashReward" = 1), then asks for a rewarded video.
  void FreeCash();
  void DoubleDailyReward();

  // One placement request: on a phone, logs and runs the placement's run at its counter, then advances it.
  void RequestAdSequence(const AdGroup& adsequence, std::string_view type);
  void RunIntertitialSequence(const AdGroup& adsequence, int counter);
  void RunVideoAdSequence(const AdGroup& adsequence, int counter);
  // Asks one network by id; false when the id is no network, its flag is off, or it had no ad ready.
  bool RequestInterstitialAd(int adid);
  bool RequestVideoAd(int adid);

  // AdMob banners, on a phone with AdMob enabled.
  void ShowBanner_Top();
  void ShowBanner_TopLeft();
  void ShowBanner_TopRight();
  void ShowBanner_Bottom();
  void ShowBanner_BottomLeft();
  void ShowBanner_BottomRight();
  void ShowBanner_Center();
  void HideBanner();

  // Direct network operations (no sequence, no counters), on a phone with that network enabled.
  void ShowEngineAds_VideoAd();
  void ShowEngineAds_RewardedVideo();
  void ShowAdmob_Onnly();
  void ShowAdmob_Rewarded();
  void ShowApplovinBannerAd();
  void ShowApplovinInterstitialAd();
  void ShowApplovinRewarded();

  // Appends "\n" + lg to the ad test panel's DebugText when DebugPackage is on and a panel exists.
  void Log(std::string_view lg);

  // Fills the nine groups from `sequence` (element k to slot k mod 4 of group k div 4, the first 36 only);
  // fills splitstr and intSequence with the first kMaxSequenceElements elements. Bad elements count as no
  // network; the first kMaxSequenceWarnings are logged with their position, the rest in one line.
  void ParseSequence(const std::string& sequence);
  // Reads the three network flags from the remote settings.
  void getBools();
  // The nine groups in the order of the sequence string.
  std::array<AdGroup*, 9> Groups();

  void Awake() override;
  void Start() override;

 private:
  template <class Fn>
  void Guarded(std::string_view what, Fn&& fn);
  void RunSequence(const AdGroup& adsequence, int counter, bool video);
  // A placement entry `what` running the table's `placement`, guarded.
  void Place(std::string_view what, std::string_view placement);
  // Asks network `adid` for one ad of the format; traces it shown under `placement`.
  bool AskNetwork(int adid, bool video, std::string_view placement);
  // A direct network operation: on a phone with the network's flag on, logs "in add call" when `announce` and
  // asks it; false only when it was asked and showed nothing.
  bool Direct(std::string_view op, int adid, bool video, bool announce);
  bool OnPhone() const;
  void Banner(std::string_view op, void (AdMobAds::*call)());

  static inline SingletonSlot<AdsLoader> instance_;
  std::string_view placement_;  // the placement being run, for the trace
  bool videoRun_ = false;
};

}  // namespace k9
