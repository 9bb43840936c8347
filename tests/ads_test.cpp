// The ad placement sequencer, the network adapters over our test-ad networks, and the video reward.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "ads/ad_ids.h"
#include "ads/admob_ads.h"
#include "ads/ads_loader.h"
#include "ads/applovin_controller.h"
#include "ads/engine_ads.h"
#include "ads/on_rewarded_complete.h"
#include "ads/remote_values.h"
#include "ads/test_calling.h"
#include "game/game_manager.h"
#include "game/pref_keys.h"
#include "platform/ads/test_ads.h"
#include "platform/core/engine.h"
#include "platform/core/paths.h"
#include "platform/core/settings.h"
#include "platform/device/device.h"
#include "platform/net/analytics.h"
#include "platform/net/remote_settings.h"
#include "platform/prefs/prefs.h"
#include "platform/trace/trace.h"
#include "support/ads_fixture.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

using Groups = std::array<AdGroup, 9>;

// Row k holds elements 4k to 4k + 3 of the sequence string, in the order AdsLoader::Groups()
// returns the groups. As the tests below show, id 0 leads to AdMob, 1 to AppLovin and 2 to
// EngineAds, while a slot with id 3 shows nothing and the next slot is tried.
const Groups kDefaultGroups = {{{0, 1, 2, 3},
                                {1, 2, 0, 3},
                                {0, 1, 2, 3},
                                {2, 0, 1, 3},
                                {2, 1, 0, 3},
                                {0, 1, 2, 3},
                                {2, 0, 1, 3},
                                {0, 1, 2, 3},
                                {0, 2, 1, 3}}};

// Everything the trace says while a test runs, kept by kind.
struct TraceLog {
  // The listener holds this object's address, so a TraceLog must stay where it was made and not be
  // copied or moved. It hears only what happens after its construction: made before Build it
  // includes the start-up lines, made after Build it leaves them out.
  TraceLog() {
    id = Trace::AddListener([this](const nlohmann::ordered_json& e) { events.push_back(e); });
  }
  ~TraceLog() { Trace::RemoveListener(id); }
  std::vector<nlohmann::ordered_json> Of(const std::string& ev) const {
    std::vector<nlohmann::ordered_json> out;
    for (auto& e : events)
      if (e["ev"] == ev) out.push_back(e);
    return out;
  }
  // "op network" of every `ad` event except requests, in order: what was shown, and when nothing was.
  std::vector<std::string> Outcomes() const {
    // When nothing was shown the network is empty, so the entry reads "none " with a trailing
    // space, and the expected lists below must keep that space.
    std::vector<std::string> out;
    for (auto& e : Of("ad"))
      if (e["op"] != "request") out.push_back(e["op"].get<std::string>() + " " + e["network"].get<std::string>());
    return out;
  }
  int LogLines(const std::string& text) const {
    int n = 0;
    // Counts exact texts only, so a line with anything before or after the text is not counted;
    // LogContains is the one for parts of a line.
    for (auto& e : Of("log")) n += e["text"].get<std::string>() == text;
    return n;
  }
  bool LogContains(const std::string& part) const {
    for (auto& e : Of("log"))
      if (e["text"].get<std::string>().find(part) != std::string::npos) return true;
    return false;
  }
  void Clear() { events.clear(); }
  std::vector<nlohmann::ordered_json> events;
  int id = 0;
};

// The Boot scene's ad objects (see AdsFixture) and the ad test panel.
class AdsTest : public test::AdsFixture {
 protected:
  // Writes the settings and remote settings, builds the objects, runs past the delayed flag read and the loads.
  void Build() {
    MakeEngine();
    AddAds();
    panel = GameObject::Create("AdTestPanel")->AddComponent<TestCalling>();
    // The flags are still off 0.5 s after the start and on by 0.55 s, so 0.6 s leaves them read.
    // Values a test puts in settings or remote must therefore be set before Build.
    engine->RunFor(0.6);
  }
  // Closes whatever test ad is up and lets every network load again.
  void Settle() {
    TestAds::CloseShowing();
    engine->RunFor(0.3);
  }
  // Copies the groups out through the loader's pointers, so that all nine can be compared by value
  // in one expectation. The row order is that of kDefaultGroups.
  Groups GroupsOf(AdsLoader& a) {
    Groups g;
    auto ptrs = a.Groups();
    for (size_t i = 0; i < 9; ++i) g[i] = *ptrs[i];
    return g;
  }
  int PanelLines(const std::string& line) {
    // Whole lines only: the text is "\nline\nline...".
    int n = 0;
    // The leading newline ties a match to the start of a line, and the check on what follows ties
    // it to the end: "counter: 1" is not counted inside "counter: 10". The search goes on from at
    // + 1 and not from the end of the match plus one, because the newline that ends one line also
    // begins the next; skipping it would miss a repeated line.
    std::string needle = "\n" + line;
    for (size_t at = panel->DebugText.find(needle); at != std::string::npos;
         at = panel->DebugText.find(needle, at + 1)) {
      size_t end = at + needle.size();
      n += end == panel->DebugText.size() || panel->DebugText[end] == '\n';
    }
    return n;
  }

