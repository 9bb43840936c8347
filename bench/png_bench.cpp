// Decoding a cached promotion picture of the largest size the game accepts (CrossPromoUtils::
// kMaxPromoPicturePixels, 1024 × 1024): it happens on the main thread when a promotion area is filled, so it must
// fit in a frame. Goal: under 16 ms.
#include <benchmark/benchmark.h>

// The bench writes its picture with its own private copy of the writer.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <string>
#include <vector>

#include "platform/media/image.h"
#include "promo/cross_promo_utils.h"

namespace {

// A picture with some detail (gradients and a pattern), as PNG bytes.
std::string PictureBytes(int w, int h) {
  std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<unsigned char>(x * 255 / w);
      p[1] = static_cast<unsigned char>(y * 255 / h);
      p[2] = static_cast<unsigned char>((x ^ y) & 255);
      p[3] = 255;
    }
  std::string out;
  auto append = [](void* to, void* data, int size) {
    static_cast<std::string*>(to)->append(static_cast<char*>(data), static_cast<size_t>(size));
  };
  stbi_write_png_to_func(append, &out, w, h, 4, px.data(), w * 4);
  return out;
}

void BM_DecodeLargestPromotionPicture(benchmark::State& state) {
  const std::string bytes = PictureBytes(1024, 1024);
  for (auto _ : state) {
    auto image = k9::DecodePNG(bytes, nullptr, k9::CrossPromoUtils::kMaxPromoPicturePixels);
    if (!image) {
      state.SkipWithError("the picture was refused");
      return;
    }
    benchmark::DoNotOptimize(image->pixels.data());
  }
}
BENCHMARK(BM_DecodeLargestPromotionPicture)->Unit(benchmark::kMillisecond);

}  // namespace
