/*
 * Times play in windows of frames and walks down a ladder of quality steps until one holds the
 * target or the last is reached. The caller feeds AddFrame and applies step() when it returns
 * true, since the frames after the settling ones are judged as that step's own. The outcome is
 * kept in the preferences, and GraphicsChoiceLine words it from there unless the player has saved
 * a level.
 */
#include "settings/quality_governor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/pref_keys.h"
#include "platform/prefs/prefs.h"

namespace k9 {

int FirstQualityStep(const MachineInfo& machine) { return machine.softwareRasteriser && machine.threads <= 4 ? 2 : 1; }

QualityGovernor::QualityGovernor(int step, double targetMs)
    : step_(std::clamp(step, 0, kQualityStepCount - 1)), targetMs_(targetMs) {
  window_.reserve(kWindowFrames);
}

bool QualityGovernor::AddFrame(double ms) {
  if (done_) return false;
  if (skip_ > 0) {
    --skip_;
    return false;
  }
  window_.push_back(ms);
  if (static_cast<int>(window_.size()) < kWindowFrames) return false;
  std::sort(window_.begin(), window_.end());
  // With 60 sorted frames the index is 60 * 95 / 100 = 57, the 58th fastest, so two slow outliers
  // in a window cannot force a step down.
  lastP95_ = window_[window_.size() * 95 / 100];
  measuredStep_ = step_;
  window_.clear();
  // At the default target the limit is 33.3 * 0.85 = 28.3 ms, so a window at 30 ms still steps
  // down.
  if (lastP95_ <= targetMs_ * kHeadroom || step_ == kQualityStepCount - 1) {
    done_ = true;
    return false;
  }
  ++step_;
  skip_ = kSettleFrames;
  return true;
}

std::string QualityStepName(int step) {
  const QualityStep s = kQualitySteps[std::clamp(step, 0, kQualityStepCount - 1)];
  std::string name = s.level == 2 ? "HIGH" : s.level == 1 ? "MEDIUM" : "LOW";
  if (s.worldScale < 1.0f)
    name += " AT " + std::to_string(static_cast<int>(std::lround(s.worldScale * 100))) + " % SIZE";
  return name;
}

int StoredAutomaticStep(const MachineInfo& machine) {
  const int stored = Prefs::GetInt(PrefKeys::AutoQuality, -1);
  // An index outside the ladder counts as nothing stored.
  return stored >= 0 && stored < kQualityStepCount ? stored : FirstQualityStep(machine);
}

void StoreAutomaticStep(int step, const std::string& why) {
  Prefs::SetInt(PrefKeys::AutoQuality, std::clamp(step, 0, kQualityStepCount - 1));
  Prefs::SetString(PrefKeys::AutoQualityWhy, why);
}

bool PlayerChoseQuality() { return Prefs::HasKey(PrefKeys::Quality); }

std::string GovernorReason(const QualityGovernor& g) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.0f ms frames at %s, target %.0f", g.lastP95(),
                QualityStepName(g.measuredStep()).c_str(), QualityGovernor::kTargetMs);
  return buf;
}

std::string GraphicsChoiceLine() {
  if (PlayerChoseQuality()) {
    const int level = Prefs::GetInt(PrefKeys::Quality, 1);
    return std::string("GRAPHICS: ") + (level == 2 ? "HIGH" : level == 1 ? "MEDIUM" : "LOW") + " (YOUR CHOICE)";
  }
  const int stored = Prefs::GetInt(PrefKeys::AutoQuality, -1);
  if (stored < 0) return "GRAPHICS: PICKED IN THE FIRST SECONDS OF A MISSION";
  const std::string why = Prefs::GetString(PrefKeys::AutoQualityWhy, "");
  return "GRAPHICS: " + QualityStepName(stored) + ", AUTOMATIC" + (why.empty() ? "" : ": " + why);
}

}  // namespace k9
