// The desktop window: SDL2 with an OpenGL ES 3 context. Until the renderer draws the world it clears to the
// game's sky colour. Lives in the application, never in game code.
#pragma once
#include <memory>
#include <string>

namespace k9 {

class Window {
 public:
  // Opens a resizable window with vsync; nullptr and `error` when there is no display.
  static std::unique_ptr<Window> Open(const std::string& title, std::string* error);
  ~Window();
  // Handles window events; false when the player closed the window.
  bool PumpEvents();
  void Present();

 private:
  Window() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace k9
