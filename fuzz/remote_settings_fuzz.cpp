// The remote settings, as a server (or the cached answer) gives them: the file is read, then every key the game
// asks for is read as a string and as a boolean.
#include "fuzz_support.h"
#include "platform/net/remote_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  k9::fuzz::QuietLog();
  auto file = k9::fuzz::WriteScratch("remote-settings.json", data, size);
  k9::RemoteSettingsConfig config;
  config.localFile = file;
  config.cacheFile = k9::fuzz::ScratchDir() / "remote-settings-cache.json";
  k9::RemoteSettings::Configure(std::move(config));
  static const char* const kKeys[] = {"AdsSequence", "admobStatus", "applovinStatus", "unityStatus", "", "x"};
  for (const char* key : kKeys) {
    (void)k9::RemoteSettings::GetString(key, "default");
    (void)k9::RemoteSettings::GetBool(key, false);
    (void)k9::RemoteSettings::HasKey(key);
  }
  k9::RemoteSettings::Reset();
  return 0;
}
