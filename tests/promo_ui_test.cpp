// The cross-promotion areas on screen: the layouts in content/ui built by CrossPromoArea, linked to the scene's
// CrossPromotion, and filled from its state (titles into the labels, pictures into Image::texture, the click
// action on the button), against a loopback server that serves one other game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/device/device.h"
#include "platform/media/image.h"
#include "platform/net/http.h"
#include "platform/net/storage.h"
#include "platform/trace/trace.h"
#include "platform/ui/ui.h"
#include "promo/cross_promo_area.h"
#include "promo/cross_promotion.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

namespace fs = std::filesystem;

// An unreadable or missing file comes back as an empty string, not an error; SetUp turns that into
// a failure.
std::string Asset(const std::string& name) {
  std::ifstream in(fs::path(K9_PROMO_ASSET_DIR) / name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Call order matters to the tests that build a scene: SetUp starts the server, UseDescriptor must
// come before BuildScene because the settings are read on the first frame, and BuildScene returns
// with the downloads finished.
class PromoUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Storage::SetRoot(data.path());
    Device::SetHeadless(true);  // clicks write `url` events and open nothing
    icon = Asset("account_icon.png");
    promo = Asset("account_promo.png");
    // A fatal failure in SetUp keeps the test body from running, while TearDown still runs.
    ASSERT_FALSE(icon.empty() || promo.empty()) << "the build draws the promotion media into " << K9_PROMO_ASSET_DIR;
    auto& s = server.server();
    // The body is put together on each request, so server.Url is asked only once the server has
    // started, not when the route is registered.
    s.Get("/descriptor.json", [this](const httplib::Request&, httplib::Response& res) {
      nlohmann::json item = {{"AppTitle", "Baggage Rush"},         {"VideoURL", "-"},
                             {"IconURL", server.Url("/icon.png")}, {"LoadingImageURL", server.Url("/promo.png")},
                             {"Id", "com.maker.baggage"},          {"AccountName", "Maker"}};
      // The braces round item make a list of one, so the served game has index 0, the value the
      // tests compare with home.item and loading.item.
      res.set_content(nlohmann::json{{"Version", 1}, {"AppsList-Android", {item}}}.dump(), "application/json");
    });
    s.Get("/icon.png", [this](const httplib::Request&, httplib::Response& res) { res.set_content(icon, "image/png"); });
    s.Get("/promo.png",
          [this](const httplib::Request&, httplib::Response& res) { res.set_content(promo, "image/png"); });
    // Started after the routes are registered, so no request can arrive before its handler exists.
    server.Start();
  }
  // Settings, storage root, headless flag and HTTP backend are static state that outlives the
  // fixture, so they are put back here. The members are destroyed only after this, so the storage
  // root is dropped while its temporary folder still exists.
  void TearDown() override {
    Device::SetHeadless(false);
    Settings::Current().LoadFromJson(nlohmann::json::object());
    Storage::SetRoot({});
    Http::Uninstall();
  }
  // Loads one account whose descriptor lies at url; an empty url stands for an account with no
  // address. storeAppDetailsUrl ends in "id=", and the click test expects the served game's Id
  // appended to it.
  void UseDescriptor(const std::string& url) {
    nlohmann::json accounts = nlohmann::json::array();
    accounts.push_back(
        {{"descriptorUrl", url}, {"accountName", "K9 Studio"}, {"developerPageUrl", "https://store.test/dev?id=K9"}});
    Settings::Current().LoadFromJson({{"crossPromoAccounts", accounts},
                                      {"storeAppDetailsUrl", "https://store.test/details?id="},
                                      {"applicationId", "com.airportk9.sniffer"}});
  }
  // The menu's canvas with both areas placed as a scene would place them, and the scene's CrossPromotion.
  void BuildScene() {
    GameObject* canvas = GameObject::Create("MenuCanvas");
    canvas->AddComponent<Canvas>();
    home = GameObject::Create("HomePromotion", &canvas->transform());
    home->transform().SetLocalPosition({400, 0, 0});
    home->AddComponent<UIElement>()->size = {360, 320};
    ASSERT_NE(BuildCrossPromoArea(*home, CrossPromoAreaKind::Home), nullptr);
    loading = GameObject::Create("LoadingPromotion", &canvas->transform());
    loading->AddComponent<UIElement>()->size = {640, 480};
    ASSERT_NE(BuildCrossPromoArea(*loading, CrossPromoAreaKind::Loading), nullptr);
    promotion = GameObject::Create("CrossPromotion")->AddComponent<CrossPromotion>();
    promotion->UseBundledAccountMedia();
    // Set before the first frame, since that frame already starts the download.
    promotion->downloadTimeoutSeconds = 2;
    engine.Frame();  // Start: links the areas, reads the settings, starts the download
    // pendingCount alone could end the wait too soon: it can be zero after the descriptor has
    // arrived but before the picture requests go out. The three routines must have ended as well.
    ASSERT_TRUE(test::PumpUntil(engine, [&] {
      return Http::pendingCount() == 0 && promotion->RoutineCount("DownloadJsonDescriptor") == 0 &&
             promotion->RoutineCount("DownloadImages") == 0 && promotion->RoutineCount("DownloadVideos") == 0;
    }));
  }
  // Gives null both when the area has no such part and when the part lacks a T, so callers check
  // the result before using it.
  template <class T>
  T* Part(GameObject* area, const char* name) {
    Transform* t = area->transform().FindDeep(name);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
  }

  test::TempDir data;
  test::LoopbackServer server;
  std::string icon, promo;
  // Must stay above ui, which is constructed from it. Members are destroyed in reverse order, so
  // ui goes first, then the engine, and the server and data folder last.
  Engine engine;
  UISystem ui{engine};
  // Plain pointers into the scene, null until BuildScene sets them; the fixture does not delete
  // them.
  GameObject* home = nullptr;
  GameObject* loading = nullptr;
  CrossPromotion* promotion = nullptr;
};

