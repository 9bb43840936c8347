// The HTTP client against a loopback server: results come back on the main thread (in a frame's input step),
// to callbacks and to awaiting routines; the limits (timeouts, size cap, redirects, schemes) turn a bad server
// into an error text instead of a hang or a huge allocation.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "platform/core/engine.h"
#include "platform/net/http.h"
#include "support/loopback_server.h"

namespace k9 {
namespace {

// Fixture that gives each test its own engine and a loopback server whose routes answer well or
// badly on purpose. A test builds a request with To(), then FetchNow() runs the engine's frames
// until the callback has delivered, since no result arrives unless frames run.
class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server.server();
    s.Get("/text", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    // The captured digits become the status, so /status/404 answers 404. The body is there so that
    // a test can tell whether an error page's text leaks into the response.
    s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content("error page", "text/plain");
    });
    s.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      // Longer than the 0.3 s timeout that the error table sets for this path, so the client gives
      // up before the answer is written.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      res.set_content("late", "text/plain");
    });
    // Announces 1000 bytes, sends 10, then drops the connection.
    s.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(1000, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset == 0) sink.write("0123456789", 10);
        return false;
      });
    });
    // 4096 bytes with a Content-Length, and 4096 bytes chunked (no length known in advance).
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(4096, 'x'), "application/octet-stream");
    });
    s.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
      // The provider is called again with a growing offset: eight parts of 512 bytes make 4096,
      // and the call at offset 4096 ends the body.
      res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
        if (offset >= 4096) {
          sink.done();
          return true;
        }
        std::string part(512, 'y');
        sink.write(part.data(), part.size());
        return true;
      });
    });
    // Counts down through redirects: /hop/3 goes to /hop/2, /hop/1 and /hop/0, so n is the number
    // of redirects a client must follow to arrive. The URL is built when a request comes in, after
    // the server has started.
    s.Get(R"(/hop/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      int n = std::stoi(req.matches[1]);
      if (n == 0)
        res.set_content("arrived", "text/plain");
      else
        res.set_redirect(server.Url("/hop/" + std::to_string(n - 1)));
    });
    // A web address that redirects to another scheme: the scheme rule has to hold for each
    // redirect target, not just for the first URL.
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
    s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("X-Test") + ":" + req.body, "text/plain");
    });
    server.Start();
  }
  // Runs before the fixture's members are destroyed, so Http is uninstalled while the engine and
  // the server still exist.
  void TearDown() override { Http::Uninstall(); }

  // Fetches through the callback path and runs frames until the result is back.
  HttpResponse FetchNow(HttpRequest request) {
    std::optional<HttpResponse> got;
    Http::Fetch(std::move(request), [&](HttpResponse r) { got = std::move(r); });
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this helper must
    // return a response. On a timeout the caller gets a default-constructed one.
    EXPECT_TRUE(test::PumpUntil(engine, [&] { return got.has_value(); })) << "no result came back";
    return got.value_or(HttpResponse{});
  }
  HttpRequest To(const std::string& path) {
    HttpRequest r;
    r.url = server.Url(path);
    return r;
  }

  Engine engine;
  test::LoopbackServer server;
};

TEST_F(HttpTest, AResultIsHandedOverOnTheMainThreadInAFrameNotInsideFetch) {
  auto mainThread = std::this_thread::get_id();
  std::optional<HttpResponse> got;
  std::thread::id calledOn;
  Http::Fetch(To("/text"), [&](HttpResponse r) {
    calledOn = std::this_thread::get_id();
    got = std::move(r);
  });
  // No frame has run since Fetch, so the result must still be held back, however quickly the
  // server answered. The request counts as pending until it has been delivered.
  EXPECT_FALSE(got.has_value());
  EXPECT_EQ(Http::pendingCount(), 1);
  ASSERT_TRUE(test::PumpUntil(engine, [&] { return got.has_value(); }));
  EXPECT_EQ(calledOn, mainThread);
  EXPECT_TRUE(got->ok()) << got->error;
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->body, "hello");
  EXPECT_EQ(Http::pendingCount(), 0);
}

TEST_F(HttpTest, ARoutineAwaitsGetAndReadsTheResponse) {
  struct Getter : Component {
    std::string url;
    std::optional<HttpResponse> result;
    int framesAfter = -1;
    Routine Run() {
      HttpResponse r = co_await Http::Get(url);
      result = std::move(r);
      framesAfter = static_cast<int>(Time::frameCount);
    }
  };
  auto* g = GameObject::Create("getter")->AddComponent<Getter>();
  g->url = server.Url("/text");
  g->StartRoutine("Run", g->Run());
  EXPECT_FALSE(g->result.has_value()) << "the routine waits for the transfer";
  ASSERT_TRUE(test::PumpUntil(engine, [&] { return g->result.has_value(); }));
  EXPECT_EQ(g->result->body, "hello");
  // The routine ends after storing the result, so it must no longer be counted as running.
  EXPECT_EQ(g->RoutineCount("Run"), 0);
}

// Stopping a routine does not have to cancel its transfer; what matters is that the end of the
// transfer leaves the stopped routine alone. The two extra frames give a late resume the chance to
// show itself.
TEST_F(HttpTest, AStoppedRoutineIsNotResumedWhenItsTransferEnds) {
  struct Getter : Component {
    std::string url;
    bool resumed = false;
    Routine Run() {
      co_await Http::Get(url);
      resumed = true;
    }
  };
  auto* g = GameObject::Create("getter")->AddComponent<Getter>();
  g->url = server.Url("/text");
  g->StartRoutine("Run", g->Run());
  g->StopRoutine("Run");
  ASSERT_TRUE(test::PumpUntil(engine, [] { return Http::pendingCount() == 0; }));
  engine.RunFrames(2);
  EXPECT_FALSE(g->resumed);
}

