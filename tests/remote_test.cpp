// Remote settings: the local file, the http(s) address with its cache, and what bad or missing data gives.
#include <gtest/gtest.h>

#include <fstream>

#include "ads/ads_loader.h"
#include "ads/remote_values.h"
#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/net/remote_settings.h"
#include "platform/trace/trace.h"
#include "support/fifo.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

// A fetcher that answers from a table and records what it was asked.
struct FakeServer {
  // Handed out unchanged for every request, so a test sets it before the read or refresh that
  // should receive it.
  HttpResponse answer;
  std::vector<HttpRequest> asked;
  // The returned closure keeps a pointer to this server and calls done before it returns, so a
  // test can check results straight after a read, with no loop to pump.
  HttpFetchFn Fetcher() {
    return [this](HttpRequest request, std::function<void(HttpResponse)> done) {
      asked.push_back(request);
      done(answer);
    };
  }
  static HttpResponse Ok(std::string body) { return HttpResponse{200, std::move(body), ""}; }
  // Status 0 stands for no HTTP answer at all, unlike a 200 with a bad body.
  static HttpResponse Offline() { return HttpResponse{0, "", "could not connect"}; }
};

class RemoteSettingsTest : public ::testing::Test {
 protected:
  // Settings, reachability and trace listeners are static and would leak into the next test. This
  // runs before the fixture's members are destroyed, while the fetcher and the log callback still
  // point at live objects.
  void TearDown() override {
    RemoteSettings::Reset();
    Device::SetNetworkReachable(true);
    Trace::RemoveListener(listener);
  }
  // The temporary stream replaces the old content and closes at the end of the statement, so the
  // text is on disk before the next read.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  RemoteSettingsConfig Local() {
    RemoteSettingsConfig c;
    c.localFile = dir / "remote-settings.json";
    c.cacheFile = dir / "remote-settings-cache.json";
    return c;
  }
  // Built on Local(), so each call within a test names the same cache file; configuring a second
  // time can therefore play the part of a later run.
  RemoteSettingsConfig Remote() {
    RemoteSettingsConfig c = Local();
    c.url = "https://config.example.test/airport-k9.json";
    c.timeoutSeconds = 3;
    c.fetch = server.Fetcher();
    return c;
  }
  void ListenToLog() {
    listener = Trace::AddListener([this](const nlohmann::ordered_json& e) {
      if (e["ev"] == "log") logs.push_back(e["text"]);
    });
  }
  // Matches any part of any collected line, so leftovers from an earlier step count too.
  bool Logged(const std::string& part) const {
    for (auto& l : logs)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  test::TempDir dir;
  FakeServer server;
  std::vector<std::string> logs;
  int listener = 0;
};

struct BadFileCase {
  const char* name;
  std::string text;
};

