// Physics and navigation benchmarks: one fixed step of a busy mission (200 colliders, 20 agents walking a
// 100 m × 100 m navigation mesh), and building that mesh. Goal: at most 0.5 ms a step on one core.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh.h"
#include "platform/physics/physics.h"

namespace {

using namespace k9;

// Walks an agent from one seeded random point of the floor to the next, for ever.
int gPathsAsked = 0;

class Wanderer final : public Component {
 public:
  uint32_t seed = 1;
  void Update() override {
    auto* agent = GetComponent<NavAgent>();
    if (agent->pathPending() || agent->hasPath()) return;
    if (agent->SetDestination({Next() * 90 - 45, 0, Next() * 90 - 45})) ++gPathsAsked;
  }

 private:
  float Next() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  }
};

// The scene: a 100 m floor, 140 pillars and desks, 20 trigger volumes, 19 loose crates, 20 walking people
// (each a capsule on a kinematic body): 200 colliders.
NavBuildInput BuildScene() {
  NavBuildInput nav;
  nav.name = "bench-airport";
  GameObject* floor = GameObject::Create("floor");
  floor->transform().SetLocalPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
  nav.AddWalkableBox({0, -0.5f, 0}, {100, 1, 100});
  for (int i = 0; i < 140; ++i) {
    Vec3 at{static_cast<float>(i % 14) * 7 - 45.5f, 1, static_cast<float>(i / 14) * 9 - 40.5f};
    Vec3 size = (i % 3 == 0) ? Vec3{0.8f, 2, 0.8f} : Vec3{2.5f, 2, 1};
    GameObject* go = GameObject::Create("obstacle");
    go->transform().SetLocalPosition(at);
    go->AddComponent<BoxCollider>()->SetSize(size);
    nav.AddObstacleBox(at, size);
  }
  for (int i = 0; i < 20; ++i) {
    GameObject* go = GameObject::Create("volume");
    go->tag = "MetalDetector";
    go->transform().SetLocalPosition({static_cast<float>(i % 5) * 20 - 40, 1, static_cast<float>(i / 5) * 20 - 35});
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize({4, 2, 4});
    box->SetTrigger(true);
  }
  for (int i = 0; i < 19; ++i) {
    GameObject* go = GameObject::Create("crate");
    go->transform().SetLocalPosition({static_cast<float>(i) * 4 - 38, 0.5f, 47});
    go->AddComponent<BoxCollider>()->SetSize({0.8f, 0.8f, 0.8f});
    go->AddComponent<RigidBody>()->mass = 20;
  }
  return nav;
}

void AddWalkers() {
  for (int i = 0; i < 20; ++i) {
    GameObject* go = GameObject::Create("traveller");
    go->transform().SetLocalPosition({static_cast<float>(i) * 4 - 40, 0, -44});
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.3f);
    capsule->SetHeight(1.8f);
    capsule->SetCenter({0, 0.9f, 0});
    go->AddComponent<RigidBody>()->isKinematic = true;
    auto* agent = go->AddComponent<NavAgent>();
    agent->speed = 3.5f;
    agent->autoBraking = false;
    go->AddComponent<Wanderer>()->seed = static_cast<uint32_t>(i + 1);
  }
}

void BM_FixedStepWith200CollidersAnd20Agents(benchmark::State& state) {
  Log::SetConsole(false);
  // 50 frames a second: every frame holds exactly one fixed step and one agent update.
  Engine engine(EngineConfig{std::make_unique<SimulatedClock>(50.0)});
  NavBuildInput nav = BuildScene();
  if (!NavMesh::Build(nav)) state.SkipWithError("navigation mesh did not build");
  AddWalkers();
  engine.RunFrames(50);  // settle the crates, start every walk
  gPathsAsked = 0;
  for (auto _ : state) engine.Frame();
  // Paths asked for per second of game time: shows that the agents really walk and arrive.
  state.counters["paths_per_s"] = gPathsAsked / (static_cast<double>(state.iterations()) * 0.02);
  state.SetLabel(std::to_string(Physics::colliderCount()) + " colliders, 20 agents");
  state.counters["us_per_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FixedStepWith200CollidersAnd20Agents)->Unit(benchmark::kMicrosecond);

void BM_BuildNavMesh100m(benchmark::State& state) {
  Log::SetConsole(false);
  Engine engine;
  NavBuildInput nav = BuildScene();
  for (auto _ : state) benchmark::DoNotOptimize(NavMesh::Build(nav));
}
BENCHMARK(BM_BuildNavMesh100m)->Unit(benchmark::kMillisecond);

}  // namespace