  TestCalling* panel = nullptr;
};

// With nothing set remotely the loader falls back on its own template, nine groups of four, hence
// 36 pieces both as text and as numbers. The last check is on a side effect of building the ad
// objects: the screen is kept on.
TEST_F(AdsTest, TheDefaultStringGivesTheNineGroups) {
  Build();
  EXPECT_EQ(loader->RemoteSettingSequence, loader->DefaultAdsSequenceTemplete) << "no AdsSequence remotely";
  EXPECT_EQ(GroupsOf(*loader), kDefaultGroups);
  EXPECT_EQ(loader->splitstr.size(), 36u);
  EXPECT_EQ(loader->intSequence.size(), 36u);
  EXPECT_TRUE(Device::keepScreenOn());
}

// One sequence string and what reading it must leave behind. Here elements is the length of the
// parsed list, which can be longer than the 36 the groups use or shorter, in which case the slots
// not reached stay 0.
struct SequenceCase {
  const char* name;
  std::string sequence;
  Groups groups;
  size_t elements;
  std::vector<std::string> warnings;  // parts of the log lines about bad elements
};

// Runs the whole start-up once for each string, since the groups are filled while the objects are
// built. A short string leaves the later groups at zero, and a long one is parsed to its end
// without touching a group.
TEST_F(AdsTest, SequenceStringsFillTheGroupsTheyReachAndNoMore) {
  // Each part is recognisable in the result: four 2s for the first group, four 1s for the second,
  // then k % 3 up to element 35. The four 1s at the end are elements 36 to 39, which should turn
  // up in intSequence alone.
  std::string forty = "2,2,2,2,1,1,1,1";
  for (int k = 8; k < 36; ++k) forty += "," + std::to_string(k % 3);
  forty += ",1,1,1,1";
  Groups fortyGroups{};
  for (int k = 0; k < 36; ++k)
    fortyGroups[static_cast<size_t>(k / 4)][static_cast<size_t>(k % 4)] = k < 4 ? 2 : k < 8 ? 1 : k % 3;
  const int X = AdsLoader::kNoNetwork;
  // In the third string spaces around a number and a plus sign are accepted, and -7 is kept
  // because it is a whole number, though no network has that id. The comma at the end adds an
  // empty seventh element. Slot 3 of the second group was not reached, so it is 0 and not X: an
  // unread slot and a bad element are different results.
  const SequenceCase cases[] = {
      {"8 elements: main menu and pause only",
       "1,2,0,3,2,1,0,1",
       {{{1, 2, 0, 3}, {2, 1, 0, 1}, {}, {}, {}, {}, {}, {}, {}}},
       8,
       {}},
      {"40 elements: 36 to 39 change no group", forty, fortyGroups, 40, {}},
      {"bad elements count as no network and are logged with their position",
       " 1 ,x,,+2,-7,2.5,",
       {{{1, X, X, 2}, {-7, X, X, 0}, {}, {}, {}, {}, {}, {}, {}}},
       7,
       {"element 1 (\"x\")", "element 2 (\"\")", "element 5 (\"2.5\")", "element 6 (\"\")"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remote["AdsSequence"] = c.sequence;
    // Made before Build, because the warnings are logged while the objects are being built.
    TraceLog trace;
    Build();
    EXPECT_EQ(GroupsOf(*loader), c.groups);
    EXPECT_EQ(loader->intSequence.size(), c.elements);
    for (auto& w : c.warnings) EXPECT_TRUE(trace.LogContains("AdsSequence: " + w)) << w;
    if (c.elements == 40) {
      EXPECT_EQ(std::vector<int>(loader->intSequence.end() - 4, loader->intSequence.end()),
                (std::vector<int>{1, 1, 1, 1}));
    }
    // Ends this case's engine before the next Build makes another, so loader and panel must not be
    // used between the two.
    engine.reset();
  }
}

// Bounds both the memory and the log output that one remote string can cause. Of the 64 elements
// read all are empty; the summary counts 56 of them, which leaves 8 warned about one by one. The
// limit of 300 bytes on a line fails if the 100000 character string is ever echoed whole.
TEST_F(AdsTest, AHugeSequenceIsReadUpToItsCapWithAFewWarningsAndShortLines) {
  remote["AdsSequence"] = std::string(100000, ',');  // 100001 empty elements
  TraceLog trace;
  Build();
  EXPECT_EQ(loader->intSequence.size(), AdsLoader::kMaxSequenceElements);
  EXPECT_EQ(loader->splitstr.size(), AdsLoader::kMaxSequenceElements);
  const int X = AdsLoader::kNoNetwork;
  for (const AdGroup& g : GroupsOf(*loader)) EXPECT_EQ(g, (AdGroup{X, X, X, X}));
  size_t about = 0;
  for (auto& e : trace.Of("log")) {
    const std::string text = e["text"].get<std::string>();
    EXPECT_LE(text.size(), 300u) << "a log line of " << text.size() << " bytes";
    // Adds one for each line that mentions the sequence. The limit allows two lines beyond the
    // single warnings, so a new log line about the sequence would need a higher number here.
    about += text.find("AdsSequence") != std::string::npos;
  }
  EXPECT_LE(about, AdsLoader::kMaxSequenceWarnings + 2) << "element warnings, the cap line and the summary";
  EXPECT_TRUE(trace.LogContains("AdsSequence: 100001 elements; only the first 64 are read"));
  EXPECT_TRUE(trace.LogContains("AdsSequence: 56 more elements are not whole numbers"));
}

// Eight elements fill only the first two groups, so the one for GameOver_HomeAds stays 0, 0, 0, 0
// and all three tries of the request go to AdMob. The load begun at start-up is still running, so
// the first miss cancels that one and each later miss cancels the load begun by the miss before
// it: three started, three cancelled. The counter moves on although nothing was shown.
TEST_F(AdsTest, AGroupLeftAtZeroAsksAdMobThreeTimesAndEachMissStartsALoad) {
  // This replaces the whole remote table, so the networks not named here have no flag and read as
  // off.
  remote = {{"AdsSequence", "1,2,0,3,2,1,0,1"}, {"admobStatus", true}};
  settings["admobLoadSeconds"] = 30;  // the interstitial never finishes loading in this test
  Build();
  TraceLog trace;
  int loadsBefore = TestAds::Stats("AdMob").loadsStarted;
  int cancelledBefore = TestAds::Stats("AdMob").loadsCancelled;
  loader->GameOver_HomeAds();
  EXPECT_EQ(PanelLines("Admob interstitial not available yet."), 3);
  EXPECT_EQ(TestAds::Stats("AdMob").loadsStarted - loadsBefore, 3) << "three misses start three loads";
  EXPECT_EQ(TestAds::Stats("AdMob").loadsCancelled - cancelledBefore, 3) << "each discards the one still loading";
  EXPECT_EQ(trace.LogLines("No Ad"), 1);
  EXPECT_EQ(trace.Outcomes(), (std::vector<std::string>{"none "}));
  EXPECT_EQ(loader->GameOver_HomeAds_Counter, 1);
}

struct CounterCase {
  int counter;
  std::vector<std::string> outcomes;
};

// One request makes three tries from the slot the counter points at, wrapping after slot 3. With
// only AppLovin on, the request at counter 1 goes through ids 2, 0 and 3 and ends without an ad,
// although slot 0 would have had one.
TEST_F(AdsTest, OnlyAppLovinOnThePauseGroupAtEachCounter) {
  remote = {{"applovinStatus", true}};
  Build();
  ASSERT_EQ(loader->PauseMenuSequence, (AdGroup{1, 2, 0, 3}));
  const CounterCase cases[] = {
      {0, {"shown AppLovin"}},  // slot 0 = id 1
      {1, {"none "}},           // ids 2, 0, 3
      {2, {"shown AppLovin"}},  // ids 0, 3, 1: third try
      {3, {"shown AppLovin"}},  // ids 3, 1, 2: second try
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counter);
    // The counter is checked and not set: each request moves it on by one, so the cases depend on
    // running in the order 0 to 3.
    ASSERT_EQ(loader->PauseMenuAds_Counter, c.counter);
    TraceLog trace;
    loader->PauseMenuAds();
    EXPECT_EQ(trace.Outcomes(), c.outcomes);
    EXPECT_EQ(trace.LogLines("No Ad"), c.outcomes[0] == "none " ? 1 : 0);
    EXPECT_EQ(PanelLines("PauseMenuAds counter: " + std::to_string(c.counter)), 1);
    EXPECT_EQ(TestAds::Stats("AdMob").shown + TestAds::Stats("EngineAds").shown, 0) << "disabled: never asked";
    Settle();
  }
}

// One request with its start and its outcome. The placement and the counter are given separately
// because the names do not always match: ShowRwardedVideoAd goes by FreeCash_Counter.
struct RunCase {
  const char* name;
  void (AdsLoader::*placement)();
  int AdsLoader::*counter;
  int at;
  std::string shown;
};

// The cases at counter 3 tell the two search orders apart. An interstitial goes on to slot 0,
// while a video goes from slot 3 to slot 2. For the restart group 2, 0, 1, 3 that means id 3 and
// then id 1, AppLovin; the interstitial order would have reached id 2, EngineAds, instead.
TEST_F(AdsTest, RunsTryTheirSlotsInCounterOrderAndStopAtTheFirstShow) {
  Build();
  const RunCase cases[] = {
      {"main menu 0", &AdsLoader::MainMenu_Ads, &AdsLoader::MainMenu_Ads_Counter, 0, "shown AdMob"},
      {"main menu 1", &AdsLoader::MainMenu_Ads, &AdsLoader::MainMenu_Ads_Counter, 1, "shown AppLovin"},
      {"main menu 2", &AdsLoader::MainMenu_Ads, &AdsLoader::MainMenu_Ads_Counter, 2, "shown EngineAds"},
      {"interstitial at 3: slots 3, 0, 1", &AdsLoader::MainMenu_Ads, &AdsLoader::MainMenu_Ads_Counter, 3,
       "shown AdMob"},
      {"video at 3: slots 3, 2, 1 (slot 2 before slot 1)", &AdsLoader::ShowRwardedVideoAd, &AdsLoader::FreeCash_Counter,
       3, "shown EngineAds"},
      {"restart placements ask for videos: at 3 slots 3, 2, 1 of 2, 0, 1, 3", &AdsLoader::GameOver_RestartAds,
       &AdsLoader::GameOver_RestartAds_Counter, 3, "shown AppLovin"},
  };
  // Through a local: g++ 12's undefined-behaviour checks miscompile `member->*pmf` inside a fixture method.
  AdsLoader& a = *loader;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Setting the counter by hand makes the cases independent of each other, unlike in the pause
    // group test.
    a.*c.counter = c.at;
    TraceLog trace;
    (a.*c.placement)();
    // A request that ends in a show leaves exactly two events, the request with the counter it
    // started from and then the outcome. The indexes below rely on that order.
    ASSERT_EQ(trace.Of("ad").size(), 2u);
    EXPECT_EQ(trace.Of("ad")[0]["counter"], c.at);
    EXPECT_EQ(trace.Outcomes(), std::vector<std::string>{c.shown});
    EXPECT_EQ(trace.Of("ad")[1]["format"], c.placement == &AdsLoader::MainMenu_Ads ? "interstitial" : "video");
    Settle();
  }
}