TEST_F(PromoUiTest, TheAreasLinkToThePromotionAndShowWhatItChose) {
  UseDescriptor(server.Url("/descriptor.json"));
  BuildScene();
  ASSERT_EQ(promotion->HomeArea.get(), home);
  ASSERT_EQ(promotion->LoadingArea.get(), loading);
  ASSERT_EQ(promotion->home.item, 0) << "the served game";
  promotion->ShowLoadingCrossPromotion();
  ASSERT_EQ(promotion->loading.item, 0);

  // Each label and image of the layouts, and the value of the promotion's state it must show.
  struct Label {
    GameObject* area;
    const char* name;
    std::string expected;
  };
  // The account label must show the served item's AccountName, "Maker", and not "K9 Studio", the
  // accountName in the settings.
  const Label labels[] = {{home, "HomeGameNameText", "Baggage Rush"},
                          {loading, "LoadingGameNameText", "Baggage Rush"},
                          {loading, "LoadingAccountText", "Maker"}};
  for (const Label& l : labels) {
    SCOPED_TRACE(l.name);
    Text* t = Part<Text>(l.area, l.name);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text.str(), l.expected);
  }
  struct Picture {
    GameObject* area;
    const char* name;
    std::shared_ptr<RgbaImage> expected;
  };
  // Filled after ShowLoadingCrossPromotion, because the table copies the pointers as they are at
  // this moment.
  const Picture pictures[] = {{home, "HomeImage", promotion->home.picture},
                              {loading, "LoadingImage", promotion->loading.picture},
                              {loading, "LoadingScreenIcon", promotion->loading.icon}};
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.name);
    Image* img = Part<Image>(p.area, p.name);
    ASSERT_NE(img, nullptr);
    // Checked before the comparison, since two null pointers would compare equal. The comparison
    // itself is by address: the area must show the promotion's own image object, not a copy with
    // the same pixels.
    ASSERT_NE(p.expected, nullptr);
    EXPECT_EQ(img->texture.get(), p.expected.get());
    EXPECT_GT(img->texture->width, 0);
  }
  EXPECT_NE(Part<Image>(home, "HomeImage")->texture->source, Part<Image>(loading, "LoadingImage")->texture->source)
      << "home shows the icon, loading the promotional picture";

  // The home button opens the game's store page, once a click, through the pointer path.
  std::vector<std::string> urls;
  // The listener holds a reference to urls, so it has to be removed before urls goes out of scope.
  int listener = Trace::AddListener([&](const nlohmann::ordered_json& e) {
    if (e["ev"] == "url") urls.push_back(e["value"].get<std::string>());
  });
  Button* button = Part<Button>(home, "HomeButton");
  ASSERT_NE(button, nullptr);
  // The point comes from the laid-out rectangle, so the test holds if the layout moves the button.
  // No frame runs afterwards, so the url event must be written by the time Tap returns.
  UI::Tap(button->GetComponent<UIElement>()->CanvasRect().center());
  Trace::RemoveListener(listener);
  // Comparing the whole list catches a click that did nothing and one that opened the page twice.
  EXPECT_EQ(urls, (std::vector<std::string>{"https://store.test/details?id=com.maker.baggage"}));
}

TEST_F(PromoUiTest, WithNoAddressTheHomeAreaIsHiddenAndTheLoadingAreaShowsTheAccount) {
  UseDescriptor("");
  BuildScene();
  EXPECT_FALSE(home->activeSelf());
  promotion->ShowLoadingCrossPromotion();
  EXPECT_TRUE(loading->activeSelf());
  EXPECT_EQ(Part<Text>(loading, "LoadingGameNameText")->text.str(), "K9 Studio");
  // activeSelf shows that the label's own object was switched off, not just a parent; Part has to
  // find it even while inactive.
  EXPECT_FALSE(Part<Text>(loading, "LoadingAccountText")->gameObject()->activeSelf());
  EXPECT_EQ(Part<Image>(loading, "LoadingScreenIcon")->texture.get(), promotion->AccountIcon.get());
  ASSERT_NE(Part<Image>(loading, "LoadingImage")->texture, nullptr) << "the account video's frames or its picture";
}

TEST_F(PromoUiTest, TheContentTypePlacesAnAreaAndABadKindFallsBackToHome) {
  struct Case {
    nlohmann::json entry;
    const char* expectedPart;
  };
  // "lobby" names no known area and must give the same part as "home", rather than an empty object
  // or no object.
  const Case cases[] = {{{{"type", "CrossPromoArea"}, {"area", "loading"}}, "LoadingScreenIcon"},
                        {{{"type", "CrossPromoArea"}, {"area", "home"}}, "HomeGameNameText"},
                        {{{"type", "CrossPromoArea"}, {"area", "lobby"}}, "HomeGameNameText"}};
  // Registered before BuildObjects, which has to know the "CrossPromoArea" type to build the
  // entries.
  RegisterPromoContent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.dump());
    nlohmann::json objects = nlohmann::json::array({{{"name", "Area"}, {"components", {c.entry}}}});
    ContentContext ctx("test");
    auto roots = Content::BuildObjects(objects, nullptr, ctx);
    ctx.Finish(roots);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_NE(roots[0]->GetComponent<CrossPromoArea>(), nullptr);
    // The component alone would not tell the kinds apart; the named part shows which layout was
    // built. No frame runs and no CrossPromotion exists here, so the parts must come from the
    // build itself.
    EXPECT_NE(roots[0]->transform().FindDeep(c.expectedPart), nullptr);
  }
}

}  // namespace
}  // namespace k9
