// The HTTP client on libcurl. One worker thread runs every transfer through a curl multi handle; finished
// transfers wait in a queue until the main thread's Stage::Input hook hands them to their callbacks, so game code
// (callbacks and the routines they wake) only ever runs on the main thread.
//
// Lifetimes: the worker starts with the first Install (or the first Fetch with an engine) and stops at Uninstall
// or at process exit. The hook on the engine holds a token; when the engine is destroyed the token dies with the
// hook, and results that belong to that engine are dropped instead of being handed to callbacks whose owners are
// gone.
//
// libcurl is opened by the worker when it starts rather than linked: it and the libraries it pulls in (TLS,
// name resolution, compression) would otherwise be mapped and relocated before main, on the way to the first
// frame.
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/opened_library.h"
#include "platform/log/log.h"
#include "platform/net/http.h"

namespace k9 {
namespace {

// clang-format off
#define K9_CURL_FUNCTIONS(X) \
  X(easy_cleanup) X(easy_getinfo) X(easy_init) X(easy_setopt) X(easy_strerror) \
  X(global_init) X(multi_add_handle) X(multi_cleanup) X(multi_info_read) X(multi_init) \
  X(multi_perform) X(multi_poll) X(multi_remove_handle) X(multi_wakeup) X(slist_append) \
  X(slist_free_all)
// clang-format on

constexpr const char* kCurlLibrary[] = {"libcurl.so.4"};

// libcurl's functions, found once by the first thread that asks; `error` is empty when every one was.
struct CurlLibrary {
  std::string error;
#define K9_CURL_POINTER(name) decltype(&::curl_##name) name = nullptr;
  K9_CURL_FUNCTIONS(K9_CURL_POINTER)
#undef K9_CURL_POINTER
  bool ok() const { return error.empty(); }
};

CurlLibrary LoadCurl() {
  CurlLibrary c;
  OpenedLibrary lib("libcurl", kCurlLibrary);
#define K9_CURL_FIND(name) c.name = reinterpret_cast<decltype(&::curl_##name)>(lib.Find("curl_" #name));
  K9_CURL_FUNCTIONS(K9_CURL_FIND)  // after a failed open each finds nothing and the error stays the first
#undef K9_CURL_FIND
  c.error = lib.error();
  if (c.ok() && c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) c.error = "libcurl does not start";
  return c;
}

const CurlLibrary& Curl() {
  static const CurlLibrary curl = LoadCurl();
  return curl;
}

bool IsWebAddress(const std::string& url) {
  auto starts = [&](std::string_view scheme) {
    if (url.size() < scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

// Lives as long as the hook on one engine; results are tagged with the generation they were started under.
struct EngineLink {
  uint64_t generation;
};

struct Transfer {
  HttpRequest request;
  std::function<void(HttpResponse)> done;
  uint64_t generation = 0;
  HttpResponse response;
  bool tooLarge = false;
  // curl's own state for the transfer; only the worker touches these.
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  char errorText[CURL_ERROR_SIZE] = {};
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (t->response.body.size() + n > t->request.maxBytes) {
    t->tooLarge = true;
    return 0;  // makes curl stop with CURLE_WRITE_ERROR
  }
  t->response.body.append(data, n);
  return n;
}

class Client {
 public:
  ~Client() { Stop(); }

  void Install() {
    std::lock_guard lock(mutex_);
    if (!link_.expired() || !Engine::HasCurrent()) return;
    auto link = std::make_shared<EngineLink>(EngineLink{++generation_});
    link_ = link;
    StartWorkerLocked();
    hookId_ = Engine::Current().AddHook(
        Stage::Input, [this, link](float) { Deliver(link->generation); }, -100);
  }

  void Uninstall() {
    {
      std::lock_guard lock(mutex_);
      if (auto link = link_.lock()) {
        if (Engine::HasCurrent()) Engine::Current().RemoveHook(hookId_);
      }
      link_.reset();
    }
    Stop();
  }

  void Fetch(HttpRequest request, std::function<void(HttpResponse)> done) {
    if (!IsWebAddress(request.url)) {
      HttpResponse r;
      r.error = "only http and https addresses are fetched: " + request.url;
      if (done) done(std::move(r));
      return;
    }
    if (link_.expired()) Install();
    auto link = link_.lock();
    if (!link) {
      HttpResponse r;
      r.error = "the HTTP client is not installed on an engine";
      if (done) done(std::move(r));
      return;
    }
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->done = std::move(done);
    t->generation = link->generation;
    ++pending_;
    {
      std::lock_guard lock(mutex_);
      incoming_.push_back(std::move(t));
      if (multi_) Curl().multi_wakeup(multi_);
    }
  }

  int pendingCount() const { return pending_.load(); }

 private:
  void StartWorkerLocked() {
    if (worker_.joinable()) return;
    stopping_ = false;
    worker_ = std::thread([this] { Run(); });
  }

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      if (!worker_.joinable()) return;
      stopping_ = true;
      if (multi_) Curl().multi_wakeup(multi_);
    }
    worker_.join();
    std::lock_guard lock(mutex_);
    if (multi_) Curl().multi_cleanup(multi_);
    multi_ = nullptr;
    pending_ -= static_cast<int>(incoming_.size() + finished_.size());
    incoming_.clear();
    finished_.clear();
  }

  // Main thread: hands the finished transfers of this engine to their callbacks.
  void Deliver(uint64_t generation) {
    std::deque<std::unique_ptr<Transfer>> ready;
    {
      std::lock_guard lock(mutex_);
      ready.swap(finished_);
    }
    for (auto& t : ready) {
      --pending_;
      if (t->generation != generation || !t->done) continue;  // started under an engine that is gone
      try {
        t->done(std::move(t->response));
      } catch (const std::exception& ex) {
        LogError(std::string("HTTP: a completion handler failed: ") + ex.what());
      }
    }
  }

  // Worker thread.
  void Run() {
    // libcurl loads here, off the main thread; without it every transfer fails with the reason.
    const CurlLibrary& curl = Curl();
    CURLM* multi = curl.ok() ? curl.multi_init() : nullptr;
    {
      std::lock_guard lock(mutex_);
      multi_ = multi;
    }
    std::vector<std::unique_ptr<Transfer>> running;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) break;
        while (!incoming_.empty()) {
          auto t = std::move(incoming_.front());
          incoming_.pop_front();
          if (!multi_) {
            t->response.error = curl.ok() ? "the HTTP client could not start" : curl.error;
            finished_.push_back(std::move(t));
          } else if (Begin(*t)) {
            running.push_back(std::move(t));
          } else {
            finished_.push_back(std::move(t));
          }
        }
      }
      if (!multi_) {  // nothing can be sent: wait for more requests to fail, or for the stop
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      int still = 0;
      Curl().multi_perform(multi_, &still);
      int queued = 0;
      while (CURLMsg* msg = Curl().multi_info_read(multi_, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = std::find_if(running.begin(), running.end(), [&](auto& t) { return t->easy == msg->easy_handle; });
        if (it == running.end()) continue;
        Finish(**it, msg->data.result);
        std::lock_guard lock(mutex_);
        finished_.push_back(std::move(*it));
        running.erase(it);
      }
      Curl().multi_poll(multi_, nullptr, 0, 200, nullptr);
    }
    // Stopping: transfers still running are abandoned; their callbacks never run.
    for (auto& t : running) {
      Curl().multi_remove_handle(multi_, t->easy);
      Release(*t);
    }
    pending_ -= static_cast<int>(running.size());
  }

  bool Begin(Transfer& t) {
    const HttpRequest& q = t.request;
    t.easy = Curl().easy_init();
    if (!t.easy) {
      t.response.error = "the transfer could not be created";
      return false;
    }
    CURL* e = t.easy;
    Curl().easy_setopt(e, CURLOPT_URL, q.url.c_str());
    Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, q.maxRedirects > 0 ? 1L : 0L);
    Curl().easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, q.maxRedirects)));
    Curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(q.connectTimeoutSeconds * 1000));
    Curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(q.timeoutSeconds * 1000));
    Curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(q.maxBytes));
    Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    Curl().easy_setopt(e, CURLOPT_WRITEDATA, &t);
    Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
    Curl().easy_setopt(e, CURLOPT_PRIVATE, &t);
    if (q.method == "POST") {
      Curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(q.body.size()));
      Curl().easy_setopt(e, CURLOPT_COPYPOSTFIELDS, q.body.c_str());
    } else if (q.method != "GET") {
      t.response.error = "unsupported HTTP method " + q.method;
      Release(t);
      return false;
    }
    for (auto& h : q.headers) t.headerList = Curl().slist_append(t.headerList, h.c_str());
    if (t.headerList) Curl().easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
    if (Curl().multi_add_handle(multi_, e) != CURLM_OK) {
      t.response.error = "the transfer could not be started";
      Release(t);
      return false;
    }
    return true;
  }

  void Finish(Transfer& t, CURLcode result) {
    long status = 0;
    Curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    t.response.status = static_cast<int>(status);
    if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
      t.response.error = "the response is larger than " + std::to_string(t.request.maxBytes) + " bytes";
    } else if (result != CURLE_OK) {
      t.response.error = t.errorText[0] ? std::string(t.errorText) : std::string(Curl().easy_strerror(result));
    } else if (status < 200 || status > 299) {
      t.response.error = "HTTP " + std::to_string(status);
    }
    if (!t.response.ok()) t.response.body.clear();
    Curl().multi_remove_handle(multi_, t.easy);
    Release(t);
  }

  static void Release(Transfer& t) {
    if (t.easy) Curl().easy_cleanup(t.easy);
    t.easy = nullptr;
    if (t.headerList) Curl().slist_free_all(t.headerList);
    t.headerList = nullptr;
  }

  std::mutex mutex_;
  std::thread worker_;
  CURLM* multi_ = nullptr;
  bool stopping_ = false;
  std::deque<std::unique_ptr<Transfer>> incoming_;
  std::deque<std::unique_ptr<Transfer>> finished_;
  std::weak_ptr<EngineLink> link_;
  uint64_t generation_ = 0;
  int hookId_ = 0;
  std::atomic<int> pending_{0};
};

