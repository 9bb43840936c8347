// The test ads on screen: the overlay the stand-in networks draw (full-screen ads with their countdown and close
// button, the reward notice, banners at the seven positions) and the ad test panel's buttons, driven through
// AdsLoader on a phone and clicked through the pointer path (UI::Press), on the simulated clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "ads/ad_ids.h"
#include "ads/admob_ads.h"
#include "ads/ads_loader.h"
#include "ads/applovin_controller.h"
#include "ads/engine_ads.h"
#include "ads/on_rewarded_complete.h"
#include "ads/test_ad_screen.h"
#include "ads/test_calling.h"
#include "game/game_manager.h"
#include "platform/ads/test_ads.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/paths.h"
#include "platform/core/settings.h"
#include "platform/device/device.h"
#include "platform/net/analytics.h"
#include "platform/net/remote_settings.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "support/ads_fixture.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

// The Boot scene's ad objects and the overlay, on a phone, with only AdMob enabled (so every placement's first
// slot that shows is AdMob's), networks loading in 0.1 s, interstitials of 5 s and rewarded videos of 15 s.
class AdsUiTest : public test::AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    remote = {{"admobStatus", true}};
    MakeEngine(/*withUi=*/true);
    // A game screen underneath, with a button in the middle of the canvas.
    GameObject* menu = GameObject::Create("MenuCanvas");
    menu->AddComponent<Canvas>();
    GameObject* play = GameObject::Create("Play", &menu->transform());
    play->AddComponent<UIElement>()->size = {300, 100};
    play->AddComponent<Image>();
    play->AddComponent<Button>()->binding.handler = "OnGamePlay";
    gamePlay = GameObject::Create("MenuController")->AddComponent<Image>();  // any component owns the handler
    UI::RegisterHandler(gamePlay, "OnGamePlay", [this](int) { ++gameClicks; });
    AddAds();
    screen = GameObject::Create("TestAdScreen")->AddComponent<TestAdScreen>();
    engine->RunFor(0.6);  // past the delayed flag read and the first loads
  }
  bool Active(const char* name) {
    GameObject* go = GameObject::FindIncludingInactive(name);
    return go && go->activeInHierarchy();
  }
  std::string TextOf(const char* name) {
    Text* t = UI::FindText(name);
    return t ? t->text.str() : "<no label " + std::string(name) + ">";
  }

  Image* gamePlay = nullptr;
  int gameClicks = 0;
  TestAdScreen* screen = nullptr;
};

TEST_F(AdsUiTest, AnInterstitialCoversTheGameCountsDownInRealSecondsAndClosesByItsButton) {
  ASSERT_EQ(UI::Press("OnGamePlay", std::nullopt), std::nullopt) << "the game's button works before the ad";
  EXPECT_EQ(gameClicks, 1);
  EXPECT_FALSE(Active("TestAdPanel"));
  loader->MainMenu_Ads();
  ASSERT_NE(TestAds::Showing(), nullptr);
  EXPECT_TRUE(Active("TestAdPanel"));
  EXPECT_EQ(TextOf("TestAdNetwork"), "AdMob");
  EXPECT_EQ(TextOf("TestAdFormat"), "Test interstitial");
  EXPECT_FALSE(Active("TestAdReward"));
  // Elapsed real seconds (cumulative) and the label then: whole seconds left, rounded up.
  struct Step {
    double runFor;
    const char* label;
  };
  const Step steps[] = {{0.0, "5"}, {0.5, "5"}, {1.0, "4"}, {1.0, "3"}, {1.5, "1"}};
  double elapsed = 0;
  for (const Step& s : steps) {
    engine->RunFor(s.runFor);
    elapsed += s.runFor;
    EXPECT_EQ(TextOf("TestAdCountdown"), s.label) << "after " << elapsed << " s";
  }
  EXPECT_NE(UI::Press("OnGamePlay", std::nullopt), std::nullopt) << "the overlay takes the pointer";
  EXPECT_EQ(gameClicks, 1);
  EXPECT_EQ(UI::Press("OnTestAdClose", std::nullopt), std::nullopt);
  EXPECT_EQ(TestAds::Showing(), nullptr);
  EXPECT_FALSE(Active("TestAdPanel"));
  EXPECT_EQ(TestAds::Stats("AdMob").closedEarly, 1);
  engine->Frame();
  EXPECT_EQ(UI::Press("OnGamePlay", std::nullopt), std::nullopt) << "the game takes clicks again";
  EXPECT_EQ(gameClicks, 2);
}

