// The automatic graphics choice, for a player who has not made one. A first guess from the machine (a software
// rasteriser with few threads starts low), then the first seconds of play are timed and the quality is stepped
// down, and past the low level the world's share of the window's pixels, until frames hold the target. The
// choice and why it was made are stored ("_autoQuality", "_autoQualityWhy") for the next start and shown on the
// DISPLAY page; a level the player saves ("_Quality") always wins and stops the measuring.
//
// QualityGovernor is the stepping alone, fed frame times by its caller (the application's loop in play, a test
// with made-up times); main thread only.
#pragma once
#include <iterator>
#include <string>
#include <vector>

namespace k9 {

// One rung of the ladder: a quality level and the largest share of the window's size the world is drawn at
// (the level's own scale when that is smaller).
struct QualityStep {
  int level;
  float worldScale;
};
// Best first. The last three draw the low level's world at half, 40 % and a third of the window's size: the
// last for a processor of two cores drawing without a GPU, where a busy mission still misses at 40 %.
inline constexpr QualityStep kQualitySteps[] = {{2, 1.0f}, {1, 1.0f}, {0, 1.0f}, {0, 0.5f}, {0, 0.4f}, {0, 0.33f}};
inline constexpr int kQualityStepCount = static_cast<int>(std::size(kQualitySteps));

// What the first guess goes by: whether the GL draws on the processor, and how many threads it has there.
struct MachineInfo {
  bool softwareRasteriser = false;
  int threads = 1;
};
// The step a first start begins on: low where a software rasteriser has four threads or fewer, else medium.
int FirstQualityStep(const MachineInfo& machine);

class QualityGovernor {
 public:
  static constexpr double kTargetMs = 1000.0 / 30.0;
  // Frames left out after the start and after each step (the new targets are made, shaders built), then the
  // frames one verdict is taken over; its 95th percentile must hold the target.
  static constexpr int kSettleFrames = 20;
  static constexpr int kWindowFrames = 60;
  // The first seconds of a mission are seldom its busiest: a step is kept only with this much of the target to
  // spare.
  static constexpr double kHeadroom = 0.85;

  explicit QualityGovernor(int step, double targetMs = kTargetMs);
  // One frame of play took `ms`. True when this frame's verdict stepped down: apply step() now.
  bool AddFrame(double ms);
  int step() const { return step_; }
  // Measuring is over: the frames held the target (with the headroom), or there is no lower step.
  bool done() const { return done_; }
  // The 95th percentile of the last full window (0 before one), and the step it was measured at.
  double lastP95() const { return lastP95_; }
  int measuredStep() const { return measuredStep_; }

 private:
  int step_;
  double targetMs_;
  int skip_ = kSettleFrames;
  std::vector<double> window_;
  bool done_ = false;
  double lastP95_ = 0;
  int measuredStep_ = -1;
};

// "LOW", "MEDIUM", "HIGH", with " AT 50 % SIZE" when the step shrinks the world.
std::string QualityStepName(int step);

// The stored automatic choice: the step ("_autoQuality"), else the first guess for `machine`.
int StoredAutomaticStep(const MachineInfo& machine);
void StoreAutomaticStep(int step, const std::string& why);
// True once the player saved a level of their own.
bool PlayerChoseQuality();
// The governor's verdict in words, for the DISPLAY page: e.g. "41 ms frames at MEDIUM, target 33".
std::string GovernorReason(const QualityGovernor& g);
// The DISPLAY page's line: "GRAPHICS: MEDIUM (YOUR CHOICE)", or the automatic step and why it was picked:
// "GRAPHICS: LOW, AUTOMATIC: 41 ms frames at MEDIUM, target 33".
std::string GraphicsChoiceLine();

}  // namespace k9