// Each row pairs a bad route with the limits to use, the status expected and a piece of the error
// text. Status is 0 when no response came in time, 200 when the headers were good but the body
// failed, and 302 when a redirect was not followed.
TEST_F(HttpTest, BadServersGiveAnErrorAndNoBody) {
  struct Case {
    const char* path;
    size_t maxBytes;
    double timeout;
    int status;
    const char* errorHas;
  };
  // Rows that test something else get a roomy 1 MiB cap and 20 s. The two /big rows cap at 1024 of
  // 4096 bytes: one announces its length, the other does not, so there the excess shows only as
  // parts arrive (the third makes 1536). "edirect" matches with either case of the first letter.
  const Case cases[] = {
      {"/status/404", 1 << 20, 20, 404, "HTTP 404"},     {"/status/500", 1 << 20, 20, 500, "HTTP 500"},
      {"/slow", 1 << 20, 0.3, 0, "timed out"},           {"/truncated", 1 << 20, 20, 200, "closed"},
      {"/big", 1024, 20, 200, "larger than 1024 bytes"}, {"/big-chunked", 1024, 20, 200, "larger than 1024 bytes"},
      {"/hop/5", 1 << 20, 20, 302, "edirect"},           {"/to-file", 1 << 20, 20, 302, "\"file\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HttpRequest r = To(c.path);
    r.maxBytes = c.maxBytes;
    r.timeoutSeconds = c.timeout;
    HttpResponse got = FetchNow(r);
    EXPECT_FALSE(got.ok());
    EXPECT_NE(got.error.find(c.errorHas), std::string::npos) << got.error;
    EXPECT_EQ(got.status, c.status);
    // Holds even where bytes did arrive, such as the 404 page's text or the ten bytes of
    // /truncated: a failed fetch hands over no partial body.
    EXPECT_TRUE(got.body.empty());
  }
}

// The counterpart to the error table: three redirects arrive where five fail, and the same
// 4096-byte body passes under the default cap.
TEST_F(HttpTest, RedirectsWithinTheLimitAreFollowedAndPostsCarryBodyAndHeaders) {
  HttpResponse hop = FetchNow(To("/hop/3"));
  EXPECT_TRUE(hop.ok()) << hop.error;
  EXPECT_EQ(hop.body, "arrived");

  HttpResponse big = FetchNow(To("/big"));
  EXPECT_TRUE(big.ok()) << big.error;
  EXPECT_EQ(big.body.size(), 4096u);

  HttpRequest post = To("/echo");
  post.method = "POST";
  post.body = "a=1";
  post.headers = {"X-Test: k9"};
  HttpResponse echoed = FetchNow(post);
  // The echo route joins the X-Test header and the body with a colon, so one comparison proves
  // that both were sent.
  EXPECT_EQ(echoed.body, "k9:a=1");
}

// A refused scheme is the one case here where the callback runs inside Fetch itself. No frames are
// pumped before the check, and nothing may be left pending afterwards.
TEST_F(HttpTest, OnlyWebAddressesAreFetched) {
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://x", "", "javascript:alert(1)"}) {
    SCOPED_TRACE(url);
    std::optional<HttpResponse> got;
    Http::Fetch(HttpRequest{.url = url}, [&](HttpResponse r) { got = std::move(r); });
    ASSERT_TRUE(got.has_value()) << "refused at once";
    EXPECT_FALSE(got->ok());
    EXPECT_NE(got->error.find("only http and https"), std::string::npos) << got->error;
  }
  EXPECT_EQ(Http::pendingCount(), 0);
}

TEST_F(HttpTest, NothingAnswersOnAClosedPort) {
  // With the listener stopped, the connection cannot be made. No status line is ever received, so
  // status stays 0 and only the error text tells what happened.
  server.Stop();
  HttpRequest r = To("/text");
  r.connectTimeoutSeconds = 1;
  HttpResponse got = FetchNow(r);
  EXPECT_FALSE(got.ok());
  EXPECT_EQ(got.status, 0);
  EXPECT_FALSE(got.error.empty());
}

}  // namespace
}  // namespace k9

namespace k9 {
namespace {

// The first engine is destroyed while its transfer still waits on the 300 ms handler. The result
// must not reach the callback through the next engine, yet the pending count must still fall to
// zero. No fixture is used, because the test needs two engines in turn.
TEST(HttpEngineTest, ResultsOfAnEngineThatIsGoneAreDropped) {
  test::LoopbackServer server;
  server.server().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    res.set_content("late", "text/plain");
  });
  server.Start();
  bool called = false;
  {
    Engine first;
    Http::Fetch(HttpRequest{.url = server.Url("/slow")}, [&](HttpResponse) { called = true; });
  }
  Engine second;
  // Nothing is fetched on the second engine, so Http is installed by hand to have its frames deal
  // with what the first one left behind.
  Http::Install();
  ASSERT_TRUE(test::PumpUntil(second, [] { return Http::pendingCount() == 0; }));
  EXPECT_FALSE(called);
  Http::Uninstall();
}

}  // namespace
}  // namespace k9
