// DisplaySettings: the desktop window's mode, windowed size and place, vsync, the frame cap, the frame counter and
// the interface scale, as the preference store keeps them ("_windowMode", "_windowWidth", "_windowHeight",
// "_windowX", "_windowY", "_vsync", "_frameCap", "_showFps", "_uiScale"). The controls screen's DISPLAY page changes
// them (Store applies at once); the application applies them to the window at start, remembers the window's size, place
// and mode at exit, and paces its frames with TargetFrameSeconds. Headless runs have no window: choices are stored,
// nothing applies.
//
// Main thread only; the applier is the application's and lives as long as its window.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace k9 {

enum class WindowMode { Windowed = 0, Fullscreen = 1, Borderless = 2 };

struct WindowSize {
  int width, height;
  bool operator==(const WindowSize&) const = default;
};

struct DisplaySettings {
  static constexpr int kUnsetPosition = -100000;  // no place stored: the window is centred
  WindowMode mode = WindowMode::Windowed;
  int width = 1280;
  int height = 720;
  int x = kUnsetPosition;
  int y = kUnsetPosition;
  bool vsync = true;
  int frameCap = 0;  // frames a second in a mission; 0 uncapped
  bool showFps = false;
  int uiScale = 100;  // per cent, one of kUiScales: every screen's interface (UI::SetInterfaceScale)

  // What is stored, with the defaults above for what is not (an unknown mode or cap reads as the default).
  static DisplaySettings Load();
  // Stores every field (the store is saved by the caller's save point).
  void Save() const;
  // Stores, sets the interface scale, and hands the settings to the applier (the window), when there is one.
  void Store() const;
};

// The stored interface scale in per cent (read with the window's keys, kept by the same DISPLAY page).
inline constexpr std::string_view kUiScaleKey = "_uiScale";
// The interface scales the DISPLAY page steps through, in per cent.
inline constexpr int kUiScales[] = {100, 110, 125, 150};
// Sets the UI's interface scale from the stored choice (at start; Store does it on every change).
void ApplyStoredUiScale();

// The caps the DISPLAY page steps through, in order; 0 is uncapped.
inline constexpr int kFrameCaps[] = {30, 60, 120, 0};
// Menus never draw faster than this: they do not change fast enough to need more, and an uncapped menu only
// heats the machine.
inline constexpr int kMenuFrameCap = 60;
// The shortest a frame should last, in seconds (0: no wait): the cap in a mission; in a menu the cap, at most
// kMenuFrameCap frames a second.
double TargetFrameSeconds(int frameCap, bool missionShowing);

// The windowed sizes offered, smallest first; those that fit a display of `displayWidth`×`displayHeight` (all of
// them when the display is unknown, 0×0).
inline constexpr WindowSize kWindowSizes[] = {{960, 540},  {1280, 720},  {1280, 800},
                                              {1600, 900}, {1920, 1080}, {2560, 1440}};
std::vector<WindowSize> WindowSizesFitting(int displayWidth, int displayHeight);

// The DISPLAY page's labels: "MODE: WINDOWED", "SIZE: 1280 x 720", "VSYNC: ON", "FRAME CAP: 60" /
// "FRAME CAP: NONE", "FPS COUNTER: OFF", "UI SCALE: 125 %".
std::string ModeLabel(WindowMode mode);
std::string SizeLabel(int width, int height);
std::string VsyncLabel(bool on);
std::string FrameCapLabel(int frameCap);
std::string FpsLabel(bool on);
std::string UiScaleLabel(int percent);  // "UI SCALE: 125 %"

namespace Display {
// The application's hook: applies settings to the window (mode, size, vsync). Empty when headless.
void SetApplier(std::function<void(const DisplaySettings&)> apply);
// The desktop's size, for the size list (0×0 when unknown: headless).
void SetDesktopSize(int width, int height);
WindowSize desktopSize();
// The frame rate measured by the application's loop, shown by the frame counter.
void SetMeasuredFps(double fps);
double measuredFps();
}  // namespace Display

}  // namespace k9
