// Time: the clocks game code reads. Set by the engine at the start of each frame; never read the wall clock.
//   Time::time          game seconds since start (scaled)
//   Time::unscaledTime  real seconds since start
//   Time::deltaTime     game seconds of this frame (real delta, at most maximumDeltaTime, times the time scale)
//   Time::timeScale     1 at start; 0 pauses game time. Assigning it writes a `timescale` trace event.
#pragma once

namespace k9 {

class TimeScale {
 public:
  operator float() const { return value_; }
  TimeScale& operator=(float value);
  // Back to 1 without a trace event (a new engine).
  void Reset() { value_ = 1.0f; }

 private:
  float value_ = 1.0f;
};

struct Time {
  static inline double time = 0;
  static inline double unscaledTime = 0;
  static inline float deltaTime = 0;
  static inline float unscaledDeltaTime = 0;
  static inline double fixedTime = 0;
  static inline constexpr float fixedDeltaTime = 0.02f;
  static inline float maximumDeltaTime = 0.1f;
  static inline long long frameCount = 0;
  static inline TimeScale timeScale;
  // Back to zero with a time scale of 1 (a new engine).
  static void Reset();
};

}  // namespace k9
