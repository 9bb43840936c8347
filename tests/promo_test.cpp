// Cross-promotion against a loopback server: the descriptor and media cache in the data folder, the version
// rule, bad downloads leaving the cache as it was, and what the home and loading areas show.
// Each "run" is a fresh engine with a fresh CrossPromotion, as one start of the game; the data folder persists
// between runs of a test as it does between starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/device/device.h"
#include "platform/net/http.h"
#include "platform/net/storage.h"
#include "platform/trace/trace.h"
#include "promo/cross_promotion.h"
#include "support/bad_media.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

namespace fs = std::filesystem;

// Set as `applicationId` by SetSettings, so a descriptor item carrying this id counts as the
// running game and must not be shown.
const std::string kSelfId = "com.airportk9.sniffer";
const std::string kStore = "https://store.test/details?id=";

// Reads the bytes unchanged in binary mode. A file that cannot be opened gives an empty string and
// no error, so the caller has to check for emptiness where that matters, as SetUp does with the
// video.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Asset(const std::string& name) { return ReadFile(fs::path(K9_PROMO_ASSET_DIR) / name); }

// The files of the data folder and their contents.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  // Two snapshots compare by value, so one EXPECT_EQ catches an added, a removed or an altered
  // file.
  std::map<std::string, std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = ReadFile(e.path());
  return out;
}

// One game of a served descriptor. For the three media fields only "-" has a meaning, namely that
// the game has no such file; other text just asks for an address, which Descriptor builds from the
// item's position in the list.
struct Item {
  std::string title, id, video = "v", icon = "i", promo = "p";
};

// What a run leaves behind.
struct RunResult {
  std::vector<std::string> logs;
  std::vector<std::string> urls;  // addresses opened
  CrossPromotion::AreaView home, loading;
  // Run overwrites these flags after the clicks. An area starts as active so that a hidden one has
  // to be reported by the run itself.
  bool homeAreaActive = true, loadingAreaActive = true, loadingAccountTextActive = true;
  bool videoAvailable = false, iconAvailable = false, promoAvailable = false;
  bool homePlayerPrepared = false;
  int homeItemsSeen = 0;
  std::set<int> loadingItems;  // the items the loading area showed over repeated fillings
  int loadingGaps = 0;         // fillings that showed a game with its picture or icon missing or empty
  // Matches a part of a line, so a test can give the stable words and leave out paths, addresses
  // or the wording of a network error.
  bool HasLog(const std::string& text) const {
    return std::any_of(logs.begin(), logs.end(), [&](auto& l) { return l.find(text) != std::string::npos; });
  }
};

class PromoTest : public ::testing::Test {
 protected:
  // Handlers are registered before the server starts, and the settings come after it because they
  // need the server's own address. Settings, storage root and network state are process-wide, so
  // the values set here would reach later tests if TearDown did not put them back.
  void SetUp() override {
    Storage::SetRoot(data.path());
    auto& s = server.server();
    s.Get("/descriptor.json", [this](const httplib::Request&, httplib::Response& res) {
      // Handlers run on the server's threads while the test thread changes what is served, hence
      // the lock. It stays held during the slow reply, so a test that wants to change the
      // descriptor next waits until that reply is over.
      std::lock_guard lock(mutex);
      ++hits["/descriptor.json"];
      // Three times the 0.5 seconds that Run allows a download, so the client gives up first.
      if (descriptorMode == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      if (descriptorMode == "truncated") {
        std::string body = descriptor;
        // Announces twice the length of the text, sends half of it and then returns false, which
        // ends the reply early. A text of 200 bytes is announced as 400 and 100 arrive, so the
        // client can tell that the body is incomplete.
        res.set_content_provider(body.size() * 2, "application/json",
                                 [body](size_t off, size_t, httplib::DataSink& sink) {
                                   if (off == 0) sink.write(body.data(), body.size() / 2);
                                   return false;
                                 });
        return;
      }
      res.status = descriptorStatus;
      res.set_content(descriptor, "application/json");
    });
    // The first group is the kind of media and the second the item's index, so `/media/icon_1.png`
    // gives "icon" and 1. The index plays no part in the choice of bytes; it serves to tell the
    // requests apart in `hits` and `failingMedia`.
    s.Get(R"(/media/(\w+)_(\d+)\.(mp4|png))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      // Counted before the failure check, so a request answered with 404 is a hit too.
      ++hits[req.path];
      if (failingMedia.count(req.path)) {
        res.status = 404;
        return;
      }
      std::string kind = req.matches[1];
      res.set_content(kind == "video" ? video : kind == "icon" ? icon : promo, "application/octet-stream");
    });
    server.Start();
    video = Asset("account_video.mp4");
    icon = Asset("account_icon.png");
    promo = Asset("account_promo.png");
    // A fatal failure in SetUp makes the framework skip the test body, so a build without the
    // media gives this message and not a string of misleading failures.
    ASSERT_FALSE(video.empty()) << "the build draws the promotion media into " << K9_PROMO_ASSET_DIR;
    SetSettings(server.Url("/descriptor.json"));
    Device::SetNetworkReachable(true);
  }
  // Returns the process-wide parts to a neutral state, since the next test in the same process
  // would otherwise start with this test's settings and a data folder that is about to go.
  void TearDown() override {
    Device::SetNetworkReachable(true);
    Settings::Current().LoadFromJson(nlohmann::json::object());
    Storage::SetRoot({});
    Http::Uninstall();
  }