// The counter runs 0, 1, 2, 3 and wraps, so five requests leave it at 1 and the panel holds the
// line for 0 twice. The pause request in between the checks starts at its own 0, and the
// placements not called stay at 0.
TEST_F(AdsTest, TheFifthRequestIsBackAtZeroAndPlacementsKeepTheirOwnCounters) {
  Build();
  TraceLog trace;
  for (int i = 0; i < 5; ++i) {
    loader->MainMenu_Ads();
    // Without this the ad just shown would still be up when the next request is made.
    Settle();
  }
  loader->PauseMenuAds();
  AdsLoader& a = *loader;  // see RunsTryTheirSlots...
  std::vector<std::pair<std::string, int>> requests;
  for (auto& e : trace.Of("ad"))
    if (e["op"] == "request") requests.emplace_back(e["placement"], e["counter"]);
  EXPECT_EQ(requests, (std::vector<std::pair<std::string, int>>{{"MainMenu_Ads", 0},
                                                                {"MainMenu_Ads", 1},
                                                                {"MainMenu_Ads", 2},
                                                                {"MainMenu_Ads", 3},
                                                                {"MainMenu_Ads", 0},
                                                                {"PauseMenuAds", 0}}));
  EXPECT_EQ(loader->MainMenu_Ads_Counter, 1);
  EXPECT_EQ(loader->PauseMenuAds_Counter, 1);
  for (int AdsLoader::*other :
       {&AdsLoader::Pause_RestartAds_Counter, &AdsLoader::Pause_HomeAds_Counter, &AdsLoader::GameOver_HomeAds_Counter,
        &AdsLoader::GameOver_NextAds_Counter, &AdsLoader::GameOver_RestartAds_Counter,
        &AdsLoader::GameoverStartScreen_Counter, &AdsLoader::FreeCash_Counter})
    EXPECT_EQ(a.*other, 0);
  EXPECT_EQ(PanelLines("MainMenu_Ads counter: 0"), 2);
}

