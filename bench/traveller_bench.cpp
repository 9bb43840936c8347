// Walking travellers: the cost of a frame with many of them walking their rounds (solid, kinematic, animated),
// against the same objects standing. Their legs are planned once at start, so a walking frame should cost
// little more than a standing one: no navigation query and no allocation in Update.
#include <benchmark/benchmark.h>

#include <string>

#include "mission/traveller.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/nav/nav_mesh.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace {

using namespace k9;

// `count` people on a 100 m floor, each with a round of four points (or none: standing).
void Populate(int count, bool walking) {
  NavBuildInput input;
  input.AddWalkableBox({0, -0.25f, 0}, {100, 0.5f, 100});
  NavMesh::Build(input);
  GameObject* floor = GameObject::Create("Floor");
  floor->transform().SetPosition({0, -0.25f, 0});
  floor->AddComponent<BoxCollider>()->SetSize({100, 0.5f, 100});
  for (int i = 0; i < count; ++i) {
    float x = -45.0f + static_cast<float>(i % 10) * 9.0f, z = -45.0f + static_cast<float>(i / 10 % 10) * 9.0f;
    GameObject* man = GameObject::Create("Traveller" + std::to_string(i));
    man->transform().SetPosition({x, 0, z});
    auto* capsule = man->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.3f), capsule->SetHeight(1.8f), capsule->SetCenter({0, 0.9f, 0});
    man->AddComponent<RigidBody>()->isKinematic = true;
    man->AddComponent<Animator>()->kind = AnimKind::Suspect;
    auto* t = man->AddComponent<Traveller>();
    if (walking) t->points = {{x, 0, z}, {x + 6, 0, z}, {x + 6, 0, z + 6}, {x, 0, z + 6}};
    t->pause = 0.5f;
  }
}

void BM_FrameWithTravellers(benchmark::State& state) {
  Log::SetConsole(false);
  Engine engine;
  AnimSystem anim(engine);
  Populate(static_cast<int>(state.range(0)), state.range(1) != 0);
  engine.RunFrames(2);  // past Start: the rounds are planned
  for (auto _ : state) engine.Frame();
  state.SetLabel(std::to_string(state.range(0)) + (state.range(1) ? " walking" : " standing"));
}
BENCHMARK(BM_FrameWithTravellers)->Args({100, 0})->Args({100, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
