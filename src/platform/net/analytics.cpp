/*
 * Turns game events into JSON lines, logs them locally and, when an address is set, posts them in
 * batches. The New*Event functions build a JSON object and pass it to Record, which writes it out,
 * queues it and decides whether TrySend should run. TrySend posts the front of the queue and
 * leaves those events there; its completion callback removes them on success and may start the
 * next batch. All state sits in the one Service behind S(), with the queue file following the
 * queue in memory. Initialize must precede queuing, so Record calls it when needed.
 */
#include "platform/net/analytics.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/core/paths.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/trace/trace.h"

namespace k9 {
namespace {

struct Service {
  bool running = false;
  AnalyticsConfig config;
  std::deque<std::string> queue;  // serialized events, oldest first
  bool sending = false;
  bool draining = false;  // start-up and Flush: keep sending until the queue is empty
  // How many events at the front of the queue belong to the batch now on its way.
  size_t sendingCount = 0;
  double lastTry = -1e9;  // unscaled seconds
  // Only its lifetime matters, not its value: assigning a new Service frees it, which tells
  // callbacks of older sends that they are outdated.
  std::shared_ptr<int> generation = std::make_shared<int>(0);
};

Service& S() {
  static Service s;
  return s;
}

bool IsWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// A non-empty address is enough, because Initialize clears one that is not http or https.
bool Sends(const Service& s) { return !s.config.url.empty(); }

void AppendLine(const std::filesystem::path& file, const std::string& line) {
  if (file.empty()) return;
  std::ofstream out(file, std::ios::app | std::ios::binary);
  if (!out || !(out << line << '\n')) LogWarning("analytics: cannot write " + file.string());
}

// Needed whenever events leave the front or middle of the queue; a new event at the end is simply
// appended.
void RewriteQueue(const Service& s) {
  if (s.config.queueFile.empty()) return;
  auto tmp = s.config.queueFile;
  tmp += ".tmp";
  {
    // The inner scope closes the stream, writing out its buffer, before the file is renamed.
    std::ofstream out(tmp, std::ios::trunc | std::ios::binary);
    for (const auto& line : s.queue) out << line << '\n';
    if (!out) {
      LogWarning("analytics: cannot write " + tmp.string());
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, s.config.queueFile, ec);
  if (ec) LogWarning("analytics: cannot replace " + s.config.queueFile.string());
}

void ReadQueue(Service& s) {
  if (s.config.queueFile.empty()) return;
  std::ifstream in(s.config.queueFile, std::ios::binary);
  if (!in) return;
  int lineNo = 0, bad = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    if (line.empty()) continue;
    // With exceptions turned off, a broken line yields a discarded value instead of throwing, so
    // the remaining lines are still read.
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      ++bad;
      LogWarning("analytics: " + s.config.queueFile.string() + ":" + std::to_string(lineNo) +
                 " is not a JSON object; dropped");
      continue;
    }
    s.queue.push_back(std::move(line));
  }
  // Removes the bad lines from the file too, so the next start does not warn about them again.
  if (bad) RewriteQueue(s);
}

// One batch at a time: a call while another is away does nothing, and the completion callback
// carries on from there.
void TrySend(Service& s) {
  if (!Sends(s) || s.sending || s.queue.empty()) return;
  // Set before the network check, so being offline also counts as a try and restarts the interval.
  s.lastTry = Time::unscaledTime;
  if (!Device::IsNetworkReachable()) return;
  size_t n = std::min(s.queue.size(), static_cast<size_t>(std::max(1, s.config.batchSize)));
  // Queued events are already JSON text, so they are joined as they are: {"a":1} and {"b":2}
  // become {"events":[{"a":1},{"b":2}]}.
  std::string body = "{\"events\":[";
  for (size_t i = 0; i < n; ++i) {
    if (i) body += ',';
    body += s.queue[i];
  }
  body += "]}";
  HttpRequest request;
  request.url = s.config.url;
  request.method = "POST";
  request.body = std::move(body);
  request.headers = {"Content-Type: application/json"};
  // Must be set before the fetch, which can call back before it returns, as Http::Fetch does for
  // an address it refuses; set afterwards, it would stay true and block later sends.
  s.sending = true;
  s.sendingCount = n;
  std::weak_ptr<int> generation = s.generation;
  auto done = [generation](const HttpResponse& r) {
    if (generation.expired()) return;  // restarted or stopped meanwhile: the events are still queued
    Service& st = S();
    st.sending = false;
    if (!r.ok()) {
      // Ends the drain, so a failing server is not tried again in a tight loop; a later event or
      // Flush tries next.
      st.draining = false;
      LogWarning("analytics: sending " + std::to_string(st.sendingCount) + " events failed (" + r.error +
                 "); they stay queued");
      return;
    }
    size_t sent = std::min(st.sendingCount, st.queue.size());
    st.queue.erase(st.queue.begin(), st.queue.begin() + static_cast<std::ptrdiff_t>(sent));
    RewriteQueue(st);
    // More may have piled up while this batch was away.
    if (st.queue.empty()) st.draining = false;
    // With 45 events and a batch size of 20, two batches go out and 5 stay waiting; while
    // draining, those 5 follow as well.
    if (st.draining || st.queue.size() >= static_cast<size_t>(std::max(1, st.config.batchSize))) TrySend(st);
  };
  if (s.config.fetch)
    s.config.fetch(std::move(request), std::move(done));
  else
    Http::Fetch(std::move(request), std::move(done));
}

void Record(nlohmann::ordered_json fields) {
  Service& s = S();
  if (!s.running) Analytics::Initialize();
  Trace::Emit("analytics", fields);
  // Added after the trace call, so only the log and queue lines carry it.
  fields["rt"] = Time::unscaledTime;
  std::string line = fields.dump();
  AppendLine(s.config.logFile, line);
  if (!Sends(s)) return;
  s.queue.push_back(line);
  if (s.queue.size() > s.config.maxQueued) {
    s.queue.pop_front();
    // The dropped event was part of the batch in flight. With 20 away the count becomes 19, so
    // success erases 19 and not an event that was never sent.
    if (s.sending && s.sendingCount > 0) --s.sendingCount;
    LogWarning("analytics: more than " + std::to_string(s.config.maxQueued) + " events queued; the oldest dropped");
    RewriteQueue(s);
  } else {
    AppendLine(s.config.queueFile, line);
  }
  // There is no timer: with the last try at 100 s and an interval of 30, an event at 130 s or
  // later triggers a send, while a lone earlier one waits.
  if (s.queue.size() >= static_cast<size_t>(std::max(1, s.config.batchSize)) ||
      Time::unscaledTime - s.lastTry >= s.config.sendIntervalSeconds)
    TrySend(s);
}

const char* StatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    case ProgressionStatus::Fail:
      return "fail";
  }
  return "?";
}

}  // namespace

