// Analytics: the three event kinds the game reports (design, progression, resource). Every event is
//   - written as one JSON object a line to <data folder>/analytics.jsonl (always),
//   - written to the trace as an `analytics` event with the same fields,
//   - and, when the settings key "analyticsUrl" holds an http(s) address, queued in
//     <data folder>/analytics-queue.jsonl and sent in batches: a POST of {"events":[...]} when "analyticsBatchSize"
//     (default 20) events wait, when an event comes "analyticsSendSeconds" (default 30) real seconds after the last
//     try, and everything queued at start-up (what an earlier run left) and on Flush. A batch leaves the queue only
//     when the server answers 2xx, so events survive being offline and a restart. At most 10000 wait; beyond that the
//     oldest go.
// Fields: design {kind:"design", eventId}; progression {kind:"progression", status:"start"|"complete"|"fail",
// progression1[, progression2][, score]}; resource {kind:"resource", flow:"source"|"sink", currency, amount,
// itemType, itemId}.
// State: one process-wide service, main thread only; it starts itself with DefaultConfig on the first event.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/http.h"

namespace k9 {

// Starts a transfer and hands its result to `done` later, on the main thread (same type as in remote_settings.h).
using HttpFetchFn = std::function<void(HttpRequest request, std::function<void(HttpResponse)> done)>;

struct AnalyticsConfig {
  std::filesystem::path logFile;    // every event; empty: not written
  std::filesystem::path queueFile;  // events waiting to be sent; empty: the queue lives in memory only
  std::string url;                  // http or https; empty: nothing is sent
  int batchSize = 20;               // events per POST, at least 1
  double sendIntervalSeconds = 30;  // real seconds between tries when fewer than batchSize wait
  size_t maxQueued = 10000;
  HttpFetchFn fetch;  // empty: Http::Fetch
};

enum class ProgressionStatus { Start, Complete, Fail };
enum class ResourceFlow { Source, Sink };

namespace Analytics {
// The configuration from Settings::Current() and Paths::DataDir().
AnalyticsConfig DefaultConfig();
// Starts the service with DefaultConfig unless it runs already.
void Initialize();
// (Re)starts the service with `config`: reads the queue an earlier run left and tries to send it.
void Initialize(AnalyticsConfig config);
bool initialized();
// Stops the service; a send still on its way is forgotten (its events stay in the queue file).
void Shutdown();

void NewDesignEvent(std::string_view eventId);
// `progression2` empty: only one progression name; `score` absent: no score field.
void NewProgressionEvent(ProgressionStatus status, std::string_view progression1, std::string_view progression2 = {},
                         std::optional<int> score = std::nullopt);
void NewResourceEvent(ResourceFlow flow, std::string_view currency, float amount, std::string_view itemType,
                      std::string_view itemId);
// Sends every queued event now, batch after batch, when an address is set and the network is reachable.
void Flush();
// Events waiting to be sent.
size_t queuedCount();
bool sending();
}  // namespace Analytics

}  // namespace k9
