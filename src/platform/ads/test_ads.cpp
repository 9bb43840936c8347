/*
 * Runs the life of every test ad unit from one per-frame hook. Units register themselves in a
 * process-wide runtime, which also holds the one full-screen ad on screen, the presenter and the
 * counts. Calls such as Load and Show change state at once but only queue events; Pump later
 * settles due loads and ended ads, then delivers the queue. That split is what keeps callbacks out
 * of the calls that cause them, so new events must go through the queue as well.
 */
#include "platform/ads/test_ads.h"

#include <algorithm>
#include <map>

#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/log/log.h"

namespace k9 {
namespace {

// Every live unit, pumped once a frame by one hook on the current engine. The hook holds `token`; when its
// engine goes, the hook and the token go with it and the next unit installs a fresh hook on the new engine.
struct Runtime {
  // Not owned: a unit adds itself when constructed and removes itself when destroyed.
  std::vector<TestAdUnit*> units;
  // While this is true, a destroyed unit's slot is set to null and not erased. With units A, B, C,
  // if B's callback destroyed A and the slot were erased, C would move to index 1 and miss its
  // turn this frame.
  bool pumping = false;
  bool holes = false;
  std::weak_ptr<int> hookToken;
  TestAdUnit* showing = nullptr;
  std::weak_ptr<TestAdPresenter> presenter;
  std::map<std::string, TestAdStats, std::less<>> stats;
};

Runtime& R() {
  static Runtime r;
  return r;
}

void PumpAll() {
  Runtime& r = R();
  r.pumping = true;
  // Index loop: a callback may create or destroy units while we walk.
  for (size_t i = 0; i < r.units.size(); ++i)
    if (TestAdUnit* u = r.units[i]) u->Pump();
  r.pumping = false;
  if (r.holes) {
    r.units.erase(std::remove(r.units.begin(), r.units.end(), nullptr), r.units.end());
    r.holes = false;
  }
}

// The hook's lambda holds the only lasting copy of the token, so an expired token means there is
// no live hook. Load calls this too, which covers units made before an engine existed or kept past
// a hook's end.
void EnsureHook() {
  Runtime& r = R();
  if (!r.hookToken.expired() || !Engine::HasCurrent()) return;
  auto token = std::make_shared<int>(0);
  Engine::Current().AddHook(Stage::Input, [token](float) { PumpAll(); });
  r.hookToken = token;
}

TestAdStats& StatsOf(const std::string& network) { return R().stats[network]; }

std::shared_ptr<TestAdPresenter> Presenter() { return R().presenter.lock(); }

// The seed is folded into the starting value: seed 1 turns 2166136261 into 2166136260. Unsigned
// overflow wraps, as the hash needs, and the cast stops negative chars from being sign-extended.
uint32_t Mix(uint32_t seed, std::string_view text) {
  // FNV-1a: stable across builds, unlike std::hash.
  uint32_t h = 2166136261u ^ seed;
  for (char c : text) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

double ClampRate(double v) { return std::clamp(v, 0.0, 1.0); }

}  // namespace

std::string_view ToString(TestAdFormat format) {
  switch (format) {
    case TestAdFormat::Interstitial:
      return "interstitial";
    case TestAdFormat::Rewarded:
      return "rewarded";
    case TestAdFormat::Banner:
      return "banner";
  }
  return "?";
}

std::string_view ToString(BannerPosition position) {
  switch (position) {
    case BannerPosition::Top:
      return "top";
    case BannerPosition::Bottom:
      return "bottom";
    case BannerPosition::TopLeft:
      return "top-left";
    case BannerPosition::TopRight:
      return "top-right";
    case BannerPosition::BottomLeft:
      return "bottom-left";
    case BannerPosition::BottomRight:
      return "bottom-right";
    case BannerPosition::Center:
      return "center";
  }
  return "?";
}

// The struct's own defaults serve as fallbacks for absent settings. Negative times become 0, and a
// fill rate of 1.5 is logged and becomes 1. Units copy the result, so later changes to the
// settings do not reach them.
TestAdConfig ReadTestAdConfig(std::string_view network) {
  const Settings& s = Settings::Current();
  std::string n(network);
  TestAdConfig c;
  c.loadSeconds = std::max(0.0, s.GetDouble(n + "LoadSeconds", c.loadSeconds));
  double fill = s.GetDouble(n + "FillRate", c.fillRate);
  if (fill < 0 || fill > 1) LogWarning("settings: \"" + n + "FillRate\" should be between 0 and 1; clamped");
  c.fillRate = ClampRate(fill);
  c.interstitialSeconds = std::max(0.0, s.GetDouble("testAdInterstitialSeconds", c.interstitialSeconds));
  c.rewardedSeconds = std::max(0.0, s.GetDouble("testAdRewardedSeconds", c.rewardedSeconds));
  c.seed = static_cast<uint32_t>(s.GetInt("adSeed", static_cast<int>(c.seed)));
  return c;
}

// The generator is seeded from network_, not from the parameter, which has been moved from by
// then; network_ must therefore stay declared before rng_.
TestAdUnit::TestAdUnit(std::string network, std::string_view unitName, TestAdFormat format, TestAdConfig config)
    : network_(std::move(network)),
      format_(format),
      config_(config),
      rng_(Mix(config.seed, network_ + "/" + std::string(unitName))) {
  // Both vectors get room because Deliver swaps them.
  queue_.reserve(8);
  delivering_.reserve(8);
  EnsureHook();
  R().units.push_back(this);
}

// Clearing the shared flag tells a Pump or Deliver still running on this unit to stop touching it.
// No closed event is sent for an ad cut off here, since the queue goes with the unit.
TestAdUnit::~TestAdUnit() {
  *alive_ = false;
  Runtime& r = R();
  if (r.showing == this) {
    r.showing = nullptr;
    if (auto p = Presenter()) p->HideFullScreen();
  }
  if (format_ == TestAdFormat::Banner && bannerOnScreen())
    if (auto p = Presenter()) p->HideBanner(network_);
  auto it = std::find(r.units.begin(), r.units.end(), this);
  if (it != r.units.end()) {
    if (r.pumping) {
      *it = nullptr;
      r.holes = true;
    } else {
      r.units.erase(it);
    }
  }
}

void TestAdUnit::Load() {
  if (loadState_ != LoadState::Empty) return;
  EnsureHook();
  loadState_ = LoadState::Loading;
  // With 1.0 load seconds, a load asked for at time 10 settles in the first pump at or after 11.
  loadDue_ = Time::unscaledTime + config_.loadSeconds;
  ++StatsOf(network_).loadsStarted;
}

void TestAdUnit::Cancel() {
  // Show has already emptied the state, so cancelling does not end an ad on screen, and its opened
  // and closed events stay queued.
  if (loadState_ == LoadState::Empty) return;
  loadState_ = LoadState::Empty;
  ++StatsOf(network_).loadsCancelled;
  // A loaded or failed event of the dropped ad may still sit in the queue: drop it too.
  queue_.erase(
      std::remove_if(queue_.begin(), queue_.end(), [](Event e) { return e == Event::Loaded || e == Event::Failed; }),
      queue_.end());
}

bool TestAdUnit::Show() {
  if (format_ == TestAdFormat::Banner || loadState_ != LoadState::Ready) return false;
  Runtime& r = R();
  // Checked before any state changes, so a refused ad stays ready for a later try.
  if (r.showing) return false;  // one full-screen ad at a time
  // Emptied at once so that the next ad can load while this one plays.
  loadState_ = LoadState::Empty;
  showing_ = true;
  r.showing = this;
  double length = format_ == TestAdFormat::Rewarded ? config_.rewardedSeconds : config_.interstitialSeconds;
  showEnd_ = Time::unscaledTime + length;
  ++StatsOf(network_).shown;
  if (auto p = Presenter()) p->ShowFullScreen(TestAdView{network_, format_, length, length});
  Queue(Event::Opened);
  return true;
}

void TestAdUnit::SetBannerVisible(bool visible, BannerPosition position) {
  if (format_ != TestAdFormat::Banner) return;
  bool wasOn = bannerOnScreen();
  BannerPosition was = bannerPosition_;
  // For a banner this records the wish to be visible, which may come before the load. Nothing is
  // drawn until a banner has loaded; Pump then tells the presenter.
  showing_ = visible;
  bannerPosition_ = position;
  auto p = Presenter();
  if (!p) return;
  // The presenter hears only of real changes: the banner appearing, or moving while on screen.
  if (bannerOnScreen() && (!wasOn || was != position)) p->ShowBanner(network_, position);
  if (!bannerOnScreen() && wasOn) p->HideBanner(network_);
}

void TestAdUnit::CloseEarly() {
  if (!showing_ || format_ == TestAdFormat::Banner) return;
  ++StatsOf(network_).closedEarly;
  EndFullScreen(false);
}

void TestAdUnit::Finish() {
  if (!showing_ || format_ == TestAdFormat::Banner) return;
  ++StatsOf(network_).finished;
  EndFullScreen(true);
}

// Frees the full-screen slot before the events go out, so a closed handler can show another ad.
// Earned is queued ahead of Closed because listeners judge the result when the ad closes.
void TestAdUnit::EndFullScreen(bool earned) {
  showing_ = false;
  Runtime& r = R();
  if (r.showing == this) r.showing = nullptr;
  if (auto p = Presenter()) p->HideFullScreen();
  if (earned && format_ == TestAdFormat::Rewarded) Queue(Event::Earned);
  Queue(Event::Closed);
}

void TestAdUnit::Queue(Event e) { queue_.push_back(e); }

void TestAdUnit::Pump() {
  // Held locally so that the flag can still be read if a presenter call below destroys this unit.
  std::shared_ptr<bool> alive = alive_;
  if (loadState_ == LoadState::Loading && Time::unscaledTime >= loadDue_) {
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    // Draws lie in [0, 1), so a rate of 0 never fills; at 0.25 a draw of 0.2 fills and 0.3 fails.
    // A rate of 1 skips the draw and leaves the generator untouched.
    bool filled = config_.fillRate >= 1.0 || draw(rng_) < config_.fillRate;
    TestAdStats& st = StatsOf(network_);
    if (filled) {
      ++st.loadsFilled;
      if (format_ == TestAdFormat::Banner) {
        // Banners never become Ready; bannerLoaded_ keeps the result, and Empty lets another load
        // start.
        loadState_ = LoadState::Empty;
        bool wasOn = bannerOnScreen();
        bannerLoaded_ = true;
        if (!wasOn && bannerOnScreen())
          if (auto p = Presenter()) p->ShowBanner(network_, bannerPosition_);
      } else {
        loadState_ = LoadState::Ready;
      }
      Queue(Event::Loaded);
    } else {
      ++st.loadsFailed;
      loadState_ = LoadState::Empty;
      Queue(Event::Failed);
    }
  }
  if (showing_ && format_ != TestAdFormat::Banner) {
    if (Time::unscaledTime >= showEnd_) {
      Finish();
    } else if (auto p = Presenter()) {
      double length = format_ == TestAdFormat::Rewarded ? config_.rewardedSeconds : config_.interstitialSeconds;
      p->UpdateFullScreen(TestAdView{network_, format_, length, showEnd_ - Time::unscaledTime});
    }
  }
  // Delivery comes last, so an ad that ends in this pump reports its closing in the same frame.
  if (*alive) Deliver();
}

void TestAdUnit::Deliver() {
  if (queue_.empty()) return;
  // Callbacks may queue more (a load from a closed handler) or destroy this unit: deliver from a swapped copy.
  std::swap(queue_, delivering_);
  std::shared_ptr<bool> alive = alive_;
  // Events queued by a callback land in queue_ and wait for the next pump, so a handler that loads
  // again cannot keep this loop running.
  for (size_t i = 0; i < delivering_.size(); ++i) {
    Event e = delivering_[i];
    switch (e) {
      case Event::Loaded:
        if (callbacks.loaded) callbacks.loaded();
        break;
      case Event::Failed:
        if (callbacks.failed) callbacks.failed("no fill");
        break;
      case Event::Opened:
        if (callbacks.opened) callbacks.opened();
        break;
      case Event::Earned:
        if (callbacks.earned) callbacks.earned();
        break;
      case Event::Closed:
        if (callbacks.closed) callbacks.closed();
        break;
    }
    // The vector being walked belongs to the unit, so nothing of it may be read once a callback
    // has destroyed it.
    if (!*alive) return;
  }
  delivering_.clear();
}

namespace TestAds {

void SetPresenter(std::weak_ptr<TestAdPresenter> presenter) { R().presenter = std::move(presenter); }

TestAdUnit* Showing() { return R().showing; }

// The ad leaves the screen during this call, but its closed callback follows in a pump.
bool CloseShowing() {
  TestAdUnit* u = R().showing;
  if (!u) return false;
  u->CloseEarly();
  return true;
}

bool FinishShowing() {
  TestAdUnit* u = R().showing;
  if (!u) return false;
  u->Finish();
  return true;
}

// Keyed by display name such as "AppLovin", not by settings prefix. An unknown network gets a
// zeroed entry, so there is always something to refer to; the reference holds until ResetStats.
const TestAdStats& Stats(std::string_view network) {
  auto& m = R().stats;
  auto it = m.find(network);
  if (it == m.end()) it = m.emplace(std::string(network), TestAdStats{}).first;
  return it->second;
}

void ResetStats() { R().stats.clear(); }

}  // namespace TestAds
}  // namespace k9