  // Installs a single account entry. Its name and page differ from the "Maker" and store pages of
  // the descriptor's games, which lets a test see whether an area shows the account or a game.
  void SetSettings(const std::string& descriptorUrl) {
    nlohmann::json accounts = nlohmann::json::array();
    accounts.push_back({{"descriptorUrl", descriptorUrl},
                        {"accountName", "K9 Studio"},
                        {"developerPageUrl", "https://store.test/dev?id=K9+Studio"}});
    Settings::Current().LoadFromJson(
        {{"crossPromoAccounts", accounts}, {"storeAppDetailsUrl", kStore}, {"applicationId", kSelfId}});
  }

  // The descriptor text the server gives, with media addresses on this server ("-" kept as "-").
  std::string Descriptor(int version, const std::vector<Item>& items) {
    nlohmann::json list = nlohmann::json::array();
    for (size_t i = 0; i < items.size(); ++i) {
      // The file name follows the position: the second item's icon becomes `/media/icon_1.png`.
      // Reordering the items therefore changes which game a path in `failingMedia` belongs to.
      auto media = [&](const std::string& v, const char* kind, const char* ext) {
        return v == "-" ? std::string("-")
                        : server.Url("/media/" + std::string(kind) + "_" + std::to_string(i) + "." + ext);
      };
      list.push_back({{"AppTitle", items[i].title},
                      {"VideoURL", media(items[i].video, "video", "mp4")},
                      {"IconURL", media(items[i].icon, "icon", "png")},
                      {"LoadingImageURL", media(items[i].promo, "promo", "png")},
                      {"Id", items[i].id},
                      {"AccountName", "Maker"}});
    }
    // The iOS entry is a string where a list would be expected, so code that read it as the list
    // of games would fail here.
    return nlohmann::json{{"Version", version}, {"AppsList-Android", list}, {"AppsList-iOS", "ignored"}}.dump();
  }
  // Replaces the text for the next request. `descriptor` also keeps the exact text for comparison
  // with the stored file, so a test has to compare before it serves something else.
  void Serve(int version, const std::vector<Item>& items) {
    std::lock_guard lock(mutex);
    descriptor = Descriptor(version, items);
  }
  int Hits(const std::string& path) {
    std::lock_guard lock(mutex);
    // A path that was not requested gets a zero entry and reads as 0.
    return hits[path];
  }

  // One start of the game: the scene with its areas and players, until every download has ended.
  RunResult Run(const std::function<void(CrossPromotion&)>& setUp = nullptr, int loadingFillings = 0) {
    RunResult out;
    Engine engine;
    // Registered before the objects exist, so lines logged while components are being added are
    // caught too. The callback writes into `out` by reference and must be removed before this
    // function returns.
    int listener = Trace::AddListener([&](const nlohmann::ordered_json& e) {
      if (e["ev"] == "log") out.logs.push_back(e["text"].get<std::string>());
      if (e["ev"] == "url") out.urls.push_back(e["value"].get<std::string>());
    });
    GameObject* homeArea = GameObject::Create("HomePromotion");
    GameObject* loadingArea = GameObject::Create("LoadingPromotion");
    GameObject* accountText = GameObject::Create("LoadingAccountText", &loadingArea->transform());
    auto* homePlayer = GameObject::Create("HomeVideoPlayer")->AddComponent<VideoPlayer>();
    auto* loadingPlayer = GameObject::Create("LoadingVideoPlayer")->AddComponent<VideoPlayer>();
    auto* promo = GameObject::Create("CrossPromotion")->AddComponent<CrossPromotion>();
    promo->HomeArea = homeArea;
    promo->LoadingArea = loadingArea;
    promo->LoadingAccountText = accountText->AddComponent<Text>();
    promo->HomeVideoPlayer = homePlayer;
    promo->LoadingVideoPlayer = loadingPlayer;
    // The bundled media and the short timeout come before `setUp`, so a test can take away or
    // change a single value and keep the rest. All of it happens before the first frame, in which
    // the component starts.
    promo->UseBundledAccountMedia();
    promo->downloadTimeoutSeconds = 0.5;
    if (setUp) setUp(*promo);
    // The instance is already set when the component has been added, before any frame has run.
    EXPECT_EQ(CrossPromotion::instance.get(), promo);
    engine.Frame();  // Start
    // An empty request queue is not enough: between the end of the descriptor request and the
    // first media request nothing is pending, although work remains. The routine counts cover that
    // gap.
    EXPECT_TRUE(test::PumpUntil(engine, [&] {
      return Http::pendingCount() == 0 && promo->RoutineCount("DownloadJsonDescriptor") == 0 &&
             promo->RoutineCount("DownloadVideos") == 0 && promo->RoutineCount("DownloadImages") == 0;
    })) << "the downloads did not end";
    engine.RunFrames(3);  // the prepared video starts playing
    // Taken before the loading area is filled and the buttons are clicked, so it shows what the
    // downloads alone left in the home area.
    out.home = promo->home;
    out.homePlayerPrepared = homePlayer->isPrepared();
    out.videoAvailable = promo->isVideoAvailable;
    out.iconAvailable = promo->isIconAvailable;
    out.promoAvailable = promo->isPromoAvailable;
    // At least one filling is needed, as the view and the click recorded below belong to the last
    // one.
    if (loadingFillings == 0) loadingFillings = 1;
    for (int i = 0; i < loadingFillings; ++i) {
      promo->ShowLoadingCrossPromotion();
      // A filling may pick a different game from the one before. Tests that pass 30 or 60 fillings
      // gather the set of games that can appear instead of relying on one pick.
      out.loadingItems.insert(promo->loading.item);
      const auto& v = promo->loading;
      // A negative item is not a game: -1 stands for the account. The missing picture check is
      // therefore limited to indexes from 0 up.
      if (v.item >= 0 && (!v.icon || v.icon->width == 0 || !v.picture || v.picture->width == 0)) ++out.loadingGaps;
    }
    out.loading = promo->loading;
    // Home is clicked before loading, so when both open an address `urls` holds the home one first
    // and the loading one last. Tests depend on that order.
    promo->ClickHome();
    promo->ClickLoading();
    engine.Frame();
    out.homeAreaActive = homeArea->activeSelf();
    out.loadingAreaActive = loadingArea->activeSelf();
    out.loadingAccountTextActive = accountText->activeSelf();
    // The callback refers to the local `out`, so it would write into a dead object if an event
    // came after the return.
    Trace::RemoveListener(listener);
    return out;
  }

