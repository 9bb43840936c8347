// The remote ad sequence ("AdsSequence"): any string is read into at most the element limit, one network id an
// element; elements that are not whole numbers count as no network.
#include "ads/ad_sequence.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  k9::fuzz::QuietLog();
  const k9::AdSequence read = k9::ReadAdSequence(k9::fuzz::AsText(data, size));
  if (read.networks.size() != read.elements.size() || read.elements.empty() ||
      read.elements.size() > k9::AdSequence::kMaxElements)
    __builtin_trap();
  return 0;
}