// The group passed in is a valid one, so only the name can stop the request. The names are matched
// exactly: other capitals or an added space make a name unknown, and then no counter moves and no
// request is traced.
TEST_F(AdsTest, AnUnknownOrEmptyPlacementNameChangesNothing) {
  Build();
  TraceLog trace;
  for (const char* name : {"", "Bogus", "mainmenu_ads", "Free Cash"})
    loader->RequestAdSequence(loader->MainMenuSequence, name);
  EXPECT_TRUE(trace.Of("ad").empty());
  EXPECT_EQ(loader->MainMenu_Ads_Counter + loader->FreeCash_Counter, 0);
  EXPECT_EQ(TestAds::Showing(), nullptr);
}

// The three flags are asserted to be on first, so it is the platform and not a disabled network
// that keeps the ads away. Counters must not move either, or a desktop session would change where
// a later request starts.
TEST_F(AdsTest, ADesktopShowsNothingAndKeepsTheCounters) {
  settings["platform"] = "desktop";
  Build();
  ASSERT_TRUE(loader->AdmobStatus && loader->AppLovinStatus && loader->EngineAdsStatus);
  TraceLog trace;
  void (AdsLoader::*ops[])() = {&AdsLoader::MainMenu_Ads,
                                &AdsLoader::PauseMenuAds,
                                &AdsLoader::Pause_RestartAds,
                                &AdsLoader::Pause_HomeAds,
                                &AdsLoader::GameOver_HomeAds,
                                &AdsLoader::GameOver_NextAds,
                                &AdsLoader::GameOver_RestartAds,
                                &AdsLoader::GameOver_StartScreenAds,
                                &AdsLoader::ShowRwardedVideoAd,
                                &AdsLoader::FreeCash,
                                &AdsLoader::ShowBanner_Top,
                                &AdsLoader::ShowBanner_Center,
                                &AdsLoader::HideBanner,
                                &AdsLoader::ShowEngineAds_VideoAd,
                                &AdsLoader::ShowEngineAds_RewardedVideo,
                                &AdsLoader::ShowAdmob_Onnly,
                                &AdsLoader::ShowAdmob_Rewarded,
                                &AdsLoader::ShowApplovinBannerAd,
                                &AdsLoader::ShowApplovinInterstitialAd,
                                &AdsLoader::ShowApplovinRewarded};
  AdsLoader& a = *loader;  // see RunsTryTheirSlots...
  for (auto op : ops) (a.*op)();
  // Gives a show or an event that was put off to a later frame time to appear before the trace is
  // checked.
  engine->RunFor(0.2);
  EXPECT_TRUE(trace.Of("ad").empty());
  EXPECT_EQ(TestAds::Showing(), nullptr);
  for (const char* n : {"AdMob", "AppLovin", "EngineAds"}) EXPECT_EQ(TestAds::Stats(n).shown, 0) << n;
  EXPECT_EQ(loader->MainMenu_Ads_Counter + loader->PauseMenuAds_Counter + loader->FreeCash_Counter +
                loader->GameOver_HomeAds_Counter,
            0);
  EXPECT_EQ(Prefs::GetInt("FreeCashReward", 0), 1) << "FreeCash still arms the reward";
}

