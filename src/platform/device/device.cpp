#include "platform/device/device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/log/log.h"
#include "platform/trace/trace.h"

extern char** environ;

namespace k9::Device {
namespace {
bool gKeepScreenOn = false;
std::optional<bool> gReachableOverride;
std::optional<bool> gBrowserOverride;
bool gHeadless = true;

struct QualityState {
  int level = kQualityMedium;
  unsigned generation = 0;
  int nextId = 1;
  std::vector<std::pair<int, std::function<void(int, bool)>>> listeners;
};
QualityState& Quality() {
  static QualityState q;
  return q;
}

// Launchers started by OpenURL and not reaped yet, with what to do if one reports that it found no browser.
struct Launch {
  pid_t pid = 0;
  std::string url;
  std::function<void(const std::string&)> onLateFailure;
};
struct LauncherState {
  std::vector<Launch> pending;
  std::weak_ptr<int> hookLink;  // alive while the reaping hook is installed on the current engine
};
LauncherState& Launchers() {
  static LauncherState l;
  return l;
}

// Installs the reaping hook on the current engine once; the hook owns the link, so when that engine goes (and
// its hooks with it) the next launch installs it on the engine then current.
void WatchLaunchers() {
  LauncherState& l = Launchers();
  if (!l.hookLink.expired() || !Engine::HasCurrent()) return;
  auto link = std::make_shared<int>(0);
  l.hookLink = link;
  Engine::Current().AddHook(Stage::Input, [link](float) { ReapLaunchers(); });
}

bool IsWebAddress(std::string_view url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }
}  // namespace

void SetKeepScreenOn(bool on) { gKeepScreenOn = on; }
bool keepScreenOn() { return gKeepScreenOn; }

void Quit() {
  if (Engine::HasCurrent()) Engine::Current().Quit();
}

bool OpenURL(std::string_view url, std::function<void(const std::string&)> onLateFailure) {
  Trace::Emit("url", TraceFields{{"value", std::string(url)}});
  if (!IsWebAddress(url)) {
    LogWarning("OpenURL: refused an address that is not http or https: " + std::string(url));
    return false;
  }
  if (gBrowserOverride) return *gBrowserOverride;
  if (gHeadless) return true;
  std::string arg(url);
  char prog[] = "xdg-open";
  std::vector<char*> argv{prog, arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) {
    LogWarning("OpenURL: xdg-open could not be started");
    return false;
  }
  // xdg-open may stay in the foreground as long as the browser it started (or a prompt it shows): it is never
  // waited for here. A hook reaps it once a frame; a non-zero exit there means it found no program to open the
  // address with, and the caller's onLateFailure tells the player.
  Launchers().pending.push_back(Launch{pid, std::string(url), std::move(onLateFailure)});
  WatchLaunchers();
  return true;
}

size_t ReapLaunchers() {
  LauncherState& l = Launchers();
  std::vector<Launch> failed;
  for (size_t i = 0; i < l.pending.size();) {
    int status = 0;
    pid_t r = waitpid(l.pending[i].pid, &status, WNOHANG);
    if (r == 0) {
      ++i;
      continue;
    }
    // r < 0: the child is gone already (someone reaped it); nothing is known of its exit, so nothing is said.
    bool ok = r < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (!ok) {
      LogWarning("OpenURL: xdg-open found no browser for " + l.pending[i].url);
      failed.push_back(std::move(l.pending[i]));
    }
    l.pending.erase(l.pending.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (Launch& f : failed)  // after the list is settled: a callback may open another address
    if (f.onLateFailure) f.onLateFailure(f.url);
  return l.pending.size();
}

size_t pendingLaunchers() { return Launchers().pending.size(); }

void SetBrowserOverride(std::optional<bool> opens) { gBrowserOverride = opens; }

bool HasNetworkInterfaceUp() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
    unsigned flags = a->ifa_flags;
    up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return up;
}

bool IsNetworkReachable() {
  if (gReachableOverride) return *gReachableOverride;
  const Settings& s = Settings::Current();
  if (s.Has("network")) return s.GetBool("network", true);
  return HasNetworkInterfaceUp();
}
void SetNetworkReachable(bool reachable) { gReachableOverride = reachable; }
void ClearNetworkOverride() { gReachableOverride.reset(); }

bool IsHeadless() { return gHeadless; }
void SetHeadless(bool headless) { gHeadless = headless; }

void SetQualityLevel(int level, bool applyExpensiveChanges) {
  if (level < kQualityLow || level > kQualityHigh) {
    LogWarning("SetQualityLevel: level " + std::to_string(level) + " is outside 0..2; clamped");
    level = std::clamp(level, kQualityLow, kQualityHigh);
  }
  QualityState& q = Quality();
  if (q.level == level) return;
  q.level = level;
  ++q.generation;
  Trace::Emit("quality", TraceFields{{"value", level}});
  auto listeners = q.listeners;  // a listener may remove itself
  for (auto& [id, fn] : listeners) fn(level, applyExpensiveChanges);
}
int qualityLevel() { return Quality().level; }
unsigned qualityGeneration() { return Quality().generation; }
int AddQualityListener(std::function<void(int, bool)> fn) {
  QualityState& q = Quality();
  q.listeners.emplace_back(q.nextId, std::move(fn));
  return q.nextId++;
}
void RemoveQualityListener(int id) {
  std::erase_if(Quality().listeners, [id](const auto& e) { return e.first == id; });
}
void ResetQuality() {
  QualityState& q = Quality();
  q.level = kQualityMedium;
  q.listeners.clear();
}

std::string platform() { return Settings::Current().platform(); }
bool IsPhone() { return Settings::Current().IsPhone(); }

}  // namespace k9::Device
