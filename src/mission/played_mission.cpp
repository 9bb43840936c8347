/*
 * Keeps one mission's outcome, fed by trace events from construction to destruction. A "GamePlay"
 * scene event wipes the record before the callback runs, so a Begin made inside the callback
 * holds; the first non-empty outcome then stays until the next wipe.
 */
#include "mission/played_mission.h"

#include "platform/core/time.h"
#include "platform/trace/trace.h"

namespace k9 {

PlayedMission::PlayedMission(std::function<void()> onNewMission) : onNewMission_(std::move(onNewMission)) {
  listener_ = Trace::AddListener(
      [this](const nlohmann::ordered_json& e) {
        if (e.value("ev", "") == "scene" && e.value("name", "") == "GamePlay") {
          Clear();
          if (onNewMission_) onNewMission_();
          return;
        }
        if (!outcome_.empty() || e.value("ev", "") != "mission") return;
        outcome_ = e.value("outcome", "");
        outcomeAt_ = Time::time;
        // Without a Begin the time taken is 0; play begun at 12 and ended at 50 gives 38.
        timeTaken_ = playStart_ >= 0 ? Time::time - playStart_ : 0;
      },
      {"scene", "mission"});  // the only events it reads: the others need not be built for it
}

PlayedMission::~PlayedMission() { Trace::RemoveListener(listener_); }

bool PlayedMission::TakeReport() {
  if (outcome_.empty() || reported_) return false;
  reported_ = true;
  return true;
}

void PlayedMission::Clear() {
  outcome_.clear();
  timeTaken_ = 0;
  outcomeAt_ = playStart_ = -1;
  reported_ = false;
}

}  // namespace k9
