// Baking ambient occlusion into a prop's vertex colours, against building it plain: props are baked when their
// shared mesh is first made, during a mission's scene build, so the bake must stay a small share of it. The model
// is a row of ten seats of seven parts each (seat, back, two arms, three legs) on a beam, about the parts and
// vertices of the game's larger props. Goal: the bake under a millisecond for it.
#include <benchmark/benchmark.h>

#include "platform/render/mesh_builder.h"

namespace {

k9::MeshBuilder SeatRow() {
  using k9::Vec3;
  k9::MeshBuilder mb;
  const k9::Vec4 seat{0.2f, 0.4f, 0.8f, 1}, steel{0.6f, 0.6f, 0.65f, 1};
  mb.Box({2.75f, 0.25f, 0}, {5.6f, 0.06f, 0.08f}, steel);
  for (int i = 0; i < 10; ++i) {
    const float x = 0.55f * static_cast<float>(i);
    mb.BeveledBox({x, 0.45f, 0}, {0.5f, 0.08f, 0.5f}, 0.02f, seat);
    mb.BeveledBox({x, 0.75f, -0.23f}, {0.5f, 0.55f, 0.06f}, 0.02f, seat);
    for (float s : {-0.26f, 0.26f}) mb.Capsule({x + s, 0.5f, 0.2f}, {x + s, 0.62f, -0.1f}, 0.025f, steel, 8);
    for (float z : {-0.18f, 0.0f, 0.18f}) mb.Cylinder({x, 0, z}, {x, 0.42f, z}, 0.02f, 0.02f, steel, 8, false);
  }
  return mb;
}

void BM_BuildPropPlain(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SeatRow().Build("seat row"));
}
BENCHMARK(BM_BuildPropPlain)->Unit(benchmark::kMicrosecond);

void BM_BuildPropBaked(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SeatRow().BakeOcclusion().Build("seat row"));
}
BENCHMARK(BM_BuildPropBaked)->Unit(benchmark::kMicrosecond);

}  // namespace
