#include "platform/device/device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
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

bool IsWebAddress(std::string_view url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}
}  // namespace

void SetKeepScreenOn(bool on) { gKeepScreenOn = on; }
bool keepScreenOn() { return gKeepScreenOn; }

void Quit() {
  if (Engine::HasCurrent()) Engine::Current().Quit();
}

bool OpenURL(std::string_view url) {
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
  // xdg-open returns quickly after handing the address over; reap it so that no zombie is left. A non-zero
  // exit means it found no program to open the address with.
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    LogWarning("OpenURL: xdg-open found no browser for " + std::string(url));
    return false;
  }
  return true;
}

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
