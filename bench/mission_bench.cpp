// Whole missions headless, without rendering, on the simulated clock: how many simulated mission seconds run
// per wall-clock second. Goal: at least 1,000 × real time. The scene build (content, navigation mesh) is timed
// apart from the play. Counters: sim_x_realtime (simulated seconds / wall seconds of play), build_ms,
// allocs_per_frame (operator new calls during the play, per frame, the scene's first frames included).
// Then the steady frame: with the bot playing and the opening past, how many heap allocations a frame makes
// (goal 0), printed as "allocations per frame in play (mission N): ...".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "alloc_count.h"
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

namespace {

using namespace k9;
using Clock = std::chrono::steady_clock;

// Plays one mission to its outcome; returns {simulated seconds, wall seconds of play, wall seconds of build}.
struct Run {
  double simulated = 0, play = 0, build = 0;
  long long frames = 0, allocations = 0;  // of the play
  bool complete = false;
};

// An engine with the services a mission needs, headless and with the sound only modelled; its constructor boots
// the game and selects `mission` with the first dog, as the menus would.
struct MissionGame {
  Engine engine;
  InputSystem input{engine};
  UISystem ui{engine};
  AnimSystem anim{engine};
  AudioSystem audio{engine, AudioSystemConfig{.openDevice = false}};
  GameManager* gm = nullptr;

  explicit MissionGame(int mission) {
    RegisterGame(engine);
    SceneManager::LoadScene(kBootScene);
    engine.RunFrames(2);
    gm = GameManager::Instance();
    gm->SelectedLevel = &gm->LevelsDataList[static_cast<size_t>(mission - 1)];
    gm->SelectedDog = &gm->DogsDataList[0];
  }
};

Run PlayMission(int mission, bool withBot) {
  Log::SetConsole(false);
  auto dir = std::filesystem::temp_directory_path() / "k9-mission-bench";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Prefs::Install(PrefStore::Open(dir / "prefs.db"));
  Run run;
  {
    MissionGame game(mission);
    Engine& engine = game.engine;
    GameManager* gm = game.gm;
    auto t0 = Clock::now();
    SceneManager::LoadScene(kGamePlayScene);
    engine.RunFrames(1);
    auto t1 = Clock::now();
    std::unique_ptr<MissionBot> bot;
    if (withBot) bot = std::make_unique<MissionBot>(engine);
    double start = Time::unscaledTime;
    double limit = start + gm->SelectedLevel->TimeSeconds + 20;
    bench::StartCounting();
    while (!gm->IsGameEnded && Time::unscaledTime < limit) {
      engine.Frame();
      ++run.frames;
    }
    run.allocations = bench::StopCounting().newCalls;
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

// A steady frame in play: the bot plays mission N (5: the suspect on the aircraft, 6: the chase along the gates,
// 10: the bag behind the desks); the first seconds (the scene build, the opening fades, the first uploads and
// pools) are let pass, then kSteadyFrames frames are counted. Goal: 0 allocations a frame. Counters:
// new_per_frame, new_bytes_per_frame, malloc_per_frame (C libraries: SDL, Bullet), frames.
constexpr double kSettleSeconds = 7.0;
constexpr int kSteadyFrames = 600;

void BM_SteadyFrameAllocations(benchmark::State& state) {
  const int mission = static_cast<int>(state.range(0));
  Log::SetConsole(false);
  auto dir = std::filesystem::temp_directory_path() / "k9-steady-bench";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  bench::Allocations counted;
  int frames = 0;
  for (auto _ : state) {
    Prefs::Install(PrefStore::Open(dir / "prefs.db"));
    {
      MissionGame game(mission);
      Engine& engine = game.engine;
      GameManager* gm = game.gm;
      SceneManager::LoadScene(kGamePlayScene);
      engine.RunFrames(1);
      MissionBot bot(engine);
      engine.RunFor(kSettleSeconds);
      bench::StartCounting();
      for (frames = 0; frames < kSteadyFrames && !gm->IsGameEnded; ++frames) engine.Frame();
      counted = bench::StopCounting();
    }
    Prefs::Uninstall();
  }
  const double n = frames > 0 ? frames : 1;
  state.counters["frames"] = frames;
  state.counters["new_per_frame"] = static_cast<double>(counted.newCalls) / n;
  state.counters["new_bytes_per_frame"] = static_cast<double>(counted.newBytes) / n;
  state.counters["malloc_per_frame"] = static_cast<double>(counted.mallocCalls) / n;
  std::printf(
      "allocations per frame in play (mission %d): %.2f (goal 0), %.0f bytes; operator new %.2f (%.0f bytes), "
      "malloc %.2f (%.0f bytes); over %d frames from %.0f s\n",
      mission, static_cast<double>(counted.newCalls + counted.mallocCalls) / n,
      static_cast<double>(counted.newBytes + counted.mallocBytes) / n, static_cast<double>(counted.newCalls) / n,
      static_cast<double>(counted.newBytes) / n, static_cast<double>(counted.mallocCalls) / n,
      static_cast<double>(counted.mallocBytes) / n, frames, kSettleSeconds);
  if (frames < kSteadyFrames) state.SkipWithError("the mission ended before the counted frames were over");
}
BENCHMARK(BM_SteadyFrameAllocations)->Arg(5)->Arg(6)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
