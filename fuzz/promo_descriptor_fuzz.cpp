// The cross-promotion descriptor, as downloaded: any text gives a descriptor or nothing.
#include "fuzz_support.h"
#include "promo/cross_promo_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  k9::fuzz::QuietLog();
  auto descriptor = k9::CrossPromoDescriptor::Parse(k9::fuzz::AsText(data, size));
  if (descriptor && descriptor->AppsCount != static_cast<int32_t>(descriptor->Items.size())) __builtin_trap();
  return 0;
}
