// Frame time of the art showcase and of a mission in play (mission 6, the bot chasing the thief along the gates)
// at 1280×720 on Mesa's software renderer (SDL's offscreen EGL surface), against
// the same run's empty frame (clear, copy to the window, swap). Reports the median and 95th percentile of each,
// in milliseconds, and the ratio of the medians. Each frame ends with glFinish so that the GPU work is counted.
// Then, to say where the time goes: what the timed frames drew on average (meshes in view, left out behind
// walls, world triangles), and over more frames with a glFinish after every pass, each pass's wall time and
// processor time on the main thread (which sets up every triangle) and on the rasteriser's threads. Last, the
// heap allocations of a rendered mission frame on the main thread (goal 0), printed as "allocations per frame in
// play (mission 6, rendered): ...". The mission frame also prints the frame-cost goals: "goal 1" the full frame
// against the same frame flat-shaded, alternating frame by frame; "goal 2" the work of a frame against its budget
// (the frame is drawn straight to the window, as the game in a window draws it), averaged and at the worst frame
// of the play: every frame drawn from 7 s in to 2.5 s past the outcome. BM_TwoCoreMissions prints "goal
// 3": every mission at the quality the game picks on first start, each in a child process on cores 0 and 1 with
// LP_NUM_THREADS=2, the worst 95th percentile against 33 ms.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include <sys/resource.h>
#include <time.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <sched.h>
#include <unistd.h>

#include "alloc_count.h"
#include "app/auto_quality.h"
#include "app/scenes.h"
#include "app/window.h"
#include "art/showcase.h"
#include "figures.h"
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
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"

