/*
 * Draws the test networks' ads on a single canvas. Awake claims the slot, builds the hidden panel
 * and hands TestAds a Presenter, whose calls come back to the public methods here. A full-screen
 * ad goes through ShowFullScreen, UpdateFullScreen and HideFullScreen; the last compares the
 * network's finished count with the one saved at the show, and either starts a timed reward notice
 * or closes the panel at once. Update ends that notice when its time is up. Banners are
 * independent of the panel: each network has one object, made on demand and then moved, shown or
 * hidden.
 */
#include "ads/test_ad_screen.h"

#include <cmath>

#include "ads/ads_ui_parts.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/ui/events.h"

namespace k9 {

using namespace ads_ui;

namespace {

constexpr Color kBackdrop{0.04f, 0.05f, 0.08f, 0.94f};
constexpr Color kLight{0.95f, 0.95f, 0.97f, 1};
constexpr Color kReward{0.45f, 0.95f, 0.45f, 1};
constexpr Vec2 kBannerSize{640, 80};

// A network name not listed here gets a grey strip, so it can still be shown.
Color BannerColor(std::string_view network) {
  if (network == "AdMob") return {0.16f, 0.40f, 0.84f, 1};
  if (network == "AppLovin") return {0.15f, 0.62f, 0.45f, 1};
  if (network == "EngineAds") return {0.88f, 0.48f, 0.15f, 1};
  return {0.5f, 0.5f, 0.5f, 1};
}

// Where a banner of that position anchors on the canvas (its pivot sits at the same point).
Vec2 BannerAnchor(BannerPosition position) {
  // Using one point for both anchor and pivot keeps the strip inside the canvas: for TopRight, {1,
  // 1} puts the strip's top right corner on the canvas's top right corner.
  switch (position) {
    case BannerPosition::Top:
      return {0.5f, 1};
    case BannerPosition::Bottom:
      return {0.5f, 0};
    case BannerPosition::TopLeft:
      return {0, 1};
    case BannerPosition::TopRight:
      return {1, 1};
    case BannerPosition::BottomLeft:
      return {0, 0};
    case BannerPosition::BottomRight:
      return {1, 0};
    case BannerPosition::Center:
      return {0.5f, 0.5f};
  }
  // Reached only by a value outside the enumerators; it is placed like Bottom.
  return {0.5f, 0};
}

}  // namespace

// Forwards the networks' calls to the screen while it lives; TestAds holds it weakly.
class TestAdScreen::Presenter final : public TestAdPresenter {
 public:
  explicit Presenter(TestAdScreen* screen) : screen_(screen) {}
  void ShowFullScreen(const TestAdView& view) override {
    // The weak reference gives null once the screen is gone, and the call is then dropped.
    if (auto* s = screen_.get()) s->ShowFullScreen(view);
  }
  void UpdateFullScreen(const TestAdView& view) override {
    if (auto* s = screen_.get()) s->UpdateFullScreen(view);
  }
  void HideFullScreen() override {
    if (auto* s = screen_.get()) s->HideFullScreen();
  }
  void ShowBanner(std::string_view network, BannerPosition position) override {
    if (auto* s = screen_.get()) s->ShowBanner(network, position);
  }
  void HideBanner(std::string_view network) override {
    if (auto* s = screen_.get()) s->HideBanner(network);
  }