// Build would run past the moment of interest, so the objects are made by hand here. The settings
// and the remote file must be in place before the engine and the components start. The two runs
// enclose the delayed read between 0.5 and 0.55 s; a change to that delay has to be followed here
// and in Build.
TEST_F(AdsTest, EveryFlagIsOffUntilTheDelayedReadAndARequestThenStillAdvances) {
  Settings::Current().LoadFromJson(settings);
  std::ofstream(dir / "remote-settings.json") << remote.dump();
  engine = std::make_unique<Engine>();
  GameObject* ads = GameObject::Create("AdsManager");
  loader = ads->AddComponent<AdsLoader>();
  ads->AddComponent<AdMobAds>();
  ads->AddComponent<ApplovinController>();
  ads->AddComponent<EngineAds>();
  TraceLog trace;
  engine->RunFor(0.5);
  EXPECT_FALSE(loader->AdmobStatus || loader->AppLovinStatus || loader->EngineAdsStatus);
  // Asked while all networks are off, the request takes its normal course: it logs "No Ad", traces
  // an outcome of none and uses up a counter value.
  loader->MainMenu_Ads();
  EXPECT_EQ(trace.LogLines("No Ad"), 1);
  EXPECT_EQ(trace.Outcomes(), (std::vector<std::string>{"none "}));
  EXPECT_EQ(loader->MainMenu_Ads_Counter, 1);
  engine->RunFor(0.05);
  EXPECT_TRUE(loader->AdmobStatus && loader->AppLovinStatus && loader->EngineAdsStatus);
  EXPECT_EQ(trace.LogLines("admobStatus: true"), 1);
}

// Each call both shows the banner and moves it, so the loop needs no hide between positions. The
// trace begins only after the loop, which leaves HideBanner as its single ad event.
TEST_F(AdsTest, BannersMoveBetweenTheSevenPositionsOnlyWithAdMobOn) {
  Build();
  auto* admob = AdMobAds::instance();
  ASSERT_NE(admob, nullptr);
  EXPECT_FALSE(admob->bannerView->visible()) << "loaded hidden at start-up";
  struct Case {
    void (AdsLoader::*op)();
    BannerPosition at;
  };
  const Case cases[] = {{&AdsLoader::ShowBanner_Top, BannerPosition::Top},
                        {&AdsLoader::ShowBanner_TopLeft, BannerPosition::TopLeft},
                        {&AdsLoader::ShowBanner_TopRight, BannerPosition::TopRight},
                        {&AdsLoader::ShowBanner_Bottom, BannerPosition::Bottom},
                        {&AdsLoader::ShowBanner_BottomLeft, BannerPosition::BottomLeft},
                        {&AdsLoader::ShowBanner_BottomRight, BannerPosition::BottomRight},
                        {&AdsLoader::ShowBanner_Center, BannerPosition::Center}};
  AdsLoader& a = *loader;  // see RunsTryTheirSlots...
  for (auto& c : cases) {
    (a.*c.op)();
    EXPECT_TRUE(admob->bannerView->visible());
    EXPECT_EQ(admob->bannerView->position(), c.at);
  }
  TraceLog trace;
  loader->HideBanner();
  EXPECT_FALSE(admob->bannerView->visible());
  ASSERT_EQ(trace.Of("ad").size(), 1u);
  EXPECT_EQ(trace.Of("ad")[0]["placement"], "HideBanner");
  // The flag is switched off directly on the loader. The banner is already hidden at this point,
  // so a ShowBanner_Top that ignored the flag would make it visible and fail the check.
  loader->AdmobStatus = false;
  loader->ShowBanner_Top();
  EXPECT_FALSE(admob->bannerView->visible()) << "AdMob off: banners do nothing";
}

