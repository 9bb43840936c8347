// The desktop window: SDL2 with an OpenGL ES 3 context (vsync on), resizable, fullscreen with F11 and Alt+Enter.
// The player's display settings (settings/display_settings.h: mode, windowed size and place, vsync) are applied
// by Apply, at start and whenever the DISPLAY page changes them; RememberPlacement puts the window's windowed
// size and place and its mode back into them at exit.
// Headless runs with --render open a hidden window on SDL's "offscreen" video driver (EGL, no X server) so that
// the renderer has a context and screenshots work. Lives in the application, never in game code; the Renderer
// made on its context must be destroyed before it.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "settings/display_settings.h"

union SDL_Event;

namespace k9 {

struct WindowOptions {
  int width = 1280;  // pixels
  int height = 720;
  bool offscreen = false;  // SDL's offscreen driver, hidden: headless rendering
  bool fullscreen = false;
};

class Window {
 public:
  // Opens the window and its GL context; nullptr and `error` when there is no display.
  static std::unique_ptr<Window> Open(const std::string& title, std::string* error, WindowOptions options = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handles window events (resize, minimise, fullscreen keys) and hands every event to the listeners;
  // false when the player closed the window.
  bool PumpEvents();
  // Shows the frame drawn into the default framebuffer (swap); nothing while minimised.
  void Present();

  // The drawable size in pixels (differs from the window size on high-density screens).
  int drawableWidth() const;
  int drawableHeight() const;
  // Resizes the window (pixels); the drawable size follows at the next PumpEvents.
  void SetSize(int width, int height);
  // Borderless fullscreen on the desktop (F11, Alt+Enter) or back to windowed.
  void SetFullscreen(bool on);
  bool fullscreen() const;
  // Mode, windowed size and place (an unset place centres the window) and vsync. Nothing on the offscreen
  // surface, which has no mode or swap to change.
  void Apply(const DisplaySettings& settings);
  // The window's mode now and, when windowed, its size and place, into `settings`.
  void RememberPlacement(DisplaySettings& settings) const;
  // The size of the desktop the window is on (0×0 when unknown).
  WindowSize desktopSize() const;
  // True while minimised or hidden by the system: the application skips rendering.
  bool minimised() const;
  // True once after the window comes back from being minimised: the clock should forget the gap.
  bool TakeRestored();

  // Called with every SDL event PumpEvents reads (the input module). Returns an id for RemoveListener.
  int AddListener(std::function<void(const SDL_Event&)> listener);
  void RemoveListener(int id);

 private:
  void SettlePlacement();
  Window() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace k9
