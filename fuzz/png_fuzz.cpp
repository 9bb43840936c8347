// PNG decoding of downloaded icons and pictures: a picture or nullptr with a reason, never a crash, and never a
// picture whose pixels do not match its size.
#include "fuzz_support.h"
#include "platform/media/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  k9::fuzz::QuietLog();
  std::string error;
  auto image = k9::DecodePNG(k9::fuzz::AsText(data, size), &error);
  if (image && image->pixels.size() != static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4)
    __builtin_trap();
  if (!image && error.empty()) __builtin_trap();  // a refused picture must say why
  return 0;
}
