// AutoQuality: the automatic graphics choice for one session in a window (see settings/quality_governor.h). At
// start it applies the stored step, or the first guess for this machine; then it times the frames of play and
// applies and stores each step down the governor takes. The player's own saved level always wins: from the
// moment one is stored it measures nothing and leaves the world at the level's own size.
#pragma once
#include <string>

#include "settings/quality_governor.h"

namespace k9 {

class Renderer;

// The machine as the first guess sees it: the renderer's rasteriser and the processor threads it may use (this
// process's cores, at most LP_NUM_THREADS where that is set).
MachineInfo ThisMachine(const Renderer& renderer);

class AutoQuality {
 public:
  explicit AutoQuality(Renderer& renderer);
  // One frame took `ms` of work (pacing left out); `inPlay`: a mission was being played (not paused, no menu).
  void Frame(double ms, bool inPlay);
  bool measuring() const { return !governor_.done() && !playerChose_; }
  int step() const { return governor_.step(); }

 private:
  void Apply(int step);
  Renderer& renderer_;
  QualityGovernor governor_;
  bool playerChose_ = false;
};

}  // namespace k9