  test::TempDir data;
  test::LoopbackServer server;
  // Held by the handlers for as long as they run, and taken by Serve and Hits. It must not be held
  // while Run is waiting for downloads, because the handlers could not answer.
  std::mutex mutex;
  std::string descriptor;
  // Used for the normal and the slow reply; the truncated reply returns before it is applied.
  int descriptorStatus = 200;
  // "slow" delays the reply and "truncated" cuts it off; otherwise the text is sent at once and
  // whole.
  std::string descriptorMode;
  // Request paths answered with 404, such as `/media/video_1.mp4`.
  std::set<std::string> failingMedia;
  std::map<std::string, int> hits;
  // The bytes served for each kind of media, the same for all items. A test can replace one of
  // them to serve a bad file.
  std::string video, icon, promo;
};

// The media fields keep their defaults, so both games have a video, an icon and a promotional
// image.
const std::vector<Item> kTwoGames = {{"Runway Rescue", "com.maker.runway"}, {"Cargo Chase", "com.maker.cargo"}};

TEST_F(PromoTest, AFirstRunStoresTheDescriptorAndEveryMediaFileUnderIndexedNamesAndFillsTheHomeArea) {
  Serve(1, kTwoGames);
  RunResult r = Run();

  auto files = Snapshot(data.path());
  EXPECT_EQ(files["GeneralCrossPromotion.json"], descriptor) << "the text as downloaded";
  for (int i : {0, 1}) {
    EXPECT_EQ(files["CPVideo_" + std::to_string(i) + ".mp4"], video);
    EXPECT_EQ(files["CPIcon_" + std::to_string(i) + ".png"], icon);
    EXPECT_EQ(files["CPPromo_" + std::to_string(i) + ".png"], promo);
  }
  // One descriptor plus three media files for each of two games makes seven.
  EXPECT_EQ(files.size(), 7u) << "nothing else is written";
  EXPECT_TRUE(r.HasLog("SelfCrossPromo: First time file load"));
  EXPECT_TRUE(r.HasLog("SelfCrossPromo: Descriptor downloaded " + data.path().string()));
  EXPECT_TRUE(r.videoAvailable && r.iconAvailable && r.promoAvailable);

  // Home: a video of one of the two games, playing, with its title and store page.
  ASSERT_TRUE(r.home.item == 0 || r.home.item == 1) << r.home.item;
  // Which of the two games is shown is not fixed, so what follows is derived from the reported
  // index. The range check before it guards this lookup.
  const Item& shown = kTwoGames[r.home.item];
  EXPECT_EQ(r.home.videoFile, (data.path() / ("CPVideo_" + std::to_string(r.home.item) + ".mp4")).string());
  EXPECT_TRUE(r.homePlayerPrepared);
  ASSERT_TRUE(r.home.picture);
  // The expected widths tell the sources apart: 320 for the video, 128 for the icon and 640 for
  // the promotional image.
  EXPECT_EQ(r.home.picture->width, 320) << "the player's target texture holds decoded frames";
  EXPECT_EQ(r.home.title, shown.title);
  EXPECT_EQ(r.home.clickUrl, kStore + shown.id);
  EXPECT_TRUE(r.homeAreaActive);

  // Loading: the video route (video and icon cached).
  ASSERT_TRUE(r.loading.item == 0 || r.loading.item == 1);
  EXPECT_EQ(r.loading.title, kTwoGames[r.loading.item].title);
  // This name comes from the descriptor; the account in the settings is called "K9 Studio".
  EXPECT_EQ(r.loading.account, "Maker");
  ASSERT_TRUE(r.loading.icon);
  EXPECT_EQ(r.loading.icon->width, 128);
  EXPECT_FALSE(r.loading.videoFile.empty());
  EXPECT_EQ(r.urls, (std::vector<std::string>{kStore + shown.id, kStore + kTwoGames[r.loading.item].id}))
      << "each button opens the page of the game it shows, once";
}

