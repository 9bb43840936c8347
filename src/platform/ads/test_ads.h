// Test ads: the machinery shared by our three stand-in ad networks (admob.h, applovin.h, engine_ads_sdk.h).
// A TestAdUnit is one ad slot of one network and format: it loads with a load time and a fill rate taken from
// the settings, shows a full-screen test ad with a countdown in real seconds, and reports what happened through
// its callbacks, always from frame step 1 (never from inside the call that caused it), on the main thread.
// Drawing is not done here: a TestAdPresenter (implemented by the UI layer) is told what to show; without one
// (headless runs, tests) nothing is drawn and the ads run all the same.
//
// Settings read (documented defaults): "<network>LoadSeconds" (1.0), "<network>FillRate" (1.0, 0 = never fills),
// "testAdInterstitialSeconds" (5), "testAdRewardedSeconds" (15), "adSeed" (1), where <network> is "admob",
// "applovin" or "engineAds".
// State: units belong to their network's SDK object and must not outlive the engine they were made under; one
// process-wide pump (a Stage::Input hook on the current engine) advances every live unit.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace k9 {

enum class TestAdFormat { Interstitial, Rewarded, Banner };
// The seven standard banner positions.
enum class BannerPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

std::string_view ToString(TestAdFormat format);
std::string_view ToString(BannerPosition position);

struct TestAdConfig {
  double loadSeconds = 1.0;          // real seconds from a load request to its outcome
  double fillRate = 1.0;             // chance in [0, 1] that a load brings an ad
  double interstitialSeconds = 5.0;  // length of a test interstitial (real seconds)
  double rewardedSeconds = 15.0;     // length of a test rewarded video (real seconds)
  uint32_t seed = 1;                 // fill draws are reproducible from this
};

// The configuration of `network` ("admob", "applovin", "engineAds") from Settings::Current().
TestAdConfig ReadTestAdConfig(std::string_view network);

// What a presenter is told about the full-screen test ad on screen. Valid only during the call.
struct TestAdView {
  std::string_view network;  // "AdMob", "AppLovin", "EngineAds"
  TestAdFormat format = TestAdFormat::Interstitial;
  double seconds = 0;      // whole length
  double secondsLeft = 0;  // countdown
};

// Implemented by the UI layer. Calls come on the main thread. Its close button calls TestAds::CloseShowing().
class TestAdPresenter {
 public:
  virtual ~TestAdPresenter() = default;
  virtual void ShowFullScreen(const TestAdView& view) = 0;
  // Called every frame while the ad is up, with the countdown in real seconds.
  virtual void UpdateFullScreen(const TestAdView& view) = 0;
  virtual void HideFullScreen() = 0;
  virtual void ShowBanner(std::string_view network, BannerPosition position) = 0;
  virtual void HideBanner(std::string_view network) = 0;
};

// Counts kept per network for the ad test panel and for tests. Only grow, until ResetStats.
struct TestAdStats {
  int loadsStarted = 0;
  int loadsFilled = 0;
  int loadsFailed = 0;
  int loadsCancelled = 0;
  int shown = 0;
  int finished = 0;     // watched to the end
  int closedEarly = 0;  // closed by the player before the end
};

class TestAdUnit {
 public:
  enum class LoadState { Empty, Loading, Ready };
  struct Callbacks {
    std::function<void()> loaded;
    std::function<void(const std::string& error)> failed;
    std::function<void()> opened;
    std::function<void()> earned;  // rewarded format only: the video ran to its end
    std::function<void()> closed;
  };

  // `network` is the display name ("AdMob"); `unitName` tells units of one network apart in the fill draws.
  TestAdUnit(std::string network, std::string_view unitName, TestAdFormat format, TestAdConfig config);
  ~TestAdUnit();
  TestAdUnit(const TestAdUnit&) = delete;
  TestAdUnit& operator=(const TestAdUnit&) = delete;

  // Starts a load unless one is running or an ad is ready; the outcome comes after config.loadSeconds.
  void Load();
  // Drops the ready or loading ad (no callback for it comes later).
  void Cancel();
  bool IsReady() const { return loadState_ == LoadState::Ready; }
  LoadState loadState() const { return loadState_; }
  // Shows the ready ad: false when none is ready or another full-screen test ad is up. The unit is then empty
  // and may load the next ad while this one is on screen.
  bool Show();
  bool showing() const { return showing_; }
  // Banners: visible whenever a banner has loaded and Show was called last (not Hide).
  void SetBannerVisible(bool visible, BannerPosition position);
  bool bannerOnScreen() const { return showing_ && bannerLoaded_; }
  BannerPosition bannerPosition() const { return bannerPosition_; }

  // The full-screen ad on screen is closed by the player: a rewarded video closed before its end pays nothing.
  void CloseEarly();
  // The full-screen ad on screen runs to its end now (as if watched through), then closes.
  void Finish();

  const std::string& network() const { return network_; }
  TestAdFormat format() const { return format_; }
  Callbacks callbacks;

  // Engine use: one frame of the pump.
  void Pump();

 private:
  enum class Event : uint8_t { Loaded, Failed, Opened, Earned, Closed };
  void Queue(Event e);
  void Deliver();
  void EndFullScreen(bool earned);

  std::string network_;
  TestAdFormat format_;
  TestAdConfig config_;
  std::mt19937 rng_;
  LoadState loadState_ = LoadState::Empty;
  double loadDue_ = 0;  // unscaled seconds
  bool showing_ = false;
  double showEnd_ = 0;  // unscaled seconds
  bool bannerLoaded_ = false;
  BannerPosition bannerPosition_ = BannerPosition::Bottom;
  std::vector<Event> queue_;
  std::vector<Event> delivering_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

namespace TestAds {
// Registers the presenter (held weakly: a destroyed presenter is simply no longer told anything).
void SetPresenter(std::weak_ptr<TestAdPresenter> presenter);
// The full-screen test ad on screen, or nullptr. Valid until the next frame.
TestAdUnit* Showing();
// Closes the full-screen test ad early (the player's close button); false when none is up.
bool CloseShowing();
// Runs the full-screen test ad to its end now (watched through); false when none is up.
bool FinishShowing();
const TestAdStats& Stats(std::string_view network);
void ResetStats();
}  // namespace TestAds

}  // namespace k9