// The reward cycle: the screen stores "R", FreeCash arms the flag, a finished video pays once.
struct RewardCase {
  // The input is kind, stored as "R", and flag, stored as "FreeCashReward"; the rest is the
  // expected result. A kind that pays nothing keeps the flag at 1 yet still sets
  // IsVideoRewardEarned, while a flag of 0 leaves everything as it was.
  const char* name;
  const char* kind;
  int flag;
  int paid;
  int flagAfter;
  bool refreshed;
};

// Runs five reward states through three networks, so all of them must lead to the same payment
// code. Amounts are taken as differences because the currency carries over from case to case.
TEST_F(AdsTest, AFinishedVideoPaysTheStoredRewardKindOnlyWhileArmed) {
  Build();
  const RewardCase cases[] = {
      {"Single", "Single", 1, 100, 0, true},
      {"Single1000", "Single1000", 1, 1000, 0, true},
      {"No: nothing paid, flag kept, labels refreshed", "No", 1, 0, 1, true},
      {"another kind", "Double", 1, 0, 1, true},
      {"flag 0", "Single", 0, 0, 0, false},
  };
  // Each network's way of saying "watched to the end".
  struct Network {
    // For AdMob finish plays a real test video to its end; for the other two it calls the
    // adapter's event handler directly, with no ad on the screen.
    const char* name;
    std::function<void()> finish;
  };
  // AdMob needs the short run so that a video is loaded, and a frame after the finish for the
  // reward to arrive. An ASSERT inside a lambda leaves only the lambda, so after a failed show the
  // checks in the loop still run and report as well.
  const Network networks[] = {
      {"AdMob",
       [&] {
         engine->RunFor(0.2);
         ASSERT_TRUE(AdMobAds::instance()->ShowRewardBasedVideo());
         TestAds::FinishShowing();
         engine->Frame();
       }},
      {"AppLovin", [] { ApplovinController::instance()->onAppLovinEventReceived("REWARDAPPROVEDINFO|10|coins"); }},
      {"EngineAds",
       [] { EngineAds::instance()->OnEngineAdsDidFinish("rewardedVideo", engineads::ShowResult::Finished); }},
  };
  for (const auto& n : networks) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(n.name) + ": " + c.name);
      Prefs::SetString("R", c.kind);
      Prefs::SetInt("FreeCashReward", c.flag);
      gm->IsVideoRewardEarned = false;
      int cash = gm->Currency;
      n.finish();
      EXPECT_EQ(gm->Currency - cash, c.paid);
      EXPECT_EQ(Prefs::GetInt("FreeCashReward", -1), c.flagAfter);
      EXPECT_EQ(gm->IsVideoRewardEarned, c.refreshed);
      // Only paying cases are repeated: the payment cleared the flag, and the second finish has to
      // find it cleared.
      if (c.paid) {
        cash = gm->Currency;
        n.finish();
        EXPECT_EQ(gm->Currency, cash) << "a second finished video pays nothing";
      }
      Settle();
    }
  }
}

// Goes the whole way from the button's call to the stored cash, with time passing as in play. An
// early close must leave the reward armed, so that the player can try again; watching to the end
// pays and disarms it.
TEST_F(AdsTest, TheFreeCashVideoPaysWhenWatchedThroughAndNothingWhenClosedEarly) {
  remote = {{"admobStatus", true}};  // free cash group 0, 1, 2, 3 at counter 0: AdMob first
  Build();
  Prefs::SetString("R", "Single");
  loader->FreeCash();
  EXPECT_EQ(Prefs::GetString("IsFreeCash", ""), "Yes");
  ASSERT_NE(TestAds::Showing(), nullptr);
  engine->RunFor(10);
  EXPECT_TRUE(TestAds::CloseShowing()) << "closed at 10 s of 15";
  engine->Frame();
  EXPECT_EQ(gm->Currency, 0);
  EXPECT_EQ(Prefs::GetInt("FreeCashReward", 0), 1) << "still armed";
  // Time for the next video to load. The counter went to 1 with the first request, so it is set
  // back to make slot 0, AdMob, the first try again.
  engine->RunFor(0.3);
  loader->FreeCash_Counter = 0;
  loader->FreeCash();
  engine->RunFor(15.1);  // the countdown runs out: watched to the end
  EXPECT_EQ(TestAds::Showing(), nullptr);
  EXPECT_EQ(gm->Currency, 100);
  EXPECT_EQ(Prefs::GetInt("FreeCashReward", -1), 0);
  // The cash is checked in the store as well as in memory, since the payment has to write both.
  EXPECT_EQ(Prefs::GetInt("FreeCash", 0), 100);
}