 private:
  Ref<TestAdScreen> screen_;
};

void TestAdScreen::Awake() {
  // A later copy must leave before Build and SetPresenter, or it would replace the first screen's
  // presenter just before being destroyed.
  if (!instance_.Claim(this, SingletonRule::KeepFirstDestroyLater)) return;
  // Only a root object is marked to survive scene loads; a child's lifetime follows its parent.
  if (!gameObject()->transform().parent()) DontDestroyOnLoad(gameObject());
  Build();
  // This member is the owning pointer. TestAds keeps only a weak handle, so a local variable here
  // would let the presenter expire when Awake returns.
  presenter_ = std::make_shared<Presenter>(this);
  TestAds::SetPresenter(presenter_);
  UI::RegisterHandler(this, "OnTestAdClose", [this](int) { OnTestAdClose(); });
}

void TestAdScreen::OnDestroy() {
  presenter_.reset();  // the networks' weak handle expires with it
}

void TestAdScreen::Build() {
  GameObject* root = gameObject();
  Canvas* canvas = root->GetComponent<Canvas>();
  if (!canvas) canvas = root->AddComponent<Canvas>();
  canvas->sortOrder = kCanvasSortOrder;
  Transform& rt = root->transform();

  UIElement* panel = AddStretched("TestAdPanel", rt);
  panel->sortOrder = 10;        // over the banners
  AddPanel(*panel, kBackdrop);  // a raycast target: the game underneath takes no clicks while an ad is up
  panel_ = panel->gameObject();
  Transform& pt = panel->gameObject()->transform();
  network_ = AddLabel(*AddElement("TestAdNetwork", pt, {900, 60}, {0.5f, 0.5f}, {0, 170}), "", 40, kLight);
  format_ = AddLabel(*AddElement("TestAdFormat", pt, {900, 80}, {0.5f, 0.5f}, {0, 70}), "", 60, kLight);
  format_->bold = true;
  countdown_ = AddLabel(*AddElement("TestAdCountdown", pt, {300, 90}, {0.5f, 0.5f}, {0, -60}), "", 72, kLight);
  UIElement* reward = AddElement("TestAdReward", pt, {900, 70}, {0.5f, 0.5f}, {0, -170});
  AddLabel(*reward, "Reward earned", 48, kReward);
  reward_ = reward->gameObject();
  // Hidden separately from the panel, because showing the panel for an ad must not bring the
  // notice up with it.
  reward_->SetActive(false);
  AddButton("TestAdClose", pt, {160, 64}, {1, 1}, {-24, -24}, "Close", "OnTestAdClose", root);
  panel_->SetActive(false);
}

bool TestAdScreen::fullScreenUp() const {
  GameObject* p = panel_.get();
  return p && p->activeSelf();
}

void TestAdScreen::ShowFullScreen(const TestAdView& view) {
  shownNetwork_ = std::string(view.network);
  shownFormat_ = view.format;
  // Baseline for HideFullScreen, which takes a higher count as proof that this ad ran to its end.
  finishedAtShow_ = TestAds::Stats(view.network).finished;
  rewardNotice_ = false;
  if (auto* t = network_.get()) t->text = view.network;
  if (auto* t = format_.get())
    t->text = view.format == TestAdFormat::Rewarded ? "Test rewarded video" : "Test interstitial";
  if (auto* r = reward_.get()) r->SetActive(false);
  // No real countdown value is -1, so the update below is sure to write the label, even if the
  // previous ad stopped on the same number.
  countdownShown_ = -1;
  UpdateFullScreen(view);
  if (auto* p = panel_.get()) p->SetActive(true);
}

void TestAdScreen::UpdateFullScreen(const TestAdView& view) {
  // Whole seconds, rounded up, so the label reads 5 4 3 2 1 and changes once a real second (no steady allocation).
  int shown = static_cast<int>(std::ceil(std::max(0.0, view.secondsLeft)));
  // With 4.2 s left and then 4.1 s, both round up to 5 and the label is left alone; at 3.9 s it
  // changes to 4.
  if (shown == countdownShown_) return;
  countdownShown_ = shown;
  if (auto* t = countdown_.get()) t->text = std::to_string(shown);
}

// If the finished count was 2 at the show and is 3 now, a rewarded video has earned its notice;
// after an early close it is still 2 and the panel closes at once. This relies on the count being
// raised before this call.
void TestAdScreen::HideFullScreen() {
  countdownShown_ = -1;
  bool earned = shownFormat_ == TestAdFormat::Rewarded && !shownNetwork_.empty() &&
                TestAds::Stats(shownNetwork_).finished > finishedAtShow_;
  // Cleared after the comparison, so a second call cannot earn again; it goes on to CloseNotice
  // instead.
  shownNetwork_.clear();
  if (earned) {
    // The video ran to its end: keep the panel a moment to say so; the close button or the time dismisses it.
    rewardNotice_ = true;
    // Unscaled time lets the notice run out even while the game's time scale is zero.
    noticeEnd_ = Time::unscaledTime + kRewardNoticeSeconds;
    if (auto* t = countdown_.get()) t->text = "";
    if (auto* r = reward_.get()) r->SetActive(true);
    return;
  }
  CloseNotice();
}

void TestAdScreen::CloseNotice() {
  rewardNotice_ = false;
  if (auto* r = reward_.get()) r->SetActive(false);
  if (auto* p = panel_.get()) p->SetActive(false);
}

void TestAdScreen::Update() {
  if (rewardNotice_ && Time::unscaledTime >= noticeEnd_) CloseNotice();
}

void TestAdScreen::OnTestAdClose() {
  if (TestAds::Showing())
    TestAds::CloseShowing();  // hides the panel through the presenter
  else
    CloseNotice();
}

// Null also when an entry exists but its object has been destroyed, since the list holds weak
// references.
GameObject* TestAdScreen::BannerOf(std::string_view network) const {
  for (const Banner& b : banners_)
    if (b.network == network) return b.object.get();
  return nullptr;
}

void TestAdScreen::ShowBanner(std::string_view network, BannerPosition position) {
  GameObject* go = BannerOf(network);
  if (!go) {
    std::string name(network);
    UIElement* e = AddElement("TestBanner_" + name, gameObject()->transform(), kBannerSize, {0.5f, 0});
    AddPanel(*e, BannerColor(network));
    UIElement* label = AddStretched("TestBannerText_" + name, e->gameObject()->transform());
    AddLabel(*label, "Test banner (" + name + ")", 30, Color::White());
    go = e->gameObject();
    // A leftover entry whose object is gone has to be removed: BannerOf stops at the first match,
    // so it would keep returning null and every show would build another strip.
    std::erase_if(banners_, [&](const Banner& b) { return b.network == network; });
    banners_.push_back(Banner{name, go});
  }
  UIElement* e = go->GetComponent<UIElement>();
  Vec2 anchor = BannerAnchor(position);
  // Set on each show, so an existing strip moves when the same network asks for another position.
  e->anchorMin = e->anchorMax = e->pivot = anchor;
  go->SetActive(true);
}

void TestAdScreen::HideBanner(std::string_view network) {
  if (GameObject* go = BannerOf(network)) go->SetActive(false);
}

}  // namespace k9