TEST_F(PromoTest, TheSameVersionChangesNothingAndAGreaterVersionReplacesTheOldMedia) {
  Serve(1, kTwoGames);
  Run();
  auto afterFirst = Snapshot(data.path());
  // Kept as the base for later counts, so the test sees new requests and not the total.
  int videoHits = Hits("/media/video_0.mp4");

  // Same Version, different content: the cached descriptor stays, nothing is fetched again.
  Serve(1, {{"Changed", "com.maker.changed"}});
  RunResult same = Run();
  EXPECT_TRUE(same.HasLog("SelfCrossPromo: Downloaded version is not new."));
  EXPECT_EQ(Snapshot(data.path()), afterFirst);
  EXPECT_EQ(Hits("/media/video_0.mp4"), videoHits);
  // The descriptor is requested at each start, since its Version can only be compared after the
  // download; the media requests are what an equal Version saves.
  EXPECT_EQ(Hits("/descriptor.json"), 2);

  // Greater Version with one item: item 1's files go, item 0's are fetched again although they exist.
  Serve(2, {{"Terminal Tails", "com.maker.tails", "v", "i", "-"}});
  RunResult greater = Run();
  auto files = Snapshot(data.path());
  EXPECT_EQ(files["GeneralCrossPromotion.json"], descriptor);
  // The shorter list leaves index 1 without a game. Its files must go, or they would stay in the
  // cache with no item to belong to.
  EXPECT_EQ(files.count("CPVideo_1.mp4") + files.count("CPIcon_1.png") + files.count("CPPromo_1.png"), 0u);
  EXPECT_EQ(files.count("CPPromo_0.png"), 0u) << "the new item has no promotional image";
  EXPECT_EQ(files.count("CPVideo_0.mp4") + files.count("CPIcon_0.png"), 2u);
  EXPECT_EQ(Hits("/media/video_0.mp4"), videoHits + 1) << "forced";
  // One request in the first run, none at the equal Version and one at the greater Version.
  EXPECT_EQ(Hits("/media/icon_0.png"), 2);
  EXPECT_EQ(greater.home.title, "Terminal Tails");
}

TEST_F(PromoTest, MissingMediaIsRetriedAtTheNextStartOnly) {
  Serve(1, kTwoGames);
  // The failure is placed on the last item, so the first video has already been stored when it
  // happens.
  failingMedia = {"/media/video_1.mp4"};
  RunResult first = Run();
  EXPECT_TRUE(first.HasLog("SelfCrossPromo - DownloadVideo: WWW error: HTTP 404"));
  EXPECT_TRUE(first.HasLog("SelfCrossPromo: Failded to load videos"));
  EXPECT_FALSE(first.videoAvailable) << "the last item's video failed";
  EXPECT_FALSE(fs::exists(data / "CPVideo_1.mp4"));

  failingMedia.clear();
  // The descriptor is unchanged and its Version is not new, so the absent file is the sole reason
  // for a request here.
  Run();
  EXPECT_TRUE(fs::exists(data / "CPVideo_1.mp4"));
  EXPECT_EQ(Hits("/media/video_0.mp4"), 1) << "a cached file is not fetched again";
  // The failed request of the first run and the successful one of the second.
  EXPECT_EQ(Hits("/media/video_1.mp4"), 2);
}

TEST_F(PromoTest, AnItemWhoseVideoIsADashGetsNoVideoFile) {
  Serve(1, {{"Quiet Gate", "com.maker.quiet", "-", "i", "p"}});
  RunResult r = Run();
  EXPECT_FALSE(fs::exists(data / "CPVideo_0.mp4"));
  EXPECT_EQ(Hits("/media/video_0.mp4"), 0);
  EXPECT_FALSE(r.videoAvailable);
  EXPECT_TRUE(r.iconAvailable);
  // Home falls to the icon; loading takes the image route.
  EXPECT_EQ(r.home.item, 0);
  EXPECT_TRUE(r.home.videoFile.empty());
  ASSERT_TRUE(r.home.picture);
  // The source path shows which cached file the picture was read from, and so which route was
  // taken.
  EXPECT_EQ(r.home.picture->source, (data / "CPIcon_0.png").string());
  ASSERT_TRUE(r.loading.picture);
  EXPECT_EQ(r.loading.picture->source, (data / "CPPromo_0.png").string());
  EXPECT_EQ(r.loading.item, 0);
}

