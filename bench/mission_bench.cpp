// Whole missions headless, without rendering, on the simulated clock: how many simulated mission seconds run
// per wall-clock second. Goal: at least 1,000 × real time. The scene build (content, navigation mesh) is timed
// apart from the play. Counters: sim_x_realtime (simulated seconds / wall seconds of play), build_ms,
// allocs_per_frame (operator new calls during the play, per frame: a frame in which nothing happens allocates
// nothing; trace and log events, such as a label's text changing, still do).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>

#include "app/scenes.h"
#include "game/game_manager.h"
#include "mission/bot.h"
#include "mission/gameplay_scene.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"

// Counts every allocation of the process through operator new (the whole benchmark binary shares it).
namespace {
std::atomic<long long> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace k9;
using Clock = std::chrono::steady_clock;

// Plays one mission to its outcome; returns {simulated seconds, wall seconds of play, wall seconds of build}.
struct Run {
  double simulated = 0, play = 0, build = 0;
  long long frames = 0, allocations = 0;  // of the play
  bool complete = false;
};

Run PlayMission(int mission, bool withBot) {
  Log::SetConsole(false);
  auto dir = std::filesystem::temp_directory_path() / "k9-mission-bench";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Prefs::Install(PrefStore::Open(dir / "prefs.db"));
  Run run;
  {
    Engine engine;
    InputSystem input(engine);
    UISystem ui(engine);
    AnimSystem anim(engine);
    AudioSystem audio(engine, AudioSystemConfig{.openDevice = false});
    RegisterGame(engine);
    SceneManager::LoadScene(kBootScene);
    engine.RunFrames(2);
    GameManager* gm = GameManager::Instance();
    gm->SelectedLevel = &gm->LevelsDataList[static_cast<size_t>(mission - 1)];
    gm->SelectedDog = &gm->DogsDataList[0];
    auto t0 = Clock::now();
    SceneManager::LoadScene(kGamePlayScene);
    engine.RunFrames(1);
    auto t1 = Clock::now();
    std::unique_ptr<MissionBot> bot;
    if (withBot) bot = std::make_unique<MissionBot>(engine);
    double start = Time::unscaledTime;
    double limit = start + gm->SelectedLevel->TimeSeconds + 20;
    const long long allocationsBefore = gAllocations.load(std::memory_order_relaxed);
    while (!gm->IsGameEnded && Time::unscaledTime < limit) {
      engine.Frame();
      ++run.frames;
    }
    run.allocations = gAllocations.load(std::memory_order_relaxed) - allocationsBefore;
    auto t2 = Clock::now();
    run.simulated = Time::unscaledTime - start;
    run.play = std::chrono::duration<double>(t2 - t1).count();
    run.build = std::chrono::duration<double>(t1 - t0).count();
    run.complete = bot && bot->outcome() == "complete";
  }
  Prefs::Uninstall();
  return run;
}

void Report(benchmark::State& state, double simulated, double play, double build, int runs, long long frames,
            long long allocations) {
  state.counters["sim_x_realtime"] = play > 0 ? simulated / play : 0;
  state.counters["sim_seconds"] = simulated / runs;
  state.counters["build_ms"] = 1000 * build / runs;
  state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}

// A player who does nothing: mission 2 runs its whole 120 s countdown and fails.
void BM_MissionIdleToCountdownEnd(benchmark::State& state) {
  double sim = 0, play = 0, build = 0;
  long long frames = 0, allocations = 0;
  int runs = 0;
  for (auto _ : state) {
    Run r = PlayMission(2, false);
    sim += r.simulated, play += r.play, build += r.build, ++runs;
    frames += r.frames, allocations += r.allocations;
  }
  Report(state, sim, play, build, runs, frames, allocations);
}
BENCHMARK(BM_MissionIdleToCountdownEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

// The bot plays a mission to its end (mission 10: the bag behind the desks, the officer far away).
void BM_MissionBotPlays(benchmark::State& state) {
  double sim = 0, play = 0, build = 0;
  long long frames = 0, allocations = 0;
  int runs = 0;
  for (auto _ : state) {
    Run r = PlayMission(static_cast<int>(state.range(0)), true);
    if (!r.complete) state.SkipWithError("the bot did not complete the mission");
    sim += r.simulated, play += r.play, build += r.build, ++runs;
    frames += r.frames, allocations += r.allocations;
  }
  Report(state, sim, play, build, runs, frames, allocations);
}
BENCHMARK(BM_MissionBotPlays)->Arg(10)->Arg(14)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
