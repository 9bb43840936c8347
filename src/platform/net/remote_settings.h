// Remote settings: strings and booleans by key, each read with its own default, that the game's operators can
// change without a new build (the ad sequence and which ad networks may be asked).
// Where the values come from:
//   - no address set (settings key "remoteSettingsUrl" empty, the default): the JSON object in
//     <data folder>/remote-settings.json, read when first needed and again on Refresh;
//   - an http(s) address: fetched through the HTTP client with a timeout (settings key
//     "remoteSettingsTimeoutSeconds", default 5); each good answer replaces the values and is cached in
//     <data folder>/remote-settings-cache.json, which is what the next run starts from.
// Offline with no cache, or a file or answer that is not a JSON object: logged (naming the file or address),
// ignored, and every read gives its default. A key of the wrong type is logged and gives the default.
// State: one process-wide store, main thread only. Fetch results arrive in frame step 1.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/net/http.h"

namespace k9 {

// Starts a transfer and hands its result to `done` later, on the main thread. Http::Fetch by default; tests
// pass a fake.
using HttpFetchFn = std::function<void(HttpRequest request, std::function<void(HttpResponse)> done)>;

struct RemoteSettingsConfig {
  std::filesystem::path localFile;  // read when url is empty
  std::filesystem::path cacheFile;  // last good answer from url
  std::string url;                  // http or https; empty: use localFile
  double timeoutSeconds = 5;        // whole-transfer limit, real seconds
  HttpFetchFn fetch;                // empty: Http::Fetch
};

namespace RemoteSettings {
// The configuration from Settings::Current() and Paths::DataDir().
RemoteSettingsConfig DefaultConfig();
// Replaces the configuration and forgets the values; they load again on the next read (or Refresh).
void Configure(RemoteSettingsConfig config);
// Reads the local file again, or starts one fetch of the address (none while one is on its way).
void Refresh();
std::string GetString(std::string_view key, std::string_view defaultValue);
bool GetBool(std::string_view key, bool defaultValue);
bool HasKey(std::string_view key);
// True while a fetch is on its way.
bool fetching();
// Back to the unconfigured state (the next read uses DefaultConfig). A fetch still on its way is ignored.
void Reset();
}  // namespace RemoteSettings

}  // namespace k9
