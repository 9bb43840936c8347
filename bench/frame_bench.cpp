// Frame-loop benchmarks: the cost of one frame with many updating components, and with many pending delayed
// calls. The goal for 1,000 updating objects is at most 20 µs a frame on one core.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace {

using namespace k9;

// A typical small behaviour: moves its object a little every frame.
class Spinner final : public Component {
 public:
  void Update() override {
    transform()->SetLocalPosition(transform()->localPosition() + Vec3(Time::deltaTime * speed, 0, 0));
  }
  float speed = 1.0f;
};

void BM_FrameWithUpdatingObjects(benchmark::State& state) {
  Log::SetConsole(false);
  Engine engine;
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) GameObject::Create("spinner")->AddComponent<Spinner>();
  engine.RunFrames(2);  // past Start
  for (auto _ : state) engine.Frame();
  state.SetLabel(std::to_string(count) + " objects");
}
BENCHMARK(BM_FrameWithUpdatingObjects)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithPendingDelayedCalls(benchmark::State& state) {
  Log::SetConsole(false);
  Engine engine;
  auto* holder = GameObject::Create("holder")->AddComponent<Spinner>();
  const auto count = static_cast<int>(state.range(0));
  int fired = 0;
  // Due far in the future: the frame must not pay for calls that are not due.
  for (int i = 0; i < count; ++i) holder->Invoke("Later", 1e6f + static_cast<float>(i), [&fired] { ++fired; });
  engine.RunFrames(2);
  for (auto _ : state) engine.Frame();
  benchmark::DoNotOptimize(fired);
  state.SetLabel(std::to_string(engine.pendingInvokeCount()) + " pending calls");
}
BENCHMARK(BM_FrameWithPendingDelayedCalls)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
