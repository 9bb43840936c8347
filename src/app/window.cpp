#include "app/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace k9 {

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool minimised = false;
  bool restored = false;
  bool fullscreen = false;
  WindowMode mode = WindowMode::Windowed;
  bool offscreen = false;
  // The windowed place asked for, checked again once the window manager has framed the window (see
  // SettlePlacement); tries left.
  bool placed = false;  // the stored place was applied (once, at start)
  bool placing = false;
  int wantX = 0, wantY = 0, placeTries = 0;
  struct Listener {
    int id;
    std::function<void(const SDL_Event&)> fn;
  };
  std::vector<Listener> listeners;
  int nextListener = 1;
};

std::unique_ptr<Window> Window::Open(const std::string& title, std::string* error, WindowOptions options) {
  // Headless rendering: SDL's offscreen driver gives an EGL context with no display server.
  if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  // Without a display SDL may still start a driver that shows nothing (offscreen, dummy): that is no window.
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string name = driver ? driver : "";
  if (!options.offscreen && (name == "offscreen" || name == "dummy" || name == "evdev")) {
    if (error) *error = "SDL's only video driver here is \"" + name + "\", which shows nothing";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  std::unique_ptr<Window> w(new Window());
  w->impl_ = std::make_unique<Impl>();
  w->impl_->offscreen = options.offscreen;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.offscreen) flags |= SDL_WINDOW_HIDDEN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                      options.height, flags);
  if (!w->impl_->window) {
    if (error) *error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  w->impl_->context = SDL_GL_CreateContext(w->impl_->window);
  if (!w->impl_->context) {
    if (error) *error = SDL_GetError();
    SDL_DestroyWindow(w->impl_->window);
    w->impl_->window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->impl_->window, w->impl_->context);
  // Vsync where the display has it; the offscreen surface has none and the call may fail harmlessly.
  if (!options.offscreen && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  w->impl_->fullscreen = options.fullscreen;
  SDL_SetWindowMinimumSize(w->impl_->window, 320, 180);
  return w;
}

Window::~Window() {
  if (!impl_) return;
  if (impl_->context) SDL_GL_DeleteContext(impl_->context);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::PumpEvents() {
  SDL_Event e;
  bool open = true;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) open = false;
    if (e.type == SDL_WINDOWEVENT) {
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          if (!impl_->offscreen) impl_->minimised = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
          if (impl_->minimised) impl_->restored = true;
          impl_->minimised = false;
          break;
        default:
          break;
      }
    }
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
      const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      const SDL_Keycode k = e.key.keysym.sym;
      if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) SetFullscreen(!impl_->fullscreen);
    }
    for (auto& l : impl_->listeners) l.fn(e);
  }
  SettlePlacement();
  return open;
}

// A window placed before the window manager framed it lands off by the frame (its title bar), and a stored place
// would creep down a bar's height each start. Once framed, SDL knows the frame: the place is asked again until
// the window reports the place it was given.
void Window::SettlePlacement() {
  if (!impl_->placing) return;
  int x = 0, y = 0;
  SDL_GetWindowPosition(impl_->window, &x, &y);
  if ((x == impl_->wantX && y == impl_->wantY) || impl_->placeTries <= 0 || impl_->mode != WindowMode::Windowed) {
    impl_->placing = false;
    return;
  }
  --impl_->placeTries;
  SDL_SetWindowPosition(impl_->window, impl_->wantX, impl_->wantY);
}

void Window::Present() {
  if (impl_->minimised) {
    SDL_Delay(50);  // nothing to show: do not spin
    return;
  }
  SDL_GL_SwapWindow(impl_->window);
}

int Window::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return w;
}

int Window::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return h;
}

void Window::SetSize(int width, int height) { SDL_SetWindowSize(impl_->window, width, height); }

void Window::SetFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
    impl_->fullscreen = on;
    impl_->mode = on ? WindowMode::Borderless : WindowMode::Windowed;
  }
}

void Window::Apply(const DisplaySettings& s) {
  if (impl_->offscreen) return;
  SDL_Window* w = impl_->window;
  // Adaptive vsync where the driver has it (a late frame is shown at once instead of waiting a whole refresh).
  if (s.vsync) {
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  if (s.mode == WindowMode::Windowed) {
    SDL_SetWindowFullscreen(w, 0);
    int width = 0, height = 0;
    SDL_GetWindowSize(w, &width, &height);
    if (width != s.width || height != s.height) SDL_SetWindowSize(w, s.width, s.height);
    // The stored place at start only: a later change (vsync, the cap) leaves a window the player moved where it is.
    if (!impl_->placed) {
      impl_->placed = true;
      if (s.x != DisplaySettings::kUnsetPosition && s.y != DisplaySettings::kUnsetPosition) {
        SDL_SetWindowPosition(w, s.x, s.y);
        impl_->placing = true;
        impl_->wantX = s.x, impl_->wantY = s.y;
        impl_->placeTries = 30;  // frames: the window manager frames the window within a few
      } else {
        SDL_SetWindowPosition(w, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);  // no place stored yet
      }
    }
    impl_->fullscreen = false;
  } else {
    // Exclusive fullscreen takes the windowed size as the screen mode; borderless covers the desktop as it is.
    if (s.mode == WindowMode::Fullscreen) SDL_SetWindowSize(w, s.width, s.height);
    const Uint32 flag = s.mode == WindowMode::Fullscreen ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(w, flag) != 0) return;
    impl_->fullscreen = true;
  }
  impl_->mode = s.mode;
}

void Window::RememberPlacement(DisplaySettings& s) const {
  if (impl_->offscreen) return;
  s.mode = impl_->mode;
  if (impl_->mode != WindowMode::Windowed) return;  // the windowed size and place stay as they were stored
  SDL_GetWindowSize(impl_->window, &s.width, &s.height);
  SDL_GetWindowPosition(impl_->window, &s.x, &s.y);
}

WindowSize Window::desktopSize() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(impl_->window);
  if (impl_->offscreen || display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0) return {0, 0};
  return {mode.w, mode.h};
}

bool Window::fullscreen() const { return impl_->fullscreen; }
bool Window::minimised() const { return impl_->minimised; }

bool Window::TakeRestored() {
  bool r = impl_->restored;
  impl_->restored = false;
  return r;
}

int Window::AddListener(std::function<void(const SDL_Event&)> listener) {
  int id = impl_->nextListener++;
  impl_->listeners.push_back({id, std::move(listener)});
  return id;
}

void Window::RemoveListener(int id) {
  auto& l = impl_->listeners;
  l.erase(std::remove_if(l.begin(), l.end(), [id](const Impl::Listener& x) { return x.id == id; }), l.end());
}

}  // namespace k9
