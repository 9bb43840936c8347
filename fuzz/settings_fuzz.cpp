// The settings file (--settings FILE), read from disk as the game reads it, then every documented key asked for
// with each type, as the game's readers do.
#include "fuzz_support.h"
#include "platform/core/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  k9::fuzz::QuietLog();
  auto file = k9::fuzz::WriteScratch("settings.json", data, size);
  k9::Settings settings;
  std::string error;
  if (!settings.Load(file, &error)) return 0;
  static const char* const kKeys[] = {"platform",     "network", "remoteSettingsUrl", "remoteSettingsTimeoutSeconds",
                                      "analyticsUrl", "keys",    "quality",           "fps",
                                      "volume",       "debug"};
  for (const char* key : kKeys) {
    (void)settings.GetString(key, "");
    (void)settings.GetInt(key, 0);
    (void)settings.GetDouble(key, 0);
    (void)settings.GetBool(key, false);
    (void)settings.GetJson(key);
    (void)settings.Has(key);
  }
  (void)settings.IsPhone();
  return 0;
}