// A payment needs both the rewarded placement and the Finished result; each of the first three
// cases breaks one of the two. The flag is armed again for every case, so a payment that fails to
// come cannot be blamed on a flag used up earlier.
TEST_F(AdsTest, TheVendorNetworkPaysOnlyForItsRewardedPlacementFinished) {
  Build();
  struct Case {
    const char* placement;
    engineads::ShowResult result;
    int paid;
  };
  const Case cases[] = {{"video", engineads::ShowResult::Finished, 0},
                        {"rewardedVideo", engineads::ShowResult::Skipped, 0},
                        {"rewardedVideo", engineads::ShowResult::Failed, 0},
                        {"rewardedVideo", engineads::ShowResult::Finished, 100}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.placement);
    Prefs::SetString("R", "Single");
    Prefs::SetInt("FreeCashReward", 1);
    int cash = gm->Currency;
    EngineAds::instance()->OnEngineAdsDidFinish(c.placement, c.result);
    EXPECT_EQ(gm->Currency - cash, c.paid);
  }
  // Through the network itself: a rewarded video closed early is reported skipped and pays nothing.
  Prefs::SetInt("FreeCashReward", 1);
  // The flag was armed just above because the last case of the table had used it up. The skipped
  // video leaves it armed, so the second video below pays its 100 without arming it again.
  int cash = gm->Currency;
  ASSERT_TRUE(EngineAds::instance()->ShowRewarded());
  TestAds::CloseShowing();
  engine->Frame();
  EXPECT_EQ(gm->Currency, cash);
  engine->RunFor(0.3);
  ASSERT_TRUE(EngineAds::instance()->ShowRewarded());
  TestAds::FinishShowing();
  engine->Frame();
  EXPECT_EQ(gm->Currency, cash + 100);
}

// The event text is split at the bars. The second field must be a number as a whole, so 2.5 passes
// while 10x and an empty field do not. The third field must be there, and further fields are
// ignored. Every event reaches the panel, paid or not.
TEST_F(AdsTest, AppLovinRewardStringsNeedANumberAndAThirdField) {
  settings["applovinFillRate"] = 0;  // the rewarded interstitial stays empty, so a new load shows in the counts
  Build();
  struct Case {
    const char* ev;
    bool pays;
  };
  const Case cases[] = {{"REWARDAPPROVEDINFO", false},           {"REWARDAPPROVEDINFO|10", false},
                        {"REWARDAPPROVEDINFO|ten|coins", false}, {"REWARDAPPROVEDINFO||coins", false},
                        {"REWARDAPPROVEDINFO|10x|coins", false}, {"INTER_LOADED|10|coins", false},
                        {"REWARDAPPROVEDINFO|10|coins", true},   {"REWARDAPPROVEDINFO|2.5|coins|extra", true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.ev);
    Prefs::SetString("R", "Single");
    Prefs::SetInt("FreeCashReward", 1);
    int cash = gm->Currency;
    int loads = TestAds::Stats("AppLovin").loadsStarted;
    ApplovinController::instance()->onAppLovinEventReceived(c.ev);
    EXPECT_EQ(gm->Currency - cash, c.pays ? 100 : 0);
    EXPECT_EQ(TestAds::Stats("AppLovin").loadsStarted - loads, c.pays ? 1 : 0) << "only a paid reward loads the next";
    EXPECT_EQ(PanelLines(std::string("AppLoving Ads Event - ") + c.ev), 1);
    engine->RunFor(0.2);  // the load fails (no fill) and the unit is empty again
  }
  // The flag is armed and the text is the one that paid above, so the lost connection is the only
  // thing left to stop the payment.
  Device::SetNetworkReachable(false);
  Prefs::SetInt("FreeCashReward", 1);
  int cash = gm->Currency;
  ApplovinController::instance()->onAppLovinEventReceived("REWARDAPPROVEDINFO|10|coins");
  EXPECT_EQ(gm->Currency, cash) << "no network connection: ignored";
}

// A screen that cannot put a full-screen test ad up: the network's show throws through it.
struct BrokenAdScreen : TestAdPresenter {
  // Only the full-screen show throws. The other calls do nothing, so closing the failed ad in the
  // test cannot throw a second time. The message matters, since the test expects it at the end of
  // the logged error line.
  void ShowFullScreen(const TestAdView&) override { throw std::runtime_error("no surface for the ad"); }
  void UpdateFullScreen(const TestAdView&) override {}
  void HideFullScreen() override {}
  void ShowBanner(std::string_view, BannerPosition) override {}
  void HideBanner(std::string_view) override {}
};