namespace {

using k9::bench::Load;
using k9::bench::Median;
using k9::bench::Span;

using namespace k9;

struct Figures {
  double median = 0, p95 = 0;
};

// With `scene` and `renderer` given, also prints what the timed frames drew on average: meshes in view, those
// left out behind walls, and the world pass's triangles.
Figures Measure(Engine& engine, Window& window, int frames, const char* scene = nullptr,
                const Renderer* renderer = nullptr) {
  std::vector<double> ms;
  double objects = 0, occluded = 0, worldTriangles = 0;
  ms.reserve(static_cast<size_t>(frames));
  for (int i = 0; i < 10; ++i) {  // warm up: uploads, glyph atlases, shader compiles on first use
    engine.Frame();
    window.Present();
  }
  glFinish();
  for (int i = 0; i < frames; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    engine.Frame();
    window.Present();
    glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    if (renderer) {
      const RenderStats& st = renderer->stats();
      objects += st.objects + st.occluded;
      occluded += st.occluded;
      worldTriangles += st.passTriangles[RenderStats::kOpaque] + st.passTriangles[RenderStats::kTransparent];
    }
  }
  if (scene && renderer)
    std::printf(
        "timed frames of %s (mean): %.0f meshes in view, %.0f of them left out behind walls; world pass "
        "%.0f triangles\n",
        scene, objects / frames, occluded / frames, worldTriangles / frames);
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

// Where the time of a frame goes: `frames` more frames with a glFinish after every pass (slower than the
// measured frames, whose passes overlap a little), averaged; the rest of the engine frame is the game's own work
// (simulation, animation, interface layout) and the swap is the window's.
void PrintPasses(const char* scene, Engine& engine, Window& window, Renderer& renderer, int frames) {
  double pass[RenderStats::kPassCount] = {}, passCpu[RenderStats::kPassCount] = {},
         passOther[RenderStats::kPassCount] = {}, total = 0, swap = 0, triangles[RenderStats::kPassCount] = {};
  // Processor time of every thread (the rasteriser's too): the work a frame takes, which other programs on the
  // machine disturb less than the wall time.
  auto Cpu = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
            static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3);
  };
  auto ThisThread = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
  };
  glFinish();
  const double cpu0 = Cpu(), main0 = ThisThread();
  for (int i = 0; i < frames; ++i) {
    engine.Frame();
    window.Present();
  }
  glFinish();
  const double work = (Cpu() - cpu0) / frames, mainWork = (ThisThread() - main0) / frames;
  renderer.SetPassTiming(true);
  for (int i = 0; i < frames; ++i) {
    glFinish();
    auto t0 = std::chrono::steady_clock::now();
    engine.Frame();
    auto t1 = std::chrono::steady_clock::now();
    window.Present();
    glFinish();
    auto t2 = std::chrono::steady_clock::now();
    total += std::chrono::duration<double, std::milli>(t1 - t0).count();
    swap += std::chrono::duration<double, std::milli>(t2 - t1).count();
    for (int p = 0; p < RenderStats::kPassCount; ++p) {
      pass[p] += renderer.stats().passMs[p];
      passCpu[p] += renderer.stats().passCpuMs[p];
      passOther[p] += renderer.stats().passOtherCpuMs[p];
      triangles[p] += renderer.stats().passTriangles[p];
    }
  }
  renderer.SetPassTiming(false);
  double rendered = 0;
  for (double& p : pass) {
    p /= frames;
    rendered += p;
  }
  total /= frames;
  swap /= frames;
  std::printf(
      "passes of %s (mean ms, glFinish after each): shadow %.2f, textures %.2f, opaque %.2f, sky %.2f, "
      "transparent %.2f, interface %.2f, present %.2f, swap %.2f; rest of the engine frame %.2f; "
      "processor time of all threads %.1f ms a frame, of this thread %.1f ms\n",
      scene, pass[RenderStats::kShadow], pass[RenderStats::kTextures], pass[RenderStats::kOpaque],
      pass[RenderStats::kSky], pass[RenderStats::kTransparent], pass[RenderStats::kInterface],
      pass[RenderStats::kPresent], swap, total - rendered, work, mainWork);
  auto PrintCpu = [](const char* whose, double* cpu, int n) {
    for (int p = 0; p < RenderStats::kPassCount; ++p) cpu[p] /= n;
    std::printf(
        "%s processor time in each (ms): shadow %.2f, textures %.2f, opaque %.2f, sky %.2f, "
        "transparent %.2f, interface %.2f, present %.2f\n",
        whose, cpu[RenderStats::kShadow], cpu[RenderStats::kTextures], cpu[RenderStats::kOpaque],
        cpu[RenderStats::kSky], cpu[RenderStats::kTransparent], cpu[RenderStats::kInterface],
        cpu[RenderStats::kPresent]);
  };
  PrintCpu("this thread's", passCpu, frames);
  PrintCpu("the other threads' (the rasteriser's)", passOther, frames);
  std::printf("triangles of %s a frame (mean): shadow %.0f, textures %.0f, opaque %.0f, transparent %.0f\n", scene,
              triangles[RenderStats::kShadow] / frames, triangles[RenderStats::kTextures] / frames,
              triangles[RenderStats::kOpaque] / frames, triangles[RenderStats::kTransparent] / frames);
}

// The heap allocations of `frames` more frames of mission `mission`, drawing and presenting included, on the main
// thread; the GL driver's own threads are counted apart.
void PrintAllocations(int mission, Engine& engine, Window& window, int frames) {
  glFinish();
  bench::StartCounting();
  for (int i = 0; i < frames; ++i) {
    engine.Frame();
    window.Present();
  }
  glFinish();
  const bench::Allocations a = bench::StopCounting();
  const double n = frames;
  std::printf(
      "allocations per frame in play (mission %d, rendered): %.2f (goal 0), %.0f bytes; operator new %.2f "
      "(%.0f bytes), malloc %.2f (%.0f bytes; the GL driver's among them); other threads %.2f; over %d frames\n",
      mission, static_cast<double>(a.newCalls + a.mallocCalls) / n, static_cast<double>(a.newBytes + a.mallocBytes) / n,
      static_cast<double>(a.newCalls) / n, static_cast<double>(a.newBytes) / n, static_cast<double>(a.mallocCalls) / n,
      static_cast<double>(a.mallocBytes) / n, static_cast<double>(a.otherThreadCalls) / n, frames);
}

