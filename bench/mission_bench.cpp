// Whole missions headless, without rendering, on the simulated clock: how many simulated mission seconds run
// per wall-clock second. The start-up (engine, boot scene), the scene build (content, navigation mesh), the play
// and the tear-down are timed apart. Five runs of each mission; printed with their goals:
//   scene build ≤ 150 ms (median; the navigation mesh read from the cache the first run wrote, the first run's
//     build without it printed beside),
//   the whole mission, start-up to tear-down, ≥ 300 × real time (median),
//   the play alone ≥ 1,000 × real time (at the minimum of the five).
// Counters: sim_x_realtime (simulated seconds / wall seconds of play), build_ms, whole_x_realtime,
// allocs_per_frame (operator new calls during the play, per frame, the scene's first frames included).
// Then the steady frame: with the bot playing and the opening past, how many heap allocations a frame makes
// (goal 0), printed as "allocations per frame in play (mission N): ...".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "app/scenes.h"
#include "figures.h"
#include "game/game_manager.h"
#include "mission/bot.h"
#include "mission/gameplay_scene.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/paths.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"

namespace {

using k9::bench::Load;
using k9::bench::Median;
using k9::bench::Span;

using namespace k9;
using Clock = std::chrono::steady_clock;

// Plays one mission to its outcome: simulated seconds, and wall seconds of the start-up, build, play, tear-down.
struct Run {
  double simulated = 0, play = 0, build = 0, startup = 0, teardown = 0;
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

// The navigation-mesh cache of the mission runs: emptied once per benchmark, so that its first run builds the
// mesh and the others read it, as a player's second start of a mission does.
std::filesystem::path BenchCacheDir() { return std::filesystem::temp_directory_path() / "k9-mission-bench-cache"; }
void EmptyCache() {
  std::filesystem::remove_all(BenchCacheDir());
  Paths::SetCacheDir(BenchCacheDir());
}

Run PlayMission(int mission, bool withBot) {
  Log::SetConsole(false);
  auto dir = std::filesystem::temp_directory_path() / "k9-mission-bench";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Prefs::Install(PrefStore::Open(dir / "prefs.db"));
  Run run;
  auto s0 = Clock::now();
  auto t3 = s0;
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
    run.startup = std::chrono::duration<double>(t0 - s0).count();
    bot.reset();
    t3 = Clock::now();
  }
  Prefs::Uninstall();
  run.teardown = std::chrono::duration<double>(Clock::now() - t3).count();
  return run;
}

// The five runs of one mission against the goals, one line a goal: min / median / max, the goal and the ratio of
// the figure the goal is judged at to it (a build ratio under 1 and a speed ratio over 1 meet it).
void PrintGoals(const std::string& what, const std::vector<Run>& runs) {
  std::vector<double> build, whole, play;
  for (size_t i = 0; i < runs.size(); ++i) {
    const Run& r = runs[i];
    if (i > 0) build.push_back(1000 * r.build);  // the first run builds the cache
    whole.push_back(r.simulated / (r.startup + r.build + r.play + r.teardown));
    play.push_back(r.simulated / r.play);
  }
  const Run& first = runs.front();
  std::printf(
      "%s, %zu runs (min / median / max): scene build %s ms, goal <= 150 ms at the median, ratio %.2f (first run, "
      "navigation mesh built and cached: %.0f ms; start-up %.0f ms, tear-down %.0f ms)\n",
      what.c_str(), runs.size(), Span(build).c_str(), Median(build) / 150.0, 1000 * first.build, 1000 * first.startup,
      1000 * first.teardown);
  std::printf("%s: whole mission with start-up %s x real time, goal >= 300 x at the median, ratio %.2f\n", what.c_str(),
              Span(whole).c_str(), Median(whole) / 300.0);
  std::printf("%s: play alone %s x real time, goal >= 1000 x at the minimum, ratio %.2f\n", what.c_str(),
              Span(play).c_str(), *std::min_element(play.begin(), play.end()) / 1000.0);
}

// Counters over the runs (the cached builds only for build_ms) and the goal lines.
void Report(benchmark::State& state, const std::string& what, const std::vector<Run>& runs) {
  double simulated = 0, play = 0, build = 0, whole = 0;
  long long frames = 0, allocations = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    const Run& r = runs[i];
    simulated += r.simulated, play += r.play, frames += r.frames, allocations += r.allocations;
    whole += r.startup + r.build + r.play + r.teardown;
    if (i > 0) build += r.build;
  }
  state.counters["sim_x_realtime"] = play > 0 ? simulated / play : 0;
  state.counters["whole_x_realtime"] = whole > 0 ? simulated / whole : 0;
  state.counters["sim_seconds"] = simulated / static_cast<double>(runs.size());
  state.counters["build_ms"] = runs.size() > 1 ? 1000 * build / static_cast<double>(runs.size() - 1) : 0;
  state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
  PrintGoals(what, runs);
}

constexpr int kRuns = 5;

// A player who does nothing: mission 2 runs its whole 120 s countdown and fails.
void BM_MissionIdleToCountdownEnd(benchmark::State& state) {
  std::vector<Run> runs;
  EmptyCache();
  for (auto _ : state) runs.push_back(PlayMission(2, false));
  Report(state, "mission 2 (nobody plays)", runs);
}
BENCHMARK(BM_MissionIdleToCountdownEnd)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

// The bot plays a mission to its end (mission 10: the bag behind the desks, the officer far away; 14: the
// hijacker on the apron).
void BM_MissionBotPlays(benchmark::State& state) {
  const int mission = static_cast<int>(state.range(0));
  std::vector<Run> runs;
  EmptyCache();
  for (auto _ : state) {
    runs.push_back(PlayMission(mission, true));
    if (!runs.back().complete) state.SkipWithError("the bot did not complete the mission");
  }
  Report(state, "mission " + std::to_string(mission) + " (the bot plays)", runs);
}
BENCHMARK(BM_MissionBotPlays)->Arg(10)->Arg(14)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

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