// The rewarded entries keep the ads layer's promise when a network throws while showing: nothing reaches the
// game, each failure is one error line naming its entry, the doubling is not armed by a request that failed,
// and the next request traces no stale placement.
TEST_F(AdsTest, RewardedEntriesReportAThrowingNetworkAndNeverThrow) {
  remote = {{"admobStatus", true}};
  Build();
  auto screen = std::make_shared<BrokenAdScreen>();
  // Set after Build, so the start-up loads have run before the presenter that throws is in place.
  TestAds::SetPresenter(screen);
  AdMobAds* admob = AdMobAds::instance();
  ASSERT_NE(admob, nullptr);
  // Plain functions rather than member pointers: GCC 12's vptr check miscompiles a member-pointer call here.
  struct Case {
    const char* entry;
    void (*call)(AdsLoader&);
  };
  const Case cases[] = {{"FreeCash", [](AdsLoader& l) { l.FreeCash(); }},
                        {"ShowRwardedVideoAd", [](AdsLoader& l) { l.ShowRwardedVideoAd(); }},
                        {"DoubleDailyReward", [](AdsLoader& l) { l.DoubleDailyReward(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // The video must be loaded, or the call would end as an ordinary miss and not reach the
    // presenter at all.
    ASSERT_TRUE(admob->rewardBasedVideo->IsLoaded());
    TraceLog trace;
    // All three conditions belong together: the exception stays inside the loader, it leaves one
    // error line that names the entry, and the trace shows neither a show nor a none.
    EXPECT_NO_THROW(c.call(*loader));
    EXPECT_EQ(trace.LogLines(std::string("AdsLoader.") + c.entry + " failed: no surface for the ad"), 1);
    EXPECT_EQ(trace.Outcomes(), std::vector<std::string>{}) << "nothing shown, and no 'none' either";
    // The ad that never came up is closed and the unit loads again for the next case.
    TestAds::CloseShowing();
    admob->rewardBasedVideo->LoadAd(admob->request_reward);
    engine->RunFor(0.3);
  }
  EXPECT_EQ(Prefs::GetInt(PrefKeys::DoubleDailyReward, 0), 0);
  // With the throwing presenter gone the same call succeeds. The last failed entry was
  // DoubleDailyReward, so a placement name left over from it would appear in the trace in place of
  // "Rewarded".
  TestAds::SetPresenter({});
  TraceLog trace;
  loader->ShowRwardedVideoAd();
  auto shown = trace.Of("ad");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1]["op"], "shown");
  EXPECT_EQ(shown[1]["placement"], "Rewarded");
  TestAds::CloseShowing();
}

// The copies go at two different moments. AdIds and AdsLoader destroy theirs while the component
// is being added, so it can be asked straight away. The adapter's copy lasts until its start in
// the next frame, so it is held in a Ref, which turns false once the object is gone and can still
// be tested then.
TEST_F(AdsTest, SecondCopiesOfTheAdObjectsDestroyThemselves) {
  Build();
  GameObject* copy = GameObject::Create("AdsManagerCopy");
  copy->AddComponent<AdIds>();
  EXPECT_TRUE(copy->destroyed()) << "at once, when created";
  EXPECT_EQ(AdIds::_instance(), ids);
  GameObject* loaderCopy = GameObject::Create("LoaderCopy");
  loaderCopy->AddComponent<AdsLoader>();
  EXPECT_TRUE(loaderCopy->destroyed());
  EXPECT_EQ(AdsLoader::instance(), loader);
  Ref<GameObject> admobCopy(GameObject::Create("AdMobCopy"));
  admobCopy->AddComponent<AdMobAds>();
  EXPECT_TRUE(admobCopy) << "the adapters check at their start";
  engine->Frame();
  EXPECT_FALSE(admobCopy);
  EXPECT_NE(AdMobAds::instance(), nullptr);
}

// Unlike the ad objects, a second RemoteValues is left alive and simply does not become the
// instance. The facade reads the remote values again after its own start, which updates the
// loader's flags and its stored string but does not parse that string into the groups.
TEST_F(AdsTest, RemoteValuesForwardsToTheSequencerAndRefreshesItsFlags) {
  Build();
  auto* rv = GameObject::Create("RemoteValues")->AddComponent<RemoteValues>();
  EXPECT_EQ(RemoteValues::Instance(), rv);
  auto* second = GameObject::Create("RemoteValues2")->AddComponent<RemoteValues>();
  EXPECT_EQ(RemoteValues::Instance(), rv) << "the first live one stays";
  EXPECT_FALSE(second->gameObject()->destroyed());
  // The remote values change: at 0.25 s after the facade's start the flags follow, the groups do not.
  std::ofstream(dir / "remote-settings.json") << R"({"AdsSequence": "2,2,2,2", "admobStatus": false})";
  // This frame lets the new component start. The runs of 0.2 and 0.1 s then check just before and
  // just after the delayed read.
  engine->Frame();
  engine->RunFor(0.2);
  EXPECT_TRUE(loader->AdmobStatus);
  engine->RunFor(0.1);
  EXPECT_FALSE(loader->AdmobStatus);
  EXPECT_FALSE(loader->AppLovinStatus) << "absent: false";
  EXPECT_EQ(loader->RemoteSettingSequence, "2,2,2,2");
  EXPECT_EQ(loader->MainMenuSequence, (AdGroup{0, 1, 2, 3})) << "stored only";
  TraceLog trace;
  rv->gameOverHomeAds();
  rv->HideBanner();
  auto ads = trace.Of("ad");
  // AdMob and AppLovin are off by now, so no show is expected from them; the request event and the
  // counter are the proof that the call reached the loader.
  ASSERT_GE(ads.size(), 1u);
  EXPECT_EQ(ads[0]["op"], "request");
  EXPECT_EQ(ads[0]["placement"], "GameOver_HomeAds");
  EXPECT_EQ(loader->GameOver_HomeAds_Counter, 1);
}

}  // namespace
}  // namespace k9
