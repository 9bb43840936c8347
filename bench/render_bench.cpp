// Frame time of the art showcase at 1280×720 on Mesa's software renderer (SDL's offscreen EGL surface), against
// the same run's empty frame (clear, copy to the window, swap). Reports the median and 95th percentile of each,
// in milliseconds, and the ratio of the medians. Each frame ends with glFinish so that the GPU work is counted.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <vector>

#include "app/window.h"
#include "art/showcase.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/render/renderer.h"

namespace {

using namespace k9;

struct Figures {
  double median = 0, p95 = 0;
};

Figures Measure(Engine& engine, Window& window, int frames) {
  std::vector<double> ms;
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
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

void BM_ShowcaseFrame(benchmark::State& state) {
  Log::SetConsole(false);
  std::string error;
  WindowOptions options;
  options.offscreen = true;
  auto window = Window::Open("render bench", &error, options);
  if (!window) {
    state.SkipWithError(("no offscreen GL surface: " + error).c_str());
    return;
  }
  Figures empty, showcase;
  for (auto _ : state) {
    {
      Engine engine;
      auto renderer = Renderer::Create(&engine, 1280, 720, &error);
      if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
      }
      empty = Measure(engine, *window, 120);
    }
    {
      Engine engine;
      auto renderer = Renderer::Create(&engine, 1280, 720, &error);
      if (const char* q = std::getenv("K9_BENCH_QUALITY")) renderer->SetQualityLevel(std::atoi(q));
      if (std::getenv("K9_BENCH_TINY")) renderer->SetSurfaceSize(320, 180);
      art::RegisterArt(engine);
      SceneManager::LoadScene(art::kShowcaseScene);
      showcase = Measure(engine, *window, 120);
      state.counters["objects"] = renderer->stats().objects;
      state.counters["draw_calls"] = renderer->stats().drawCalls;
      state.counters["triangles"] = renderer->stats().triangles;
    }
  }
  state.counters["empty_median_ms"] = empty.median;
  state.counters["empty_p95_ms"] = empty.p95;
  state.counters["showcase_median_ms"] = showcase.median;
  state.counters["showcase_p95_ms"] = showcase.p95;
  state.counters["ratio"] = showcase.median / empty.median;
  std::printf("render 1280x720 (llvmpipe): empty frame median %.2f ms p95 %.2f ms; showcase median %.2f ms p95 %.2f ms;"
              " ratio %.2f\n",
              empty.median, empty.p95, showcase.median, showcase.p95, showcase.median / empty.median);
}
BENCHMARK(BM_ShowcaseFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