// Goals 1 and 2 on the running scene. Goal 1: the frame against the same frame flat-shaded (vertex × material
// colour, same geometry and shadow pass), alternating frame by frame so that both see the same scene and load.
// Goal 2: what a frame asks, averaged over frames drawn as in play; shaded fragments a pixel are counted
// exactly: a frame in which every fragment the world shades adds 1 to the pixel (Renderer::Shading).
// The work of the worst frame of the play (WorstFrame), which must stay within the budget too, is printed with
// those by PrintWorkGoals once the play is over.
struct WorkGoals {
  const char* scene = "";
  int frames = 0;
  double triangles = 0, draws = 0, binds = 0, coverage = 0, fragments = 0;
  double passTriangles[RenderStats::kPassCount] = {};
  int uploads = 0, direct = 0;
};

WorkGoals PrintFrameGoals(const char* scene, Engine& engine, Window& window, Renderer& renderer, int frames) {
  auto Timed = [&] {
    const auto t0 = std::chrono::steady_clock::now();
    engine.Frame();
    window.Present();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  };
  // Processor time of every thread (the rasteriser's too): what the frame costs, which other programs on a
  // busy machine disturb less than the wall time.
  auto Cpu = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
  };
  std::vector<double> full, flat, fullCpu, flatCpu;
  for (int i = 0; i < 4; ++i) {  // both variants built and warm
    renderer.SetShading(i % 2 ? Renderer::Shading::kFlat : Renderer::Shading::kFull);
    Timed();
  }
  for (int i = 0; i < frames; ++i) {
    renderer.SetShading(Renderer::Shading::kFlat);
    double c0 = Cpu();
    flat.push_back(Timed());
    flatCpu.push_back(Cpu() - c0);
    renderer.SetShading(Renderer::Shading::kFull);
    c0 = Cpu();
    full.push_back(Timed());
    fullCpu.push_back(Cpu() - c0);
  }
  const double fullMs = Median(full), flatMs = Median(flat), shading = fullMs / flatMs;
  const double cpuRatio = Median(fullCpu) / Median(flatCpu);
  std::printf(
      "goal 1 shading overhead (%s, quality %d): full %.2f ms ÷ flat-shaded %.2f ms (medians, alternating frames) "
      "= %.2f; reference ≤ 1.30; ratio to it %.2f (processor time of all threads: %.1f ÷ %.1f ms = %.2f)\n",
      scene, renderer.qualityLevel(), fullMs, flatMs, shading, shading / 1.30, Median(fullCpu), Median(flatCpu),
      cpuRatio);
  double triangles = 0, draws = 0, binds = 0, coverage = 0;
  double passTriangles[RenderStats::kPassCount] = {};
  int uploads = 0, direct = 0;
  for (int i = 0; i < frames; ++i) {
    Timed();
    const RenderStats& st = renderer.stats();
    triangles += st.triangles;
    for (int p = 0; p < RenderStats::kPassCount; ++p) passTriangles[p] += st.passTriangles[p];
    draws += st.drawCalls;
    binds += st.programBinds;
    uploads = std::max(uploads, st.textureUploads);
    coverage += st.interfaceCoverage;
    direct += st.drewToWindow ? 1 : 0;
  }
  triangles /= frames;
  draws /= frames;
  binds /= frames;
  coverage /= frames;
  renderer.SetShading(Renderer::Shading::kCountFragments);
  double fragments = 0;
  const int counted = 5;
  for (int i = 0; i < counted; ++i) {
    Timed();
    fragments += renderer.ShadedFragmentsPerPixel();
  }
  fragments /= counted;
  renderer.SetShading(Renderer::Shading::kFull);
  for (double& t : passTriangles) t /= frames;
  WorkGoals g;
  g.scene = scene;
  g.frames = frames;
  g.triangles = triangles;
  g.draws = draws;
  g.binds = binds;
  g.coverage = coverage;
  g.fragments = fragments;
  for (int p = 0; p < RenderStats::kPassCount; ++p) g.passTriangles[p] = passTriangles[p];
  g.uploads = uploads;
  g.direct = direct;
  return g;
}

