// The remote ad sequence ("AdsSequence"): any string fills the nine placement groups; elements that are not whole
// numbers count as no network.
#include "ads/ads_loader.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  k9::fuzz::QuietLog();
  k9::AdsLoader loader;
  loader.ParseSequence(std::string(k9::fuzz::AsText(data, size)));
  if (loader.intSequence.size() != loader.splitstr.size()) __builtin_trap();
  return 0;
}
