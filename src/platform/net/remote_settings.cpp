/*
 * Keeps one JSON object in memory and answers typed reads from it, filling it on first use from a
 * local file or, when an address is set, from a cache file and then a fetch. A read goes through
 * Find to Loaded, which takes the default configuration if none was given and loads once; a fetch
 * answer arrives later in a callback that swaps the values and rewrites the cache. A failed fetch
 * leaves the values already held in place. All state sits in the single Store behind S(), without
 * locking, so calls and fetch answers must share one thread.
 */
#include "platform/net/remote_settings.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/core/local_file.h"
#include "platform/core/paths.h"
#include "platform/core/settings.h"
#include "platform/device/device.h"
#include "platform/log/log.h"

namespace k9 {
namespace {

// `configured` and `loaded` are separate because Configure sets only the first: the values then
// wait for the first read or Refresh.
struct Store {
  bool configured = false;
  bool loaded = false;
  RemoteSettingsConfig config;
  nlohmann::json values = nlohmann::json::object();
  std::string source;  // for log lines: the file or address the values came from
  // Each configuration gets a new generation; a fetch answer for an older one is dropped.
  std::shared_ptr<int> generation = std::make_shared<int>(0);
  bool fetching = false;
};

Store& S() {
  static Store s;
  return s;
}

bool IsWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// Parses `text` as a JSON object; logs naming `what` and returns false when it is not one.
bool ParseObject(const std::string& text, const std::string& what, nlohmann::json& out) {
  // The final false turns exceptions off: malformed text comes back as a discarded value, which
  // the next check catches.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    LogWarning("remote settings: " + what + " is not a JSON object; ignored");
    return false;
  }
  out = std::move(j);
  return true;
}

// Only a regular file: a FIFO left in the data folder would otherwise block the start.
// `why` (when given) says what was wrong with a file that is there but is no regular file.
bool ReadFile(const std::filesystem::path& file, std::string& text, std::string* why = nullptr) {
  std::string reason;
  std::optional<std::string> read = ReadLocalFile(file, &reason);
  if (!read) {
    std::error_code ec;
    // A missing file leaves `why` empty, which is how LoadLocal tells plain absence (info) from an
    // unreadable file (warning).
    if (why && std::filesystem::exists(file, ec)) *why = reason;
    return false;
  }
  text = std::move(*read);
  return true;
}

void LoadLocal(Store& s) {
  std::string text;
  std::string why;
  if (s.config.localFile.empty() || !ReadFile(s.config.localFile, text, &why)) {
    const std::string file = s.config.localFile.string();
    if (why.empty())
      LogInfo("remote settings: no file " + file + "; every key gives its default");
    else
      LogWarning("remote settings: cannot read " + file + " (" + why + "); every key gives its default");
    // On a Refresh this also drops values read earlier, so removing the file brings the defaults
    // back.
    s.values = nlohmann::json::object();
    s.source.clear();
    return;
  }
  nlohmann::json j;
  if (ParseObject(text, "the file " + s.config.localFile.string(), j)) {
    s.values = std::move(j);
    s.source = s.config.localFile.string();
  }
}

void LoadCache(Store& s) {
  std::string text;
  if (s.config.cacheFile.empty() || !ReadFile(s.config.cacheFile, text)) return;
  nlohmann::json j;
  if (ParseObject(text, "the cache file " + s.config.cacheFile.string(), j)) {
    s.values = std::move(j);
    s.source = s.config.cacheFile.string();
  }
}

void WriteCache(const Store& s, const std::string& body) {
  if (s.config.cacheFile.empty()) return;
  // Write beside, then rename: a crash mid-write never leaves a half cache.
  auto tmp = s.config.cacheFile;
  // Appended to the full name, so the temporary file sits in the same folder and the rename need
  // not cross file systems.
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out || !(out << body)) {
      LogWarning("remote settings: cannot write the cache file " + tmp.string());
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, s.config.cacheFile, ec);
  if (ec) LogWarning("remote settings: cannot replace the cache file " + s.config.cacheFile.string());
}