// The most work any one drawn frame of a stretch of play asked (both the screen's passes and the minimap's,
// the shadow map's included), each figure with the game time of its frame: watched from an EndFrame hook, so
// that every frame the engine draws counts, whichever measurement drew it. Frames the renderer slept through
// are not counted. Texture uploads are counted after the first `settleFrames` frames (play's first frames may
// still make a glyph sheet).
class WorstFrame {
 public:
  WorstFrame(Engine& engine, const Renderer& renderer, int settleFrames = 2)
      : engine_(engine), renderer_(renderer), settle_(settleFrames) {
    hook_ = engine.AddHook(Stage::EndFrame, [this](float) { Count(); });
  }
  ~WorstFrame() { engine_.RemoveHook(hook_); }
  WorstFrame(const WorstFrame&) = delete;
  WorstFrame& operator=(const WorstFrame&) = delete;

  int frames = 0, triangles = 0, draws = 0, binds = 0, uploads = 0;
  double trianglesAt = 0, drawsAt = 0, bindsAt = 0, from = -1, to = 0;

 private:
  void Count() {
    if (renderer_.suspended()) return;
    const RenderStats& st = renderer_.stats();
    const double t = Time::time;
    if (from < 0) from = t;
    to = t;
    if (st.triangles > triangles) triangles = st.triangles, trianglesAt = t;
    if (st.drawCalls > draws) draws = st.drawCalls, drawsAt = t;
    if (st.programBinds > binds) binds = st.programBinds, bindsAt = t;
    if (frames >= settle_) uploads = std::max(uploads, st.textureUploads);
    ++frames;
  }
  Engine& engine_;
  const Renderer& renderer_;
  int settle_;
  int hook_ = 0;
};

// The goal-2 line: the means of PrintFrameGoals's frames and the worst frame of the whole play. The counts
// (triangles, draw calls, program binds, texture uploads) are within their references only if the worst frame
// is: the budget holds for every frame of the play, not on average.
void PrintWorkGoals(const WorkGoals& g, const WorstFrame& w) {
  struct Within {
    const char* name;
    bool ok;
  };
  const Within within[] = {{"triangles", g.triangles <= 30000 && w.triangles <= 30000},
                           {"draw calls", g.draws <= 150 && w.draws <= 150},
                           {"program binds", g.binds <= 60 && w.binds <= 60},
                           {"texture uploads", g.uploads == 0 && w.uploads == 0},
                           {"fragments", g.fragments <= 1.30},
                           {"interface coverage", g.coverage <= 0.25}};
  int ok = 0;
  std::string over;
  for (const Within& x : within) {
    ok += x.ok ? 1 : 0;
    if (!x.ok) over += std::string(over.empty() ? "; over: " : ", ") + x.name;
  }
  std::printf(
      "goal 2 work per frame (%s, mean of %d frames): triangles %.0f (reference ≤ 30000; ratio %.2f; shadow %.0f, "
      "textures %.0f, opaque %.0f, transparent %.0f), draw calls "
      "%.0f (≤ 150; %.2f), program binds %.0f (≤ 60; %.2f), texture uploads %d at most (reference 0), shaded "
      "fragments a pixel %.2f (≤ 1.30; %.2f), interface coverage %.2f of the screen (≤ 0.25; %.2f); worst frame "
      "of the play (%d frames drawn, game time %.1f to %.1f s): triangles %d (≤ 30000; %.2f; at %.1f s), draw "
      "calls %d (≤ 150; %.2f; at %.1f s), program binds %d (≤ 60; %.2f; at %.1f s), texture uploads %d at most; "
      "frames drawn straight to the window %d of %d; within the references %d of 6%s\n",
      g.scene, g.frames, g.triangles, g.triangles / 30000, g.passTriangles[RenderStats::kShadow],
      g.passTriangles[RenderStats::kTextures], g.passTriangles[RenderStats::kOpaque],
      g.passTriangles[RenderStats::kTransparent], g.draws, g.draws / 150, g.binds, g.binds / 60, g.uploads, g.fragments,
      g.fragments / 1.30, g.coverage, g.coverage / 0.25, w.frames, w.from, w.to, w.triangles, w.triangles / 30000.0,
      w.trianglesAt, w.draws, w.draws / 150.0, w.drawsAt, w.binds, w.binds / 60.0, w.bindsAt, w.uploads, g.direct,
      g.frames, ok, over.c_str());
}

