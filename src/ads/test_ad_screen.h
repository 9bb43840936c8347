// TestAdScreen: what the stand-in ad networks show on screen. It implements the test-ad presenter
// (platform/ads/test_ads.h) on a canvas of its own drawn over everything: the full-screen test ad (a dark
// backdrop, the network's name, "Test interstitial" or "Test rewarded video", a countdown in whole real seconds,
// a close button bound to "OnTestAdClose" that closes the ad early, so that a rewarded video then pays nothing)
// and, after a rewarded video watched to its end, a "Reward earned" notice for kRewardNoticeSeconds; and the
// banners, one coloured strip a network at any of the seven positions, reading "Test banner (<network>)".
//
// Object names (for scripts: `press OnTestAdClose`, `expect active TestAdPanel true`): "TestAdPanel",
// "TestAdNetwork", "TestAdFormat", "TestAdCountdown", "TestAdReward", "TestAdClose", and per network
// "TestBanner_<network>" with its label "TestBannerText_<network>".
// Lifetime: the Boot scene makes one (content type "TestAdScreen"); it survives scene loads and registers itself
// as the presenter; a later copy destroys its own object. Banner objects are made on their first show.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/test_ads.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/singleton.h"
#include "platform/ui/element.h"
#include "platform/ui/widgets.h"

namespace k9 {

class TestAdScreen : public Component {
 public:
  static constexpr int kCanvasSortOrder = 1000;        // above every game canvas
  static constexpr double kRewardNoticeSeconds = 2.0;  // real seconds the "Reward earned" notice stays up

  static TestAdScreen* instance() { return instance_.get(); }

  // Presenter calls (also reachable directly, for tests without networks).
  void ShowFullScreen(const TestAdView& view);
  void UpdateFullScreen(const TestAdView& view);
  void HideFullScreen();
  void ShowBanner(std::string_view network, BannerPosition position);
  void HideBanner(std::string_view network);

  // The close button: closes the ad on screen early, or dismisses the reward notice.
  void OnTestAdClose();

  // State for tests and the ad test panel.
  bool fullScreenUp() const;
  bool rewardNoticeUp() const { return rewardNotice_; }
  // The countdown label's whole seconds (ceil of the seconds left), -1 when no ad is up.
  int countdownShown() const { return countdownShown_; }
  // The banner object of `network`; nullptr when it never showed.
  GameObject* BannerOf(std::string_view network) const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  class Presenter;
  struct Banner {
    std::string network;
    Ref<GameObject> object;
  };
  void Build();
  void CloseNotice();

  static inline SingletonSlot<TestAdScreen> instance_;
  std::shared_ptr<Presenter> presenter_;
  Ref<GameObject> panel_;
  Ref<Text> network_;
  Ref<Text> format_;
  Ref<Text> countdown_;
  Ref<GameObject> reward_;
  std::vector<Banner> banners_;
  std::string shownNetwork_;
  TestAdFormat shownFormat_ = TestAdFormat::Interstitial;
  int finishedAtShow_ = 0;  // the network's count of finished ads when this one opened
  int countdownShown_ = -1;
  bool rewardNotice_ = false;
  double noticeEnd_ = 0;  // unscaled seconds
};

}  // namespace k9
