// The script reader (--script FILE): any text gives a script or a FILE:LINE error, never a crash or a hang.
#include "fuzz_support.h"
#include "platform/script/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  k9::fuzz::QuietLog();
  std::string error;
  auto script = k9::Script::Parse(std::string(k9::fuzz::AsText(data, size)), "fuzz.script", &error);
  if (!script && error.empty()) __builtin_trap();  // a refused script must say why
  return 0;
}