// The offscreen surface both benchmarks draw into; nullptr (and the benchmark skipped) where none opens.
std::unique_ptr<Window> OpenBenchWindow(benchmark::State& state) {
  std::string error;
  WindowOptions options;
  options.offscreen = true;
  auto window = Window::Open("render bench", &error, options);
  if (!window) state.SkipWithError(("no offscreen GL surface: " + error).c_str());
  return window;
}

// The empty clear-and-swap frame of this run, which the scene frames are compared with.
// The renderer's counts of the measured scene's last frame.
void RecordStats(benchmark::State& state, const Renderer& renderer) {
  state.counters["objects"] = renderer.stats().objects;
  state.counters["draw_calls"] = renderer.stats().drawCalls;
  state.counters["triangles"] = renderer.stats().triangles;
  state.counters["occluded"] = renderer.stats().occluded;
  state.counters["occluders"] = renderer.stats().occluders;
}

// The scene's figures against the same run's empty frame: counters `<key>_median_ms`, `<key>_p95_ms`, `ratio`,
// and one line naming the scene as `label`.
void ReportAgainstEmpty(benchmark::State& state, const char* key, const char* label, const Figures& empty,
                        const Figures& scene) {
  state.counters["empty_median_ms"] = empty.median;
  state.counters["empty_p95_ms"] = empty.p95;
  state.counters[std::string(key) + "_median_ms"] = scene.median;
  state.counters[std::string(key) + "_p95_ms"] = scene.p95;
  state.counters["ratio"] = scene.median / empty.median;
  std::printf(
      "render 1280x720 (llvmpipe): empty frame median %.2f ms p95 %.2f ms; %s median %.2f ms p95 %.2f ms;"
      " ratio %.2f\n",
      empty.median, empty.p95, label, scene.median, scene.p95, scene.median / empty.median);
}

std::optional<Figures> MeasureEmptyFrame(benchmark::State& state, Window& window) {
  std::string error;
  Engine engine;
  auto renderer = Renderer::Create(&engine, 1280, 720, &error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return std::nullopt;
  }
  Figures f = Measure(engine, window, 120);
  if (std::getenv("K9_BENCH_PASSES")) PrintPasses("the empty frame", engine, window, *renderer, 60);
  return f;
}

