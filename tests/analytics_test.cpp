// Analytics: the events the facade sends (names, kinds, scores), the JSON-lines file, and batched sending with a
// queue that survives being offline and a restart.
#include <gtest/gtest.h>

#include <fstream>

#include "ads/remote_values.h"
#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/net/analytics.h"
#include "platform/trace/trace.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

// A file that is missing or cannot be opened gives an empty vector, because the loop never runs.
// Blank lines are skipped, and a malformed line makes parse throw, which fails the calling test.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(nlohmann::json::parse(line));
  return out;
}

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The callback writes into this fixture, so its handle is kept and it is removed in TearDown
    // before the fixture goes away.
    listener = Trace::AddListener([this](const nlohmann::ordered_json& e) {
      if (e["ev"] == "analytics") {
        // Copying into plain json sorts the keys, so comparisons don't depend on the order in
        // which the event's fields were written.
        nlohmann::json fields = e;
        // These four keys are not in the expected objects, and the comparison is of whole objects,
        // so they have to go first.
        for (const char* stamp : {"t", "rt", "f", "ev"}) fields.erase(stamp);
        traced.push_back(fields);
      }
    });
  }
  void TearDown() override {
    // The listener, the facade and the network flag are reached through static calls and would
    // outlast the fixture, so each is put back here for the next test.
    Trace::RemoveListener(listener);
    Analytics::Shutdown();
    Device::SetNetworkReachable(true);
  }
  // Both files lie in the test's own directory, so a second Initialize in the same test finds the
  // queue and log left by the first.
  AnalyticsConfig Config(bool withAddress) {
    AnalyticsConfig c;
    c.logFile = dir / "analytics.jsonl";
    c.queueFile = dir / "analytics-queue.jsonl";
    if (withAddress) c.url = "https://collect.example.test/events";
    c.batchSize = 3;
    c.sendIntervalSeconds = 1e9;  // batches only, unless a test flushes
    // The request is recorded before it is answered, so failed attempts appear in posts too. The
    // answer comes within the call, which lets tests check results straight after an event, and
    // online is read anew for each request.
    c.fetch = [this](HttpRequest r, std::function<void(HttpResponse)> done) {
      posts.push_back(r);
      done(online ? HttpResponse{200, "{}", ""} : HttpResponse{0, "", "could not resolve host"});
    };
    return c;
  }
  // The events of every POST body, in order.
  std::vector<std::string> Posted() const {
    std::vector<std::string> out;
    for (auto& p : posts) {
      nlohmann::json body = nlohmann::json::parse(p.body);
      // An event without an eventId, such as a progression event, would appear here as an empty
      // string.
      for (auto& e : body["events"]) out.push_back(e.value("eventId", ""));
    }
    return out;
  }

  test::TempDir dir;
  Engine engine;
  std::vector<nlohmann::json> traced;
  std::vector<HttpRequest> posts;
  bool online = true;
  int listener = 0;
};

struct EventCase {
  const char* name;
  std::function<void(RemoteValues&)> call;
  nlohmann::json fields;
};

