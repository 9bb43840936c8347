// Video probing of a downloaded clip: the cached file is opened and its first frames decoded. Whatever the
// bytes, it opens or is refused with a reason.
#include "fuzz_support.h"
#include "platform/media/image.h"
#include "platform/media/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  k9::fuzz::QuietLog();
  auto file = k9::fuzz::WriteScratch("promo-video.mp4", data, size);
  k9::VideoDecoder decoder;
  std::string error;
  if (!decoder.Open(file, &error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  k9::RgbaImage frame;
  for (int i = 0; i < 4 && decoder.DecodeNext(frame); ++i) {
    if (frame.pixels.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 4)
      __builtin_trap();
  }
  (void)decoder.Rewind();
  return 0;
}