void BM_ShowcaseFrame(benchmark::State& state) {
  Log::SetConsole(false);
  std::string error;
  auto window = OpenBenchWindow(state);
  if (!window) return;
  Figures empty, showcase;
  for (auto _ : state) {
    auto measured = MeasureEmptyFrame(state, *window);
    if (!measured) return;
    empty = *measured;
    {
      Engine engine;
      auto renderer = Renderer::Create(&engine, 1280, 720, &error);
      if (const char* q = std::getenv("K9_BENCH_QUALITY")) renderer->SetQualityLevel(std::atoi(q));
      if (std::getenv("K9_BENCH_TINY")) renderer->SetSurfaceSize(320, 180);
      art::RegisterArt(engine);
      SceneManager::LoadScene(art::kShowcaseScene);
      showcase = Measure(engine, *window, 120, "the showcase", renderer.get());
      PrintPasses("the showcase", engine, *window, *renderer, 60);
      RecordStats(state, *renderer);
    }
  }
  ReportAgainstEmpty(state, "showcase", "showcase", empty, showcase);
}
BENCHMARK(BM_ShowcaseFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// A mission frame: the whole game (interface, minimap, fades done) 7 s into mission 6 with the bot playing,
// so the dog runs, the follow camera moves and the suspect flees; against the same run's empty frame.
void BM_MissionFrame(benchmark::State& state) {
  Log::SetConsole(false);
  std::string error;
  auto window = OpenBenchWindow(state);
  if (!window) return;
  auto dir = std::filesystem::temp_directory_path() / "k9-render-bench";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Figures empty, mission;
  for (auto _ : state) {
    auto measured = MeasureEmptyFrame(state, *window);
    if (!measured) return;
    empty = *measured;
    Prefs::Install(PrefStore::Open(dir / "prefs.db"));
    {
      Engine engine;
      InputSystem input(engine);
      UISystem ui(engine);
      AnimSystem anim(engine);
      AudioSystem audio(engine, AudioSystemConfig{.openDevice = false});
      auto renderer = Renderer::Create(&engine, 1280, 720, &error);
      renderer->SetDrawToWindow(true);  // as the game in a window
      if (const char* q = std::getenv("K9_BENCH_QUALITY")) renderer->SetQualityLevel(std::atoi(q));
      RegisterGame(engine);
      SceneManager::LoadScene(kBootScene);
      engine.RunFrames(2);
      GameManager* gm = GameManager::Instance();
      gm->SelectedLevel = &gm->LevelsDataList[5];
      gm->SelectedDog = &gm->DogsDataList[0];
      SceneManager::LoadScene(kGamePlayScene);
      engine.RunFrames(1);
      MissionBot bot(engine);
      // K9_BENCH_QUICK: the shading and work figures alone, the opening run through undrawn.
      const bool quick = std::getenv("K9_BENCH_QUICK") != nullptr;
      renderer->SetSuspended(quick);
      engine.RunFor(7.0);  // past the opening and the fades: play
      renderer->SetSuspended(false);
      WorstFrame worst(engine, *renderer);
      mission = Measure(engine, *window, quick ? 20 : 120, "mission 6", renderer.get());
      if (!quick) PrintPasses("mission 6", engine, *window, *renderer, 60);
      const WorkGoals goals = PrintFrameGoals("mission 6", engine, *window, *renderer, 60);
      RecordStats(state, *renderer);
      if (!quick) PrintAllocations(6, engine, *window, 120);
      // The rest of the chase drawn to its end, as the game plays it: to 2.5 s past the outcome (the result
      // shown), or two minutes of play at most.
      while (Time::time < 120 && (bot.outcome().empty() || Time::time < bot.outcomeAt() + 2.5)) {
        engine.Frame();
        window->Present();
      }
      PrintWorkGoals(goals, worst);
      state.counters["worst_triangles"] = worst.triangles;
      state.counters["worst_draw_calls"] = worst.draws;
      state.counters["worst_program_binds"] = worst.binds;
    }
    Prefs::Uninstall();
  }
  ReportAgainstEmpty(state, "mission", "mission 6 in play", empty, mission);
}
BENCHMARK(BM_MissionFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// One mission as the game plays it on first start (no stored choice: the automatic quality picks and steps),
// the bot playing; after the quality has settled, `frames` frames timed. Run in a child process pinned to two
// cores (see BM_TwoCoreMissions). Prints "two-core mission N: ...".
void RunTwoCoreMission(benchmark::State& state, int mission, int frames) {
  Log::SetConsole(false);
  std::string error;
  auto window = OpenBenchWindow(state);
  if (!window) return;
  auto dir = std::filesystem::temp_directory_path() / ("k9-two-core-" + std::to_string(mission));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Prefs::Install(PrefStore::Open(dir / "prefs.db"));
  {
    Engine engine;
    InputSystem input(engine);
    UISystem ui(engine);
    AnimSystem anim(engine);
    AudioSystem audio(engine, AudioSystemConfig{.openDevice = false});
    auto renderer = Renderer::Create(&engine, 1280, 720, &error);
    renderer->SetDrawToWindow(true);
    AutoQuality autoQuality(*renderer);
    const int firstStep = autoQuality.step();
    RegisterGame(engine);
    SceneManager::LoadScene(kBootScene);
    engine.RunFrames(2);
    GameManager* gm = GameManager::Instance();
    gm->SelectedLevel = &gm->LevelsDataList[static_cast<size_t>(mission - 1)];
    gm->SelectedDog = &gm->DogsDataList[0];
    SceneManager::LoadScene(kGamePlayScene);
    engine.RunFrames(1);
    MissionBot bot(engine);
    renderer->SetSuspended(true);
    engine.RunFor(4.0);  // the opening, not drawn
    renderer->SetSuspended(false);
    auto Timed = [&] {
      const auto t0 = std::chrono::steady_clock::now();
      engine.Frame();
      window->Present();
      glFinish();
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    int settling = 0;
    for (; autoQuality.measuring() && settling < 600; ++settling) autoQuality.Frame(Timed(), true);
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) ms.push_back(Timed());
    std::sort(ms.begin(), ms.end());
    std::printf("two-core mission %d: first step %s, settled on %s after %d frames; median %.1f ms, p95 %.1f ms\n",
                mission, QualityStepName(firstStep).c_str(), QualityStepName(autoQuality.step()).c_str(), settling,
                ms[ms.size() / 2], ms[ms.size() * 95 / 100]);
    std::fflush(stdout);
  }
  Prefs::Uninstall();
}

// Goal 3: every mission on a two-core machine without a GPU, as far as this one can stand in for it: each in a
// child process on cores 0 and 1 with LP_NUM_THREADS=2 (so llvmpipe draws with two threads), at the quality the
// game picks on first start. K9_BENCH_MISSIONS="1 6" runs only those; K9_BENCH_MISSIONS=none skips.
void BM_TwoCoreMissions(benchmark::State& state) {
  if (const char* child = std::getenv("K9_BENCH_TWO_CORE_MISSION")) {
    for (auto _ : state) RunTwoCoreMission(state, std::atoi(child), 120);
    return;
  }
  std::vector<int> missions;
  const char* only = std::getenv("K9_BENCH_MISSIONS");
  if (only && std::string(only) == "none") {
    state.SkipWithError("K9_BENCH_MISSIONS=none");
    return;
  }
  if (only) {
    for (const char* p = only; *p;) {
      char* end = nullptr;
      const long n = std::strtol(p, &end, 10);
      if (end == p) {
        ++p;
        continue;
      }
      missions.push_back(static_cast<int>(n));
      p = end;
    }
  } else {
    for (int m = 1; m <= 15; ++m) missions.push_back(m);
  }
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    state.SkipWithError("cannot find the bench's own executable");
    return;
  }
  // The two cores the missions run on: 0 and 1 unless K9_BENCH_CORES names two others (so that two people can
  // measure on one machine at once).
  const char* coresEnv = std::getenv("K9_BENCH_CORES");
  const std::string cores = coresEnv && *coresEnv ? coresEnv : "0,1";
  if (cores.find_first_not_of("0123456789,-") != std::string::npos) {
    state.SkipWithError("K9_BENCH_CORES must be a CPU list such as 0,1");
    return;
  }
  double worst = 0;
  int worstMission = 0, measured = 0;
  for (auto _ : state) {
    for (int m : missions) {
      const std::string cmd = "taskset -c " + cores +
                              " env LP_NUM_THREADS=2 K9_BENCH_TWO_CORE_MISSION=" + std::to_string(m) + " '" +
                              std::string(self) + "' --benchmark_filter=^BM_TwoCoreMissions/ 2>/dev/null";
      FILE* f = popen(cmd.c_str(), "r");
      if (!f) continue;
      char line[512];
      while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "two-core mission", 16) != 0) continue;
        std::fputs(line, stdout);
        ++measured;
        if (const char* p = std::strstr(line, "p95 ")) {
          const double p95 = std::atof(p + 4);
          if (p95 > worst) {
            worst = p95;
            worstMission = m;
          }
        }
      }
      pclose(f);
    }
  }
  if (measured < static_cast<int>(missions.size())) {
    std::printf("goal 3 two cores, no GPU: %d of %zu missions measured (taskset -c %s must be able to run)\n", measured,
                missions.size(), cores.c_str());
    state.SkipWithError("not every mission was measured");
    return;
  }
  state.counters["worst_p95_ms"] = worst;
  std::printf(
      "goal 3 two cores, no GPU (taskset -c %s, LP_NUM_THREADS=2, first-start quality): worst mission p95 %.1f ms "
      "(mission %d of %zu); reference ≤ 33 ms; ratio to it %.2f\n",
      cores.c_str(), worst, worstMission, missions.size(), worst / 33.0);
}
BENCHMARK(BM_TwoCoreMissions)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