Client& TheClient() {
  static Client client;
  return client;
}

// Suspends the awaiting routine until the transfer's result has been handed over on the main thread.
// The shared state outlives a routine that is stopped meanwhile: the callback then writes into it unseen.
struct FetchState {
  bool done = false;
  HttpResponse response;
};

}  // namespace

namespace Http {

void Fetch(HttpRequest request, std::function<void(HttpResponse)> done) {
  TheClient().Fetch(std::move(request), std::move(done));
}

Task<HttpResponse> Send(HttpRequest request) {
  auto state = std::make_shared<FetchState>();
  Fetch(std::move(request), [state](HttpResponse r) {
    state->response = std::move(r);
    state->done = true;
  });
  // A named awaiter holding its own reference: g++ 12 frees a shared_ptr captured by a temporary lambda in a
  // co_await expression too early.
  WaitUntil arrived{[state] { return state->done; }};
  if (!state->done) co_await arrived;
  HttpResponse response = std::move(state->response);
  co_return response;
}

Task<HttpResponse> Get(std::string url) {
  HttpRequest request;
  request.url = std::move(url);
  HttpResponse response = co_await Send(std::move(request));
  co_return response;
}

void Install() { TheClient().Install(); }
void Uninstall() { TheClient().Uninstall(); }
int pendingCount() { return TheClient().pendingCount(); }

}  // namespace Http
}  // namespace k9
