/*
 * Chooses a graphics step for the machine and lowers it when play runs slow. The constructor seeds
 * the governor with the stored step or a guess and applies it; Frame then feeds it frame times,
 * and a step down is stored and applied at once. Once playerChose_ is set, Frame does nothing
 * more.
 */
#include "app/auto_quality.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>

#include "game/pref_keys.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/render/renderer.h"

namespace k9 {

MachineInfo ThisMachine(const Renderer& renderer) {
  MachineInfo m;
  m.softwareRasteriser = renderer.softwareRasteriser();
  cpu_set_t set;
  CPU_ZERO(&set);
  // Counts the cores in this process's affinity mask, so a process pinned to 2 of 16 cores gets 2;
  // a failed call counts as 1.
  m.threads = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  if (const char* lp = std::getenv("LP_NUM_THREADS"); lp && std::atoi(lp) > 0)
    m.threads = std::min(m.threads, std::atoi(lp));
  return m;
}

AutoQuality::AutoQuality(Renderer& renderer)
    : renderer_(renderer), governor_(StoredAutomaticStep(ThisMachine(renderer))) {
  playerChose_ = PlayerChoseQuality();
  if (playerChose_) return;
  if (!Prefs::HasKey(PrefKeys::AutoQuality)) {
    const MachineInfo m = ThisMachine(renderer);
    StoreAutomaticStep(governor_.step(),
                       std::string(m.softwareRasteriser ? "drawn by the processor" : "graphics chip") + ", " +
                           std::to_string(m.threads) + " threads");
  }
  Apply(governor_.step());
  renderer_.SetWarmLowQuality(measuring());
}

void AutoQuality::Apply(int step) {
  const QualityStep s = kQualitySteps[step];
  Device::SetQualityLevel(s.level, true);
  renderer_.SetWorldScaleLimit(s.worldScale);
}

void AutoQuality::Frame(double ms, bool inPlay) {
  if (playerChose_) return;
  if (PlayerChoseQuality()) {
    playerChose_ = true;
    renderer_.SetWorldScaleLimit(1.0f);
    renderer_.SetWarmLowQuality(false);
    return;
  }
  if (!inPlay || governor_.done()) return;
  const bool stepped = governor_.AddFrame(ms);
  // Measuring can end without a step; that result is stored too, and the done() test above keeps
  // later frames from storing it again.
  if (!stepped && !governor_.done()) return;
  const std::string why = GovernorReason(governor_);
  StoreAutomaticStep(governor_.step(), why);
  renderer_.SetWarmLowQuality(measuring());
  if (stepped) {
    LogInfo("quality: " + why + "; now " + QualityStepName(governor_.step()));
    Apply(governor_.step());
  }
}

}  // namespace k9