TEST_F(PromoTest, TheGameNeverPromotesItselfAndFallsBackToTheAccountWhenNothingElseIsListed) {
  // This game's id stands both before and after the other one, so skipping just the first or the
  // last entry would not be enough.
  Serve(1, {{"Us", kSelfId}, {"Other", "com.maker.other"}, {"Us again", kSelfId}});
  RunResult r = Run(nullptr, 60);
  EXPECT_EQ(r.home.item, 1);
  EXPECT_EQ(r.loadingItems, std::set<int>{1});

  struct Case {
    const char* what;
    std::vector<Item> items;
  };
  const Case cases[] = {{"every item is this game", {{"Us", kSelfId}, {"Us", kSelfId}}}, {"no items", {}}};
  // The first run stored Version 1. The count goes on from 2 because a descriptor with an equal
  // Version would be ignored and the case would test the old list.
  int version = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Serve(version++, c.items);
    RunResult a = Run();
    EXPECT_EQ(a.loading.item, -1) << "the account is shown instead of drawing for ever";
    EXPECT_EQ(a.loading.title, "K9 Studio");
    EXPECT_EQ(a.loading.clickUrl, "https://store.test/dev?id=K9+Studio");
    if (!c.items.empty()) {  // the home area is refilled after each downloaded icon; with no items it never is
      EXPECT_EQ(a.home.item, -1);
      EXPECT_EQ(a.home.clickUrl, "https://store.test/dev?id=K9+Studio");
    }
  }
}

TEST_F(PromoTest, WithNoMediaTheAccountRouteShowsTheAccountsOwnVideoIconAndName) {
  // With three dashes neither the video route nor the image route has anything to show, which
  // leaves the account.
  Serve(1, {{"Bare", "com.maker.bare", "-", "-", "-"}});
  RunResult r = Run();
  EXPECT_FALSE(r.videoAvailable || r.iconAvailable || r.promoAvailable);
  EXPECT_EQ(r.loading.item, -1);
  // The account's clip is played from the asset folder and not from the media cache in the data
  // folder.
  EXPECT_EQ(r.loading.videoFile, (fs::path(K9_PROMO_ASSET_DIR) / "account_video.mp4").string());
  ASSERT_TRUE(r.loading.picture);
  EXPECT_EQ(r.loading.picture->width, 320) << "the bundled clip is decoded into the player's texture";
  ASSERT_TRUE(r.loading.icon);
  EXPECT_EQ(r.loading.icon->width, 128);
  EXPECT_EQ(r.loading.title, "K9 Studio");
  // The title already holds the account's name on this route, and the separate account text is
  // switched off.
  EXPECT_FALSE(r.loadingAccountTextActive);
  EXPECT_TRUE(r.loadingAreaActive);
  EXPECT_EQ(r.loading.clickUrl, "https://store.test/dev?id=K9+Studio");
  // The loading click is the last one Run makes, so its address is at the end.
  EXPECT_EQ(r.urls.back(), "https://store.test/dev?id=K9+Studio");
}

