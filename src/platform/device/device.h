// Device services the game asks for: keeping the screen awake, quitting, opening outside addresses, network
// reachability, graphics quality levels and the platform kind. On the desktop these map to SDL, getifaddrs and
// xdg-open; headless runs record them. State is process-wide; main thread only.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace k9::Device {

// Never dim or sleep the screen while the game runs (true), or let the system decide (false).
void SetKeepScreenOn(bool on);
bool keepScreenOn();
// Asks the application to quit at the end of this frame.
void Quit();
// Opens an http or https address in the browser (without a shell); any other scheme is refused and logged.
// Writes a trace `url` event either way. Headless runs only record it. False when the address was refused or no
// browser could be started (xdg-open missing), so the caller can tell the player. Never waits for the launcher:
// it is reaped by a hook once a frame (or by ReapLaunchers), and when it then turns out to have found no program
// for the address, `onLateFailure(url)` runs on the main thread (the caller tells the player as for false).
bool OpenURL(std::string_view url, std::function<void(const std::string& url)> onLateFailure = {});
// Reaps the launchers that have ended, without waiting, running the late-failure callback of each that failed.
// Returns how many are still running. Called once a frame by a hook on the engine current at the launch.
size_t ReapLaunchers();
// Launchers started and not reaped yet.
size_t pendingLaunchers();
// Tests: makes OpenURL answer as if a browser did (true) or did not (false) start; nullopt: the real answer.
void SetBrowserOverride(std::optional<bool> opens);

// Network reachability, decided in this order: a test override (SetNetworkReachable), the settings key
// "network" (true / false), else a real check: some non-loopback interface is up and running (getifaddrs).
bool IsNetworkReachable();
// Overrides the answer (tests); ClearNetworkOverride goes back to the settings and the real check.
void SetNetworkReachable(bool reachable);
void ClearNetworkOverride();
// The real check alone: true when an interface other than loopback is up and running.
bool HasNetworkInterfaceUp();

// True when this process renders nothing to a window (tests, --headless).
bool IsHeadless();
void SetHeadless(bool headless);

// Graphics quality: 0 low, 1 medium, 2 high (1 at start). The renderer reads qualityLevel() each frame or listens.
inline constexpr int kQualityLow = 0, kQualityMedium = 1, kQualityHigh = 2;
// Applies a level (clamped to 0..2, the out-of-range value logged); listeners run and a `quality` trace event
// (value) is written when the level changes. `applyExpensiveChanges` is passed on to the listeners.
void SetQualityLevel(int level, bool applyExpensiveChanges = true);
int qualityLevel();
// Counts the changes of level, so that a reader can notice one without a listener.
unsigned qualityGeneration();
// Calls `fn(level, applyExpensiveChanges)` after every change; returns an id for RemoveQualityListener.
int AddQualityListener(std::function<void(int level, bool applyExpensiveChanges)> fn);
void RemoveQualityListener(int id);
// Back to level 1 with no listeners (a new application or test).
void ResetQuality();

// The platform kind from the settings' "platform": "desktop" (default) or "phone" (emulates a phone: ads run).
std::string platform();
bool IsPhone();

}  // namespace k9::Device
