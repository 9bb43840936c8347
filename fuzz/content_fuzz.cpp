// The content readers: a scene, an interface or a mission file read from the content folder and built into
// objects through the one path every scene uses. Built three times, each with its own file name and corpus.
#include "fuzz_support.h"
#include "platform/core/content.h"
#include "platform/core/engine.h"

namespace {
#if defined(K9_FUZZ_CONTENT_scene)
constexpr const char* kFile = "scenes/fuzz.json";
#elif defined(K9_FUZZ_CONTENT_interface)
constexpr const char* kFile = "ui/fuzz.json";
#else
constexpr const char* kFile = "missions/mission01.json";
#endif
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  k9::fuzz::QuietLog();
  k9::fuzz::WriteScratch(kFile, data, size);
  k9::Content::SetDir(k9::fuzz::ScratchDir());
  std::string error;
  if (k9::Content::LoadJson(kFile, &error)) {
    k9::Engine engine;
    (void)k9::Content::BuildFile(kFile);
  } else if (error.empty()) {
    __builtin_trap();  // a refused file must say why
  }
  // The game keeps content errors until the run ends; here each input is a run of its own.
  (void)k9::Content::TakeErrors();
  return 0;
}
