// Decoding one frame of the 480p promotion clip and converting it to the RGBA texture the renderer uploads,
// on one core (the decoder runs single-threaded). Goal: at most 2 ms a frame.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/media/video.h"

namespace {

void BM_DecodeAndConvert480pFrame(benchmark::State& state) {
  const std::filesystem::path clip = std::filesystem::path(K9_PROMO_ASSET_DIR) / "bench_480p.mp4";
  k9::VideoDecoder decoder;
  std::string error;
  if (!decoder.Open(clip, &error)) {
    state.SkipWithError(("cannot open " + clip.string() + ": " + error).c_str());
    return;
  }
  k9::RgbaImage frame;
  for (auto _ : state) {
    if (!decoder.DecodeNext(frame)) {  // end of the clip: loop, as the players do
      state.PauseTiming();
      decoder.Rewind();
      state.ResumeTiming();
      decoder.DecodeNext(frame);
    }
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  state.counters["width"] = frame.width;
  state.counters["height"] = frame.height;
}
BENCHMARK(BM_DecodeAndConvert480pFrame)->Unit(benchmark::kMillisecond);

}  // namespace
