// Whole missions headless, without rendering, on the simulated clock: how many simulated mission seconds run
// per wall-clock second. Goal: at least 1,000 × real time. The scene build (content, navigation mesh) is timed
// apart from the play. Counters: sim_x_realtime (simulated seconds / wall seconds of play), build_ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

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
    while (!gm->IsGameEnded && Time::unscaledTime < limit) engine.Frame();
    auto t2 = Clock::now();
    run.simulated = Time::unscaledTime - start;
    run.play = std::chrono::duration<double>(t2 - t1).count();
    run.build = std::chrono::duration<double>(t1 - t0).count();
    run.complete = bot && bot->outcome() == "complete";
  }
  Prefs::Uninstall();
  return run;
}

void Report(benchmark::State& state, double simulated, double play, double build, int runs) {
  state.counters["sim_x_realtime"] = play > 0 ? simulated / play : 0;
  state.counters["sim_seconds"] = simulated / runs;
  state.counters["build_ms"] = 1000 * build / runs;
}

// A player who does nothing: mission 2 runs its whole 120 s countdown and fails.
void BM_MissionIdleToCountdownEnd(benchmark::State& state) {
  double sim = 0, play = 0, build = 0;
  int runs = 0;
  for (auto _ : state) {
    Run r = PlayMission(2, false);
    sim += r.simulated, play += r.play, build += r.build, ++runs;
  }
  Report(state, sim, play, build, runs);
}
BENCHMARK(BM_MissionIdleToCountdownEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

// The bot plays a mission to its end (mission 10: the bag behind the desks, the officer far away).
void BM_MissionBotPlays(benchmark::State& state) {
  double sim = 0, play = 0, build = 0;
  int runs = 0;
  for (auto _ : state) {
    Run r = PlayMission(static_cast<int>(state.range(0)), true);
    if (!r.complete) state.SkipWithError("the bot did not complete the mission");
    sim += r.simulated, play += r.play, build += r.build, ++runs;
  }
  Report(state, sim, play, build, runs);
}
BENCHMARK(BM_MissionBotPlays)->Arg(10)->Arg(14)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
