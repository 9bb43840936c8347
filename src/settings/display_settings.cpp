/*
 * Moves the display choices between the preference store, the interface scale and the window, and
 * derives frame times, fitting window sizes and menu labels from them. Load replaces or raises
 * unusable stored numbers, while Save writes the fields as they stand, so checking happens on
 * reading. Store goes through Save and then hands the same settings to a callback kept in one
 * process-wide state. That state also holds the desktop size and measured frame rate, and has no
 * locking.
 */
#include "settings/display_settings.h"

#include <algorithm>
#include <cstdio>

#include "game/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"

namespace k9 {
namespace {

struct DisplayState {
  std::function<void(const DisplaySettings&)> apply;
  WindowSize desktop{0, 0};
  double fps = 0;
};

DisplayState& State() {
  // Built on the first call, so it is ready whichever Display function or Store runs first.
  static DisplayState s;
  return s;
}

bool KnownCap(int cap) { return std::find(std::begin(kFrameCaps), std::end(kFrameCaps), cap) != std::end(kFrameCaps); }
bool KnownScale(int percent) {
  return std::find(std::begin(kUiScales), std::end(kUiScales), percent) != std::end(kUiScales);
}

}  // namespace

DisplaySettings DisplaySettings::Load() {
  DisplaySettings s;
  const int mode = Prefs::GetInt(PrefKeys::WindowMode, 0);
  if (mode >= 0 && mode <= 2) s.mode = static_cast<WindowMode>(mode);
  // Only a lower bound is applied: a stored width of 100 reads as 320, but an oversized one passes
  // unchanged.
  s.width = std::max(320, Prefs::GetInt(PrefKeys::WindowWidth, s.width));
  s.height = std::max(180, Prefs::GetInt(PrefKeys::WindowHeight, s.height));
  s.x = Prefs::GetInt(PrefKeys::WindowX, s.x);
  s.y = Prefs::GetInt(PrefKeys::WindowY, s.y);
  s.vsync = Prefs::GetInt(PrefKeys::Vsync, 1) == 1;
  const int cap = Prefs::GetInt(PrefKeys::FrameCap, s.frameCap);
  // 0 is in kFrameCaps, so a stored "uncapped" is accepted; 45 is not and leaves the default.
  if (KnownCap(cap)) s.frameCap = cap;
  s.showFps = Prefs::GetInt(PrefKeys::ShowFps, 0) == 1;
  const int scale = Prefs::GetInt(kUiScaleKey, s.uiScale);
  if (KnownScale(scale)) s.uiScale = scale;
  return s;
}

void DisplaySettings::Save() const {
  Prefs::SetInt(PrefKeys::WindowMode, static_cast<int>(mode));
  Prefs::SetInt(PrefKeys::WindowWidth, width);
  Prefs::SetInt(PrefKeys::WindowHeight, height);
  Prefs::SetInt(PrefKeys::WindowX, x);
  Prefs::SetInt(PrefKeys::WindowY, y);
  Prefs::SetInt(PrefKeys::Vsync, vsync ? 1 : 0);
  Prefs::SetInt(PrefKeys::FrameCap, frameCap);
  Prefs::SetInt(PrefKeys::ShowFps, showFps ? 1 : 0);
  Prefs::SetInt(kUiScaleKey, uiScale);
}

void DisplaySettings::Store() const {
  Save();
  UI::SetInterfaceScale(static_cast<float>(uiScale) / 100.0f);
  // Without an applier the choice is still saved and the interface still rescaled.
  if (State().apply) State().apply(*this);
}

double TargetFrameSeconds(int frameCap, bool missionShowing) {
  int fps = frameCap > 0 ? frameCap : 0;
  // In a menu, caps of 120 and 0 both give 60 (1/60 s), while 30 stays 30; in a mission 0 stays 0
  // and returns 0.0.
  if (!missionShowing) fps = fps > 0 ? std::min(fps, kMenuFrameCap) : kMenuFrameCap;
  return fps > 0 ? 1.0 / fps : 0.0;
}

std::vector<WindowSize> WindowSizesFitting(int displayWidth, int displayHeight) {
  std::vector<WindowSize> out;
  for (const WindowSize& s : kWindowSizes)
    if (displayWidth <= 0 || displayHeight <= 0 || (s.width <= displayWidth && s.height <= displayHeight))
      out.push_back(s);
  // Keeps the list from being empty: an 800x600 display fits no entry, so 960x540 is offered
  // anyway.
  if (out.empty()) out.push_back(kWindowSizes[0]);
  return out;
}

std::string ModeLabel(WindowMode mode) {
  switch (mode) {
    case WindowMode::Fullscreen:
      return "MODE: FULLSCREEN";
    case WindowMode::Borderless:
      return "MODE: BORDERLESS";
    default:
      return "MODE: WINDOWED";
  }
}

std::string SizeLabel(int width, int height) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "SIZE: %d x %d", width, height);
  return buf;
}

std::string VsyncLabel(bool on) { return on ? "VSYNC: ON" : "VSYNC: OFF"; }

std::string FrameCapLabel(int frameCap) {
  return frameCap > 0 ? "FRAME CAP: " + std::to_string(frameCap) : "FRAME CAP: NONE";
}

std::string FpsLabel(bool on) { return on ? "FPS COUNTER: ON" : "FPS COUNTER: OFF"; }

std::string UiScaleLabel(int percent) { return "UI SCALE: " + std::to_string(percent) + " %"; }

// Going through Load means an unlisted stored percentage falls back to 100, giving a factor of
// 1.0.
void ApplyStoredUiScale() { UI::SetInterfaceScale(static_cast<float>(DisplaySettings::Load().uiScale) / 100.0f); }

namespace Display {
void SetApplier(std::function<void(const DisplaySettings&)> apply) { State().apply = std::move(apply); }
void SetDesktopSize(int width, int height) { State().desktop = {width, height}; }
WindowSize desktopSize() { return State().desktop; }
void SetMeasuredFps(double fps) { State().fps = fps; }
double measuredFps() { return State().fps; }
}  // namespace Display

}  // namespace k9
