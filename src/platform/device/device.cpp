#include "platform/device/device.h"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/trace/trace.h"

extern char** environ;

namespace k9::Device {
namespace {
bool gKeepScreenOn = false;
bool gReachable = true;
bool gHeadless = true;

bool IsWebAddress(std::string_view url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}
}  // namespace

void SetKeepScreenOn(bool on) { gKeepScreenOn = on; }
bool keepScreenOn() { return gKeepScreenOn; }

void Quit() {
  if (Engine::HasCurrent()) Engine::Current().Quit();
}

void OpenURL(std::string_view url) {
  Trace::Emit("url", TraceFields{{"value", std::string(url)}});
  if (!IsWebAddress(url)) {
    LogWarning("OpenURL: refused an address that is not http or https: " + std::string(url));
    return;
  }
  if (gHeadless) return;
  std::string arg(url);
  char prog[] = "xdg-open";
  std::vector<char*> argv{prog, arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) {
    LogWarning("OpenURL: xdg-open could not be started");
    return;
  }
  // xdg-open returns quickly after handing the address over; reap it so that no zombie is left.
  int status = 0;
  waitpid(pid, &status, 0);
}

bool IsNetworkReachable() { return gReachable; }
void SetNetworkReachable(bool reachable) { gReachable = reachable; }
bool IsHeadless() { return gHeadless; }
void SetHeadless(bool headless) { gHeadless = headless; }

}  // namespace k9::Device
