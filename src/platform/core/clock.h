// Clocks: where the real time of each frame comes from. The system clock reads the steady clock; the simulated
// clock advances by a fixed step every frame (60 frames per second unless set), so runs are reproducible.
#pragma once
#include <chrono>

namespace k9 {

class Clock {
 public:
  virtual ~Clock() = default;
  // Real seconds since the previous call (0 on the first call).
  virtual double Tick() = 0;
};

class SimulatedClock final : public Clock {
 public:
  explicit SimulatedClock(double framesPerSecond = 60.0) : step_(1.0 / framesPerSecond) {}
  double Tick() override { return first_ ? (first_ = false, 0.0) : step_; }
  double step() const { return step_; }

 private:
  double step_;
  bool first_ = true;
};

class SystemClock final : public Clock {
 public:
  double Tick() override {
    auto now = std::chrono::steady_clock::now();
    if (first_) {
      first_ = false;
      last_ = now;
      return 0.0;
    }
    double dt = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return dt;
  }
  // Forgets the time that passed since the last tick (after a minimised window, so nothing lurches).
  void Skip() { first_ = true; }

 private:
  std::chrono::steady_clock::time_point last_;
  bool first_ = true;
};

}  // namespace k9