TEST_F(PromoTest, MissingAccountSettingsHideTheAreaWithALineNamingTheSetting) {
  // A game without media forces the account route in each of the runs below, which is where the
  // account's settings are needed.
  Serve(1, {{"Bare", "com.maker.bare", "-", "-", "-"}});
  struct Case {
    const char* missing;
    std::function<void(CrossPromotion&)> setUp;
  };
  const Case cases[] = {
      {"AccountIcon", [](CrossPromotion& p) { p.AccountIcon = nullptr; }},
      {"PlayAccountUrl", [](CrossPromotion& p) { p.SelectGameStore = static_cast<GameStoreAccount>(10); }},
      {"AccountPromoImage",
       [](CrossPromotion& p) {
         // The video has to go as well. While it is there it is used in place of the image, and
         // the absent image would not be noticed.
         p.AccountVideo.reset();
         p.AccountPromoImage = nullptr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    RunResult r = Run([&](CrossPromotion& p) {
      c.setUp(p);
      // With a store outside the table the settings supply neither address nor name. Both are
      // given here so that the descriptor still loads and the page address is the one value
      // missing.
      if (static_cast<int>(p.SelectGameStore) == 10) {  // outside the table: the scene's values stay
        p.configFileUrl = server.Url("/descriptor.json");
        p.AccountName = "Scene name";
      }
    });
    EXPECT_TRUE(
        r.HasLog(std::string("SelfCrossPromo: ") + c.missing + " is not set, the loading promotion will not load"));
    EXPECT_FALSE(r.loadingAreaActive);
    EXPECT_TRUE(r.loading.hidden);
  }
  // Without a promotional video the account's promotional image is used.
  RunResult image = Run([](CrossPromotion& p) { p.AccountVideo.reset(); });
  ASSERT_TRUE(image.loading.picture);
  EXPECT_EQ(image.loading.picture->width, 640);
  EXPECT_TRUE(image.loadingAreaActive);
}

TEST_F(PromoTest, BadDescriptorDownloadsLeaveTheCacheAsItWas) {
  Serve(1, kTwoGames);
  Run();
  const auto cached = Snapshot(data.path());
  const std::string good = descriptor;

  struct Case {
    const char* what;
    int status;
    std::string mode;
    std::string body;
    size_t maxBytes;
    std::vector<std::string> logs;
  };
  // Version 9 is greater than the cached 1, so this text would replace the cache if it were
  // accepted. An unchanged folder thus shows that the download was refused and not merely found to
  // be old.
  const std::string newer = Descriptor(9, {{"New", "com.maker.new"}});
  // The first five cases fail as downloads: by status, time, length or the 64 byte limit. The last
  // two arrive whole with status 200 and fail in parsing, one as broken JSON and the other because
  // Version is a string where a number is expected.
  const Case cases[] = {
      {"404", 404, "", newer, 1 << 20, {"SelfCrossPromo - DownloadJsonDescriptor: WWW error: HTTP 404"}},
      {"500", 500, "", newer, 1 << 20, {"SelfCrossPromo - DownloadJsonDescriptor: WWW error: HTTP 500"}},
      {"timeout", 200, "slow", newer, 1 << 20, {"SelfCrossPromo - DownloadJsonDescriptor: WWW error: ", "timed out"}},
      {"truncated", 200, "truncated", newer, 1 << 20, {"SelfCrossPromo - DownloadJsonDescriptor: WWW error: "}},
      {"oversized", 200, "", newer, 64, {"SelfCrossPromo - DownloadJsonDescriptor: WWW error: the response is larger"}},
      {"malformed",
       200,
       "",
       "{\"Version\": 10, \"AppsList-Android\": [",
       1 << 20,
       {"SelfCrossPromo: Json parse error", "SelfCrossPromo: Error parsing downloaded descriptor file"}},
      {"wrong shape",
       200,
       "",
       "{\"Version\": \"11\", \"AppsList-Android\": []}",
       1 << 20,
       {"SelfCrossPromo: Json parse error", "SelfCrossPromo: Error parsing downloaded descriptor file"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // The block ends before Run so that the lock is free when the handler needs it. After the
      // timeout case, taking the lock also waits for the delayed reply to finish, so the new
      // values cannot mix with it.
      std::lock_guard lock(mutex);
      descriptorStatus = c.status;
      descriptorMode = c.mode;
      descriptor = c.body;
    }
    RunResult r = Run([&](CrossPromotion& p) { p.maxDescriptorBytes = c.maxBytes; });
    for (const std::string& line : c.logs) EXPECT_TRUE(r.HasLog(line)) << line;
    EXPECT_EQ(Snapshot(data.path()), cached);
    // The earlier descriptor is still in the folder, so a failed download must not make this start
    // look like a first one.
    EXPECT_FALSE(r.HasLog("First time file load"));
  }
  // The single request is the one from the first, good run.
  EXPECT_EQ(Hits("/media/video_0.mp4"), 1) << "no media is fetched for a failed descriptor";
}

TEST_F(PromoTest, AnOversizedMediaFileIsRefusedAndNotStored) {
  Serve(1, {{"Big", "com.maker.big"}});
  RunResult r = Run([](CrossPromotion& p) { p.maxMediaBytes = 10000; });  // the video is larger, the icon not
  EXPECT_TRUE(r.HasLog("SelfCrossPromo - DownloadVideo: WWW error: the response is larger than 10000 bytes"));
  // The limit applies to each file by itself: the promotional image is refused like the video, and
  // the smaller icon is still stored.
  EXPECT_TRUE(r.HasLog("SelfCrossPromo - DownloadPromos: WWW error: the response is larger than 10000 bytes"));
  EXPECT_TRUE(r.HasLog("SelfCrossPromo: Failded to load image"));
  EXPECT_FALSE(fs::exists(data / "CPVideo_0.mp4"));
  EXPECT_FALSE(fs::exists(data / "CPPromo_0.png"));
  EXPECT_TRUE(fs::exists(data / "CPIcon_0.png"));
  EXPECT_EQ(r.home.item, 0) << "the icon fills the home area";
  EXPECT_TRUE(r.home.videoFile.empty());
}

TEST_F(PromoTest, NoOrInvalidAddressHidesTheHomeAreaAndFetchesNothing) {
  // The file: address is well formed, which shows that having an address is not enough and its
  // scheme counts too.
  for (const std::string& address : {std::string(), std::string("file:///etc/passwd")}) {
    SCOPED_TRACE(address);
    SetSettings(address);
    RunResult r = Run();
    EXPECT_TRUE(r.HasLog("No or invalid cross promotion link, disabling cross promotions."));
    EXPECT_FALSE(r.homeAreaActive);
    EXPECT_TRUE(r.home.hidden);
  }
  // The count covers both runs, so neither address led to a request.
  EXPECT_EQ(Hits("/descriptor.json"), 0);
  EXPECT_TRUE(Snapshot(data.path()).empty());
}

TEST_F(PromoTest, NoNetworkOnAFirstRunShowsAndFetchesNothingAndTheNextStartTriesAgain) {
  Serve(1, kTwoGames);
  Device::SetNetworkReachable(false);
  RunResult offline = Run();
  EXPECT_EQ(Hits("/descriptor.json"), 0);
  EXPECT_TRUE(Snapshot(data.path()).empty());
  // -2 marks a view that has not been filled, as opposed to -1 for the account.
  EXPECT_EQ(offline.home.item, -2) << "the home area is never filled";
  // Being offline leaves the area active, unlike an invalid address, which hides it.
  EXPECT_TRUE(offline.homeAreaActive);

  Device::SetNetworkReachable(true);
  Run();
  EXPECT_TRUE(fs::exists(data / "GeneralCrossPromotion.json"));
}

TEST_F(PromoTest, ACachedPictureTheDecoderRefusesIsDeletedAndTheGameGoesOnWithoutIt) {
  Serve(1, kTwoGames);
  Run();
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The first 40 bytes of a PNG hold the 8 byte signature, the 25 byte header chunk and 7 bytes
  // more. The truncated case therefore has a readable header with its size but no complete image
  // data.
  const Case cases[] = {{"no failure reason", test::PngWithoutFailureReason()},
                        {"a header claiming 30000x30000", test::PngClaimingHugeSize()},
                        {"truncated", icon.substr(0, 40)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the run starts. The Version does not change, so the bad file is not replaced by a
    // download and has to be found when it is loaded.
    std::ofstream(data / "CPIcon_0.png", std::ios::binary) << c.bytes;
    RunResult r = Run(nullptr, 30);
    EXPECT_TRUE(r.HasLog((data / "CPIcon_0.png").string() + " is not a usable picture"));
    EXPECT_EQ(r.loadingItems, std::set<int>{1}) << "the other game is shown, with its icon";
    EXPECT_EQ(r.loadingGaps, 0);
    EXPECT_FALSE(fs::exists(data / "CPIcon_0.png")) << "deleted, so the next start fetches it again";
    // The deleted icon counts as missing and is fetched again. This also restores a whole cache
    // for the next case.
    Run();
    EXPECT_EQ(ReadFile(data / "CPIcon_0.png"), icon);
  }
}

TEST_F(PromoTest, ADownloadedPictureTheDecoderRefusesIsNotStored) {
  for (const std::string& bad : {test::PngWithoutFailureReason(), test::PngClaimingHugeSize()}) {
    icon = bad;
    Serve(static_cast<int>(bad.size()), kTwoGames);  // a new version each time: everything is fetched again
    RunResult r = Run(nullptr, 10);
    // The line names the address, as the picture was refused before there was a file to name.
    EXPECT_TRUE(r.HasLog("SelfCrossPromo - DownloadIcons: " + server.Url("/media/icon_0.png") + ": "));
    EXPECT_FALSE(fs::exists(data / "CPIcon_0.png"));
    EXPECT_FALSE(fs::exists(data / "CPIcon_1.png"));
    // A refused icon does not stop the other media of the same game from being stored.
    EXPECT_TRUE(fs::exists(data / "CPPromo_0.png"));
    // The videos and promotional images are there, but both routes for a game need its icon.
    EXPECT_EQ(r.loadingItems, std::set<int>{-1}) << "no game has an icon: the account is shown";
  }
}

TEST_F(PromoTest, AFailingItemDoesNotHideTheOthersAndNoAreaShowsAMissingPicture) {
  const std::vector<Item> games = {{"No Icon", "com.maker.a"}, {"No Video", "com.maker.b"}, {"Whole", "com.maker.c"}};
  Serve(1, games);
  // This leaves game 0 without an icon, game 1 without a video and game 2 complete.
  failingMedia = {"/media/icon_0.png", "/media/video_1.mp4"};
  RunResult r = Run(nullptr, 40);
  EXPECT_EQ(r.loadingItems, std::set<int>{2}) << "only the game with its video and icon takes the video route";
  EXPECT_EQ(r.loadingGaps, 0);
  ASSERT_TRUE(r.home.picture);
  EXPECT_GT(r.home.picture->width, 0);

  // With no video left for any game, the image route takes a game whose icon and picture exist.
  fs::remove(data / "CPVideo_0.mp4");
  fs::remove(data / "CPVideo_2.mp4");
  // The Version stays the same, so the icons and pictures of games 1 and 2 remain from the first
  // run. Failing all three videos keeps this start from filling the gap and bringing the video
  // route back.
  failingMedia = {"/media/icon_0.png", "/media/video_0.mp4", "/media/video_1.mp4", "/media/video_2.mp4"};
  RunResult images = Run(nullptr, 40);
  // Both games must turn up, so the number of fillings has to be large enough for each to be
  // picked at least once.
  EXPECT_EQ(images.loadingItems, (std::set<int>{1, 2}));
  EXPECT_EQ(images.loadingGaps, 0);
  ASSERT_TRUE(images.home.picture);
  EXPECT_GT(images.home.picture->width, 0);
  EXPECT_NE(images.home.item, 0) << "the game without an icon is not shown by its icon";
}

TEST_F(PromoTest, TheMediaCacheKeepsToItsBudgetInItemsAndBytes) {
  const std::vector<Item> games = {{"A", "com.maker.a"}, {"B", "com.maker.b"}, {"C", "com.maker.c"}};
  Serve(1, games);
  const uintmax_t oneItem = video.size() + icon.size() + promo.size();
  RunResult r = Run([&](CrossPromotion& p) {
    p.maxCachedItems = 2;
    // Room for one whole game and one more icon. Two whole games need twice `oneItem`, so at least
    // one file of the second game has to be refused.
    p.maxCacheBytes = oneItem + icon.size();
  });
  EXPECT_TRUE(r.HasLog("SelfCrossPromo: the descriptor lists more than 2 items"));
  // The third game is beyond the item limit, so its media is not even requested.
  EXPECT_EQ(Hits("/media/icon_2.png") + Hits("/media/video_2.mp4") + Hits("/media/promo_2.png"), 0);
  EXPECT_TRUE(r.HasLog("would take the media cache past " + std::to_string(oneItem + icon.size()) + " bytes"));
  // Adds up the files whose names begin with "CP". The descriptor has another name and is not part
  // of the media budget.
  uintmax_t total = 0;
  for (auto& e : fs::directory_iterator(data.path()))
    if (e.path().filename().string().rfind("CP", 0) == 0) total += e.file_size();
  EXPECT_LE(total, oneItem + icon.size());
  EXPECT_EQ(r.loadingGaps, 0);
}

TEST(CrossPromoUtilsTest, NamesPathsAndStoreAddresses) {
  test::TempDir dir;
  // These tests do not use the fixture, so they set the storage root themselves and reset it at
  // the end.
  Storage::SetRoot(dir.path());
  EXPECT_EQ(CrossPromoUtils::GetVideoPath(3), (dir / "CPVideo_3.mp4").string());
  EXPECT_EQ(CrossPromoUtils::GetImagesPath(12, ImageType::Icon), (dir / "CPIcon_12.png").string());
  EXPECT_EQ(CrossPromoUtils::GetImagesPath(0, ImageType::Promo), (dir / "CPPromo_0.png").string());
  // A value outside the enumeration gives an empty path, not a name made from a wrong prefix.
  EXPECT_EQ(CrossPromoUtils::GetImagesPath(0, static_cast<ImageType>(2)), "");
  EXPECT_EQ(CrossPromoUtils::GetSettingsFilePath(), (dir / "GeneralCrossPromotion.json").string());
  EXPECT_FALSE(CrossPromoUtils::ConfigFileExists());
  EXPECT_EQ(CrossPromoUtils::LoadPNG((dir / "missing.png").string()), nullptr);
  Settings::Current().LoadFromJson({{"storeAppDetailsUrl", "https://s.test/d?id="}});
  EXPECT_EQ(CrossPromotion::StoreAddressFor("com.a.b"), "https://s.test/d?id=com.a.b");
  // The id is percent-encoded: `&` becomes %26, `=` becomes %3D and the space %20. The whole text
  // stays the value of `id` and cannot add a parameter or a fragment to the address.
  EXPECT_EQ(CrossPromotion::StoreAddressFor("x&referrer=evil #/?"),
            "https://s.test/d?id=x%26referrer%3Devil%20%23%2F%3F");
  Settings::Current().LoadFromJson(nlohmann::json::object());
  Storage::SetRoot({});
}

TEST(StorageTest, NamesCannotLeaveTheDataFolder) {
  test::TempDir dir;
  // The root is a folder inside the temporary one, so a name that climbed out of it would land in
  // `dir`, where the check for "escape" below can see it.
  Storage::SetRoot(dir / "data");
  EXPECT_TRUE(Storage::Write("a.json", "x"));
  EXPECT_EQ(Storage::Read("a.json").value_or(""), "x");
  // A second write replaces the contents and does not append to them.
  EXPECT_TRUE(Storage::Write("a.json", "yz"));
  EXPECT_EQ(Storage::Read("a.json").value_or(""), "yz");
  // Covers climbing out, absolute paths, subfolders with either slash, a leading dot, the empty
  // name, a space and a colon. IsValidName, Write and Exists must agree on each, so that no
  // operation takes a name another refuses.
  for (const char* bad : {"../escape", "..", "/etc/passwd", "sub/file", ".hidden", "", "a\\b", "a b", "a:b"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Storage::IsValidName(bad));
    EXPECT_FALSE(Storage::Write(bad, "x"));
    EXPECT_FALSE(Storage::Exists(bad));
  }
  EXPECT_FALSE(fs::exists(dir / "escape"));
  EXPECT_TRUE(Storage::Delete("a.json"));
  EXPECT_FALSE(Storage::Exists("a.json"));
  // Deleting a file that does not exist counts as success, so a caller need not check for it
  // first.
  EXPECT_TRUE(Storage::Delete("never-was.txt"));
  Storage::SetRoot({});
}

}  // namespace
}  // namespace k9