TEST_F(RemoteSettingsTest, AFileThatIsNotAJsonObjectIsLoggedAndEveryReadGivesItsDefault) {
  ListenToLog();
  // The array is valid JSON and still has to be refused: only an object at the top level will do.
  const BadFileCase cases[] = {{"not JSON", "AdsSequence=1,2,3"},
                               {"cut short", R"({"admobStatus": true, )"},
                               {"an array", R"(["admobStatus", true])"},
                               {"empty", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case expects the same message, so a line kept from the previous one would let this one
    // pass wrongly.
    logs.clear();
    Write("remote-settings.json", c.text);
    RemoteSettings::Configure(Local());
    EXPECT_TRUE(RemoteSettings::GetBool("admobStatus", true)) << "the default, not the file's value";
    EXPECT_EQ(RemoteSettings::GetString("AdsSequence", "fallback"), "fallback");
    EXPECT_TRUE(Logged((dir / "remote-settings.json").string() + " is not a JSON object; ignored"));
  }
}

TEST_F(RemoteSettingsTest, AFifoInPlaceOfTheLocalFileIsNotReadAndEveryReadGivesItsDefault) {
  // Opening a FIFO for reading normally blocks until a writer appears, so a plain read here would
  // hang the test.
  test::Fifo fifo(dir / "remote-settings.json");
  ASSERT_TRUE(fifo.made());
  ListenToLog();
  RemoteSettings::Configure(Local());
  EXPECT_TRUE(RemoteSettings::GetBool("admobStatus", true));
  EXPECT_FALSE(RemoteSettings::HasKey("AdsSequence"));
  EXPECT_TRUE(Logged("cannot read " + (dir / "remote-settings.json").string() + " (it is a FIFO)"));
}

TEST_F(RemoteSettingsTest, AHugeConfiguredTimeoutIsStillATimeout) {
  RemoteSettingsConfig c = Remote();
  // Finite, but far beyond any integer type; the request must carry the 120 second cap.
  c.timeoutSeconds = 1e300;
  RemoteSettings::Configure(c);
  // Configure and Refresh together must lead to one request, not two.
  RemoteSettings::Refresh();
  ASSERT_EQ(server.asked.size(), 1u);
  EXPECT_EQ(server.asked[0].timeoutSeconds, 120);
}

TEST_F(RemoteSettingsTest, TheLocalFileIsReadAgainOnRefreshAndWrongTypesGiveTheDefault) {
  ListenToLog();
  Write("remote-settings.json", R"({"AdsSequence": "1,1,1,1", "admobStatus": "yes", "unityStatus": true})");
  RemoteSettings::Configure(Local());
  EXPECT_EQ(RemoteSettings::GetString("AdsSequence", ""), "1,1,1,1");
  EXPECT_TRUE(RemoteSettings::GetBool("unityStatus", false));
  // With false as the default, this fails if the string "yes" is taken as true.
  EXPECT_FALSE(RemoteSettings::GetBool("admobStatus", false));
  EXPECT_TRUE(Logged("key \"admobStatus\""));
  Write("remote-settings.json", R"({"AdsSequence": "2,2,2,2"})");
  EXPECT_EQ(RemoteSettings::GetString("AdsSequence", ""), "1,1,1,1") << "read once until refreshed";
  RemoteSettings::Refresh();
  EXPECT_EQ(RemoteSettings::GetString("AdsSequence", ""), "2,2,2,2");
  Write("remote-settings.json", "garbage");
  RemoteSettings::Refresh();
  EXPECT_EQ(RemoteSettings::GetString("AdsSequence", ""), "2,2,2,2") << "a bad file keeps the last good values";
}

TEST_F(RemoteSettingsTest, AnAddressIsFetchedWithItsTimeoutAndTheGoodAnswerIsCached) {
  server.answer = FakeServer::Ok(R"({"admobStatus": true, "AdsSequence": "0,0,0,0"})");
  RemoteSettings::Configure(Remote());
  // The default is false, so true can only have come from the server's answer.
  EXPECT_TRUE(RemoteSettings::GetBool("admobStatus", false));
  ASSERT_EQ(server.asked.size(), 1u);
  EXPECT_EQ(server.asked[0].url, "https://config.example.test/airport-k9.json");
  EXPECT_EQ(server.asked[0].timeoutSeconds, 3);

  // The next run is offline: it starts from the cache.
  server.answer = FakeServer::Offline();
  RemoteSettings::Configure(Remote());
  EXPECT_TRUE(RemoteSettings::GetBool("admobStatus", false));
  EXPECT_EQ(RemoteSettings::GetString("AdsSequence", ""), "0,0,0,0");

  // An answer that is not JSON is ignored and does not replace the cache.
  server.answer = FakeServer::Ok("<html>maintenance</html>");
  RemoteSettings::Configure(Remote());
  EXPECT_TRUE(RemoteSettings::GetBool("admobStatus", false));
  // Offline again: had the HTML body overwritten the cache, the sequence below would come back as
  // the empty default.
  server.answer = FakeServer::Offline();
  RemoteSettings::Configure(Remote());
  EXPECT_EQ(RemoteSettings::GetString("AdsSequence", ""), "0,0,0,0");
}

TEST_F(RemoteSettingsTest, OnlyWebAddressesAreFetchedAndNotWhileUnreachable) {
  RemoteSettingsConfig c = Remote();
  // The fetcher is still set, so any attempt on this address would show up in asked.
  c.url = "file:///etc/passwd";
  RemoteSettings::Configure(c);
  EXPECT_FALSE(RemoteSettings::HasKey("admobStatus"));
  EXPECT_TRUE(server.asked.empty());
  Device::SetNetworkReachable(false);
  RemoteSettings::Configure(Remote());
  EXPECT_FALSE(RemoteSettings::GetBool("admobStatus", false));
  // The list is not cleared in between, so this covers both halves of the test.
  EXPECT_TRUE(server.asked.empty());
}

// The sequencer's flags through the facade, with the service offline and nothing cached.
TEST_F(RemoteSettingsTest, OfflineWithNoCacheUpdateValuesTurnsTheThreeFlagsOff) {
  server.answer = FakeServer::Offline();
  RemoteSettings::Configure(Remote());
  Engine engine;
  auto* loader = GameObject::Create("AdsManager")->AddComponent<AdsLoader>();
  auto* rv = GameObject::Create("RemoteValues")->AddComponent<RemoteValues>();
  // Start from the opposite of the expected result, so that the checks pass only if UpdateValues
  // writes all four fields.
  loader->AdmobStatus = loader->AppLovinStatus = loader->EngineAdsStatus = true;
  loader->RemoteSettingSequence = "stale";
  rv->UpdateValues();
  EXPECT_FALSE(loader->AdmobStatus);
  EXPECT_FALSE(loader->AppLovinStatus);
  EXPECT_FALSE(loader->EngineAdsStatus);
  EXPECT_EQ(loader->RemoteSettingSequence, loader->DefaultAdsSequenceTemplete);
  EXPECT_FALSE(server.asked.empty()) << "it did try";
}

}  // namespace
}  // namespace k9
