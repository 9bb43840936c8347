// Private to platform/render: GL error checks, shader building and the context generation that tells GPU
// objects whether their ids still belong to the live context.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <epoxy/gl.h>

namespace k9::gl {

// The generation of the live GL context (0: no renderer). GPU ids made under another generation are stale.
unsigned Generation();
void BeginGeneration();
void EndGeneration();

// Logs every pending GL error naming `call` and `what` (the mesh, pass or target); true when there was one.
bool Check(const char* call, std::string_view what);

#ifdef NDEBUG
inline constexpr bool kCheckEveryDraw = false;
#else
inline constexpr bool kCheckEveryDraw = true;
#endif
// After a draw: checked in debug builds; release builds check once a frame.
inline void CheckDraw(const char* call, std::string_view what) {
  if constexpr (kCheckEveryDraw) Check(call, what);
}

// What a frame asks of the GL, counted for RenderStats: program binds (each glUseProgram goes through UseProgram),
// texture uploads (image data handed to a texture: a steady frame should make none) and the pixels the
// interface's triangles cover. The renderer resets them at the start of a frame.
struct FrameCounters {
  int programBinds = 0;
  int textureUploads = 0;
  double interfacePixels = 0;
};
FrameCounters& Counters();
inline void UseProgram(GLuint program) {
  ++Counters().programBinds;
  glUseProgram(program);
}

// Compiles and links a program; 0 and a log line naming `name` on failure. With a cache folder set
// (Paths::CacheDir) and a driver that hands out program binaries, the linked program is kept there (shaders/) and
// the next start loads it instead of compiling: the key covers both sources and the driver's vendor, renderer and
// version, the file carries a checksum, and a binary the driver refuses is built from source again.
GLuint BuildProgram(const char* name, const char* vertex, const char* fragment);
// Programs built so far in this process, and how many of them came from the binary cache (tests, benchmarks).
struct ProgramCounts {
  int built = 0, fromCache = 0;
};
ProgramCounts Programs();

// Removes `value` from `list` by swapping with the last element (registries of components).
template <class T>
void EraseUnordered(std::vector<T*>& list, T* value) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == value) {
      list[i] = list.back();
      list.pop_back();
      return;
    }
}

}  // namespace k9::gl
