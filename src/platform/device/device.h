// Device services the game asks for: keeping the screen awake, quitting, opening outside addresses, network
// reachability and the platform kind. On the desktop these map to SDL and xdg-open; headless runs record them.
#pragma once
#include <string>
#include <string_view>

namespace k9::Device {

// Never dim or sleep the screen while the game runs (true), or let the system decide (false).
void SetKeepScreenOn(bool on);
bool keepScreenOn();
// Asks the application to quit at the end of this frame.
void Quit();
// Opens an http or https address in the browser (without a shell); any other scheme is refused and logged.
// Writes a trace `url` event either way. Headless runs only record it.
void OpenURL(std::string_view url);
// Whether the network is thought reachable (a setting, "network": true by default; tests turn it off).
bool IsNetworkReachable();
void SetNetworkReachable(bool reachable);
// True when this process renders nothing to a window (tests, --headless).
bool IsHeadless();
void SetHeadless(bool headless);

}  // namespace k9::Device