TEST_F(AnalyticsTest, FacadeCallsSendTheirNamesKindsAndScores) {
  Analytics::Initialize(Config(false));
  auto* rv = GameObject::Create("RemoteValues")->AddComponent<RemoteValues>();
  // Level scores are cut toward zero: 99.9 gives 99, where rounding would give 100, and -0.5 gives
  // 0, where flooring would give -1. Task events carry their number as text in progression2
  // instead, so 12.5 becomes "12.5" and 100 becomes "100".
  const EventCase cases[] = {
      {"mission 7 complete",
       [](RemoteValues& r) { r.LogLevelCompleteSuccessful(7, 100); },
       {{"kind", "progression"}, {"status", "complete"}, {"progression1", "Level_Complete_7"}, {"score", 100}}},
      {"mission 12 failed",
       [](RemoteValues& r) { r.LogLevelCompleteFailed(12, 100); },
       {{"kind", "progression"}, {"status", "fail"}, {"progression1", "Level_Failed_12"}, {"score", 100}}},
      {"99.9 truncated",
       [](RemoteValues& r) { r.LogLevelCompleteSuccessful(3, 99.9f); },
       {{"kind", "progression"}, {"status", "complete"}, {"progression1", "Level_Complete_3"}, {"score", 99}}},
      {"-0.5 toward zero",
       [](RemoteValues& r) { r.LogLevelCompleteFailed(4, -0.5f); },
       {{"kind", "progression"}, {"status", "fail"}, {"progression1", "Level_Failed_4"}, {"score", 0}}},
      {"level start, no score",
       [](RemoteValues& r) { r.LogLevelStart(2); },
       {{"kind", "progression"}, {"status", "start"}, {"progression1", "Level_Start_2"}}},
      {"garage",
       [](RemoteValues& r) { r.LogGarageEvent(); },
       {{"kind", "progression"}, {"status", "start"}, {"progression1", "OpenGarageDogGame"}}},
      {"task failed: score as the second name",
       [](RemoteValues& r) { r.LogTaskFailed("Sniff", 12.5f); },
       {{"kind", "progression"}, {"status", "fail"}, {"progression1", "Sniff"}, {"progression2", "12.5"}}},
      {"task done",
       [](RemoteValues& r) { r.LogTaskSuccessful("Sniff", 100); },
       {{"kind", "progression"}, {"status", "complete"}, {"progression1", "Sniff"}, {"progression2", "100"}}},
      {"pause", [](RemoteValues& r) { r.LogGamePause(); }, {{"kind", "design"}, {"eventId", "GamePaused_Dog"}}},
      {"restart",
       [](RemoteValues& r) { r.LogGameOverRestart(); },
       {{"kind", "design"}, {"eventId", "GameOverRestart_Dog"}}},
      {"next", [](RemoteValues& r) { r.LogGameOverNext(); }, {{"kind", "design"}, {"eventId", "GameOverNext_Dog"}}},
      {"home", [](RemoteValues& r) { r.LogGameOverHome(); }, {{"kind", "design"}, {"eventId", "GameOverHome_Dog"}}},
      {"pause restart",
       [](RemoteValues& r) { r.LogPauseRestart(); },
       {{"kind", "design"}, {"eventId", "PauseRestart_Dog"}}},
      {"pause home", [](RemoteValues& r) { r.LogPauseHome(); }, {{"kind", "design"}, {"eventId", "PauseHome_Dog"}}},
      {"custom", [](RemoteValues& r) { r.LogCustomEvent("Dog_Bark"); }, {{"kind", "design"}, {"eventId", "Dog_Bark"}}},
      {"a sink of 250 Coins",
       [](RemoteValues& r) { r.LogResourceEvent(false, 250, "Dog2"); },
       {{"kind", "resource"},
        {"flow", "sink"},
        {"currency", "Coins"},
        {"amount", 250.0},
        {"itemType", "Dog2"},
        {"itemId", ""}}},
      {"a source",
       [](RemoteValues& r) { r.LogResourceEvent(true, 100, "Video"); },
       {{"kind", "resource"},
        {"flow", "source"},
        {"currency", "Coins"},
        {"amount", 100.0},
        {"itemType", "Video"},
        {"itemId", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from empty makes the size check below mean exactly one event per call, and it
    // guards the traced[0] access.
    traced.clear();
    c.call(*rv);
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0], c.fields);
  }
  // The file is read while analytics is still running, so the lines must be on disk without
  // waiting for Shutdown.
  auto lines = ReadLines(dir / "analytics.jsonl");
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t i = 0; i < lines.size(); ++i) {
    lines[i].erase("rt");
    EXPECT_EQ(lines[i], cases[i].fields) << cases[i].name;
  }
  EXPECT_TRUE(posts.empty()) << "no address: nothing sent";
}

TEST_F(AnalyticsTest, WithAnAddressEventsGoInBatchesAndWaitOutAnOfflineSpellAndARestart) {
  Analytics::Initialize(Config(true));
  Analytics::NewDesignEvent("a");
  Analytics::NewDesignEvent("b");
  EXPECT_TRUE(posts.empty()) << "fewer than a batch";
  // The third event fills the batch of 3, so all three go out at once and the queue empties.
  Analytics::NewDesignEvent("c");
  EXPECT_EQ(Posted(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(posts[0].method, "POST");
  EXPECT_EQ(Analytics::queuedCount(), 0u);

  online = false;
  // The batch d, e, f is posted and refused, so those three stay, and g makes four.
  for (const char* e : {"d", "e", "f", "g"}) Analytics::NewDesignEvent(e);
  EXPECT_EQ(Analytics::queuedCount(), 4u) << "the failed batch stays queued";
  Analytics::Shutdown();

  // A new run: what the last one left goes out at start-up, oldest first.
  online = true;
  // The refused attempts were recorded as well; left in, they would repeat d, e and f in Posted.
  posts.clear();
  // Four events are one more than a batch, and no flush or timer follows, so start-up itself must
  // send the remainder, g, too.
  Analytics::Initialize(Config(true));
  std::vector<std::string> sent = Posted();
  EXPECT_EQ(sent, (std::vector<std::string>{"d", "e", "f", "g"}));
  EXPECT_EQ(Analytics::queuedCount(), 0u);
  EXPECT_TRUE(ReadLines(dir / "analytics-queue.jsonl").empty());
  // Seven is a to c plus d to g: the second Initialize must neither empty the log nor write the
  // resent events to it again.
  EXPECT_EQ(ReadLines(dir / "analytics.jsonl").size(), 7u) << "the local file keeps every event";
}

TEST_F(AnalyticsTest, ABrokenQueueLineIsDroppedAndTheRestIsSent) {
  // The temporary stream closes at the end of this statement, so both lines are on disk before
  // Initialize reads them.
  std::ofstream(dir / "analytics-queue.jsonl") << R"({"kind":"design","eventId":"kept"})"
                                               << "\n{broken\n";
  Analytics::Initialize(Config(true));
  Analytics::Flush();
  // One request is expected across Initialize and Flush together, so whichever sends the event,
  // the other must not post an empty or repeated batch.
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(Posted(), (std::vector<std::string>{"kept"})) << posts[0].body;
}

}  // namespace
}  // namespace k9