void StartFetch(Store& s) {
  if (s.fetching) return;
  if (!IsWebAddress(s.config.url)) {
    LogWarning("remote settings: the address setting \"remoteSettingsUrl\" is not http or https; not fetched");
    return;
  }
  if (!Device::IsNetworkReachable()) {
    LogInfo("remote settings: offline; keeping the cached values");
    return;
  }
  HttpRequest request;
  request.url = s.config.url;
  // A configured timeout past what a transfer may take would overflow the client's milliseconds into no limit.
  request.timeoutSeconds = std::clamp(s.config.timeoutSeconds, 0.5, 120.0);
  // Connecting is part of the whole transfer, so its limit may not exceed the total: with a total
  // of 0.5 s it is at most 0.5 s.
  request.connectTimeoutSeconds = std::min(request.connectTimeoutSeconds, request.timeoutSeconds);
  request.maxBytes = 1024 * 1024;
  // Set only after the checks above, so that a refused or offline attempt does not block a later
  // Refresh, and before the hand-over, so that a fetch function answering at once still finds the
  // flag to clear.
  s.fetching = true;
  // The store holds the only strong reference, so assigning a new Store in Configure or Reset
  // expires this one. The callback tests that expiry; the int's value is never read.
  std::weak_ptr<int> generation = s.generation;
  std::string url = s.config.url;
  auto done = [generation, url](const HttpResponse& r) {
    if (generation.expired()) return;  // configured again meanwhile
    Store& st = S();
    st.fetching = false;
    if (!r.ok()) {
      LogWarning("remote settings: fetching " + url + " failed (" + r.error + "); keeping the values from " +
                 (st.source.empty() ? std::string("the defaults") : st.source));
      return;
    }
    nlohmann::json j;
    // An answer that is no JSON object returns here, before values, source or cache file are
    // touched.
    if (!ParseObject(r.body, "the answer from " + url, j)) return;
    st.values = std::move(j);
    st.source = url;
    WriteCache(st, r.body);
  };
  if (s.config.fetch)
    s.config.fetch(std::move(request), std::move(done));
  else
    Http::Fetch(std::move(request), std::move(done));
}

Store& Loaded() {
  Store& s = S();
  if (!s.configured) {
    s.config = RemoteSettings::DefaultConfig();
    s.configured = true;
  }
  if (!s.loaded) {
    // Set before loading, so a missing file or failed fetch is not tried again on every read; only
    // Refresh tries again.
    s.loaded = true;
    if (s.config.url.empty()) {
      LoadLocal(s);
    } else {
      // The cache goes first: reads have values while the fetch runs, and an answer that came at
      // once would otherwise be overwritten by older cached values.
      LoadCache(s);
      StartFetch(s);
    }
  }
  return s;
}

// The pointer leads into the store's values and dangles once they are replaced, so callers use it
// at once. A key holding JSON null is found too: HasKey gives true, while the typed getters log a
// wrong type.
const nlohmann::json* Find(std::string_view key) {
  Store& s = Loaded();
  auto it = s.values.find(key);
  return it == s.values.end() ? nullptr : &*it;
}

void WrongType(std::string_view key, const char* want) {
  LogWarning("remote settings: key \"" + std::string(key) + "\" from " + S().source + " should be " + want +
             "; using its default");
}

}  // namespace

namespace RemoteSettings {

RemoteSettingsConfig DefaultConfig() {
  RemoteSettingsConfig c;
  const auto& dir = Paths::DataDir();
  // Without a data folder both paths stay empty, and the load and cache functions skip an empty
  // path.
  if (!dir.empty()) {
    c.localFile = dir / "remote-settings.json";
    c.cacheFile = dir / "remote-settings-cache.json";
  }
  const Settings& settings = Settings::Current();
  c.url = settings.GetString("remoteSettingsUrl", "");
  c.timeoutSeconds = settings.GetDouble("remoteSettingsTimeoutSeconds", c.timeoutSeconds);
  if (c.timeoutSeconds <= 0) c.timeoutSeconds = 5;
  return c;
}

void Configure(RemoteSettingsConfig config) {
  Store& s = S();
  // A fresh Store also clears `fetching`, so the new configuration can start its own fetch while
  // an old one is still running.
  s = Store{};
  s.config = std::move(config);
  s.configured = true;
}

void Refresh() {
  Store& s = S();
  // The first load already reads the file or starts the fetch, so going on would do the work
  // twice.
  if (!s.loaded) {
    Loaded();
    return;
  }
  if (s.config.url.empty())
    LoadLocal(s);
  else
    StartFetch(s);
}

std::string GetString(std::string_view key, std::string_view defaultValue) {
  const nlohmann::json* v = Find(key);
  if (!v) return std::string(defaultValue);
  if (!v->is_string()) {
    WrongType(key, "a string");
    return std::string(defaultValue);
  }
  return v->get<std::string>();
}

bool GetBool(std::string_view key, bool defaultValue) {
  const nlohmann::json* v = Find(key);
  if (!v) return defaultValue;
  if (!v->is_boolean()) {
    WrongType(key, "true or false");
    return defaultValue;
  }
  return v->get<bool>();
}

bool HasKey(std::string_view key) { return Find(key) != nullptr; }
// Asks S() rather than Loaded(), so checking the flag never triggers a load.
bool fetching() { return S().fetching; }
void Reset() { S() = Store{}; }

}  // namespace RemoteSettings
}  // namespace k9
