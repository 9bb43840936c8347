// HTTP client: fetches text and bytes by address off the main thread and hands each result back on the main
// thread, to a callback or to a routine that awaits it. Only http and https addresses are fetched.
// Limits guard the game against a bad server: a connect timeout, a whole-transfer timeout, a size cap per
// response and a bounded number of redirects.
// State: one process-wide client (Http::Install on an engine); transfers that finish after their engine is gone
// are dropped.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/routine.h"

namespace k9 {

struct HttpRequest {
  std::string url;
  std::string method = "GET";        // GET or POST
  std::string body;                  // POST body
  std::vector<std::string> headers;  // "Name: value"
  double connectTimeoutSeconds = 5;
  double timeoutSeconds = 20;
  size_t maxBytes = 16 * 1024 * 1024;  // larger responses fail with an error
  int maxRedirects = 3;
};

struct HttpResponse {
  int status = 0;     // HTTP status; 0 when no response came
  std::string body;   // bytes as received
  std::string error;  // empty on success (a 2xx status and a whole body)
  bool ok() const { return error.empty(); }
};

namespace Http {
// Starts a transfer; `done` runs on the main thread (frame step 1) with the result.
void Fetch(HttpRequest request, std::function<void(HttpResponse)> done);
// For routines: `HttpResponse r = co_await Http::Get(url);`
Task<HttpResponse> Get(std::string url);
Task<HttpResponse> Send(HttpRequest request);
// Installs the client's main-thread hook on the current engine (Fetch does it too when none is installed).
// Uninstall removes the hook and waits for the worker thread to end; transfers still running are abandoned and
// their callbacks never run.
void Install();
void Uninstall();
// Number of transfers not yet handed back.
int pendingCount();
}  // namespace Http

}  // namespace k9