TEST_F(AdsUiTest, ARewardedVideoPaysOnlyWhenWatchedToTheEnd) {
  struct Case {
    const char* name;
    double watch;
    bool pressClose;
    int paid;
    bool notice;
  };
  const Case cases[] = {
      {"closed by its button at 10 s of 15", 10, true, 0, false},
      {"closed by its button at once", 0, true, 0, false},
      {"watched to the end", 15.1, false, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs::SetString("R", "Single");
    loader->FreeCash_Counter = 0;
    int cash = gm->Currency;
    loader->FreeCash();
    ASSERT_NE(TestAds::Showing(), nullptr);
    EXPECT_EQ(TextOf("TestAdFormat"), "Test rewarded video");
    EXPECT_EQ(TextOf("TestAdCountdown"), "15");
    engine->RunFor(c.watch);
    if (c.pressClose) {
      EXPECT_EQ(UI::Press("OnTestAdClose", std::nullopt), std::nullopt);
    }
    engine->Frame();  // the network's closed / earned events arrive
    EXPECT_EQ(TestAds::Showing(), nullptr);
    EXPECT_EQ(gm->Currency - cash, c.paid);
    EXPECT_EQ(screen->rewardNoticeUp(), c.notice);
    EXPECT_EQ(Active("TestAdReward"), c.notice);
    EXPECT_EQ(Active("TestAdPanel"), c.notice) << "only the reward notice keeps the panel";
    if (c.notice) {
      engine->RunFor(TestAdScreen::kRewardNoticeSeconds + 0.1);
      EXPECT_FALSE(Active("TestAdPanel")) << "the notice goes by itself";
    }
    engine->RunFor(0.3);  // the network loads its next video
  }
  EXPECT_EQ(TestAds::Stats("AdMob").closedEarly, 2);
  EXPECT_EQ(TestAds::Stats("AdMob").finished, 1);
}

TEST_F(AdsUiTest, TheRewardNoticeIsDismissedByTheCloseButton) {
  Prefs::SetString("R", "Single");
  loader->FreeCash();
  engine->RunFor(15.1);
  ASSERT_TRUE(Active("TestAdReward"));
  EXPECT_EQ(UI::Press("OnTestAdClose", std::nullopt), std::nullopt);
  EXPECT_FALSE(Active("TestAdPanel"));
  EXPECT_EQ(gm->Currency, 100) << "dismissing the notice takes nothing back";
}

TEST_F(AdsUiTest, ABannerShowsAtEachOfTheSevenPositionsAndHides) {
  // The canvas is 1280 × 720; the banner strip is 640 × 80, its pivot on the anchored edge or corner.
  struct Case {
    void (AdsLoader::*op)();
    Rect at;
  };
  const Case cases[] = {
      {&AdsLoader::ShowBanner_Top, {320, 640, 640, 80}},    {&AdsLoader::ShowBanner_Bottom, {320, 0, 640, 80}},
      {&AdsLoader::ShowBanner_TopLeft, {0, 640, 640, 80}},  {&AdsLoader::ShowBanner_TopRight, {640, 640, 640, 80}},
      {&AdsLoader::ShowBanner_BottomLeft, {0, 0, 640, 80}}, {&AdsLoader::ShowBanner_BottomRight, {640, 0, 640, 80}},
      {&AdsLoader::ShowBanner_Center, {320, 320, 640, 80}},
  };
  AdsLoader& a = *loader;  // member pointers through a local (see ads_test.cpp)
  for (const Case& c : cases) {
    (a.*c.op)();
    GameObject* banner = screen->BannerOf("AdMob");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(Active("TestBanner_AdMob"));
    EXPECT_EQ(banner->GetComponent<UIElement>()->CanvasRect(), c.at);
    EXPECT_EQ(TextOf("TestBannerText_AdMob"), "Test banner (AdMob)");
  }
  loader->HideBanner();
  EXPECT_FALSE(Active("TestBanner_AdMob"));
  loader->ShowBanner_Bottom();
  EXPECT_TRUE(Active("TestBanner_AdMob")) << "shown again after hiding";
  // A full-screen ad is drawn over the banner.
  loader->MainMenu_Ads();
  ASSERT_NE(TestAds::Showing(), nullptr);
  UIElement* top = UI::Raycast({640, 40});
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->gameObject()->name, "TestAdPanel");
}

TEST_F(AdsUiTest, TheAdTestPanelButtonsRunTheirOperationsAndItsLabelShowsTheLog) {
  TestCalling* panel = GameObject::Create("AdTestPanel")->AddComponent<TestCalling>();
  engine->Frame();
  for (const std::string& h : TestCalling::ButtonHandlers()) EXPECT_TRUE(UI::HasHandler(h)) << h;
  struct Case {
    const char* handler;
    std::function<bool()> happened;
  };
  const Case cases[] = {
      {"AdTest_ShowBanner_TopRight", [&] { return Active("TestBanner_AdMob"); }},
      {"AdTest_HideBanner", [&] { return !Active("TestBanner_AdMob"); }},
      {"AdTest_MainMenu_Ads", [&] { return TestAds::Showing() != nullptr && loader->MainMenu_Ads_Counter == 1; }},
      {"AdTest_ClearLog", [&] { return panel->DebugText.empty() && panel->DebugLabel->text.empty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    TestAds::CloseShowing();  // the overlay would take the press
    engine->RunFor(0.3);
    EXPECT_EQ(UI::Press(c.handler, std::nullopt), std::nullopt);
    EXPECT_TRUE(c.happened());
  }
  loader->Log("first");
  loader->Log("second");
  EXPECT_EQ(TextOf("DebugText"), "first\nsecond");
  for (int i = 0; i < TestCalling::kLabelLines + 5; ++i) loader->Log("line " + std::to_string(i));
  std::string label = TextOf("DebugText");
  EXPECT_EQ(std::count(label.begin(), label.end(), '\n'), TestCalling::kLabelLines - 1) << "the newest lines only";
  EXPECT_EQ(label.substr(label.rfind('\n') + 1), "line " + std::to_string(TestCalling::kLabelLines + 4));
}

}  // namespace
}  // namespace k9