namespace Analytics {

AnalyticsConfig DefaultConfig() {
  AnalyticsConfig c;
  const auto& dir = Paths::DataDir();
  if (!dir.empty()) {
    c.logFile = dir / "analytics.jsonl";
    c.queueFile = dir / "analytics-queue.jsonl";
  }
  const Settings& settings = Settings::Current();
  c.url = settings.GetString("analyticsUrl", "");
  c.batchSize = std::max(1, settings.GetInt("analyticsBatchSize", c.batchSize));
  c.sendIntervalSeconds = settings.GetDouble("analyticsSendSeconds", c.sendIntervalSeconds);
  return c;
}

void Initialize() {
  if (!S().running) Initialize(DefaultConfig());
}

void Initialize(AnalyticsConfig config) {
  Service& s = S();
  // Drops the old queue in memory and outdates any send in flight; waiting events come back only
  // through the queue file.
  s = Service{};
  if (!config.url.empty() && !IsWebAddress(config.url)) {
    LogWarning("analytics: the address setting \"analyticsUrl\" is not http or https; events are only written locally");
    config.url.clear();
  }
  if (config.logFile.empty()) LogInfo("analytics: no data folder; events go to the trace only");
  s.config = std::move(config);
  s.running = true;
  // Counts the interval from the start. With an empty queue TrySend returns without setting this,
  // and the initial -1e9 would make the first event go out alone at once.
  s.lastTry = Time::unscaledTime;
  if (Sends(s)) {
    ReadQueue(s);
    s.draining = true;
    TrySend(s);
  }
}

bool initialized() { return S().running; }
void Shutdown() { S() = Service{}; }

void NewDesignEvent(std::string_view eventId) {
  Record(nlohmann::ordered_json{{"kind", "design"}, {"eventId", std::string(eventId)}});
}

void NewProgressionEvent(ProgressionStatus status, std::string_view progression1, std::string_view progression2,
                         std::optional<int> score) {
  nlohmann::ordered_json f{
      {"kind", "progression"}, {"status", StatusName(status)}, {"progression1", std::string(progression1)}};
  if (!progression2.empty()) f["progression2"] = std::string(progression2);
  if (score) f["score"] = *score;
  Record(std::move(f));
}

void NewResourceEvent(ResourceFlow flow, std::string_view currency, float amount, std::string_view itemType,
                      std::string_view itemId) {
  Record(nlohmann::ordered_json{{"kind", "resource"},
                                {"flow", flow == ResourceFlow::Source ? "source" : "sink"},
                                {"currency", std::string(currency)},
                                {"amount", amount},
                                {"itemType", std::string(itemType)},
                                {"itemId", std::string(itemId)}});
}

void Flush() {
  Service& s = S();
  // If a batch is already away, TrySend returns at once and this flag makes its callback send the
  // rest.
  s.draining = true;
  TrySend(s);
}
size_t queuedCount() { return S().queue.size(); }
bool sending() { return S().sending; }

}  // namespace Analytics
}  // namespace k9
