#include "platform/render/gl_internal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/core/local_file.h"
#include "platform/core/paths.h"
#include "platform/log/log.h"

namespace k9::gl {
namespace {
unsigned gGeneration = 0;
unsigned gNextGeneration = 1;

const char* ErrorName(GLenum e) {
  switch (e) {
    case GL_INVALID_ENUM:
      return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
      return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
      return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
      return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
      return "GL_OUT_OF_MEMORY";
    default:
      return "unknown GL error";
  }
}

GLuint Compile(const char* name, GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    LogError(std::string("render: the ") + (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader of " + name +
             " does not compile: " + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}
// --- Program binaries ---
// Compiling the renderer's programs from source costs the driver tens of milliseconds at start; the binaries it
// hands back load in a fraction of that. Kept as shaders/<key>.glbin in the cache folder.
constexpr uint32_t kBinaryFormat = 1;  // raised when the file layout changes
constexpr char kBinaryMagic[8] = {'K', '9', 'G', 'L', 'P', 'R', 'O', 'G'};
constexpr uint64_t kMaxBinaryBytes = 16ull << 20;
struct BinaryHeader {
  char magic[8];
  uint32_t format;
  uint32_t glFormat;  // the driver's binary format enum
  uint64_t key;
  uint64_t size;
  uint64_t checksum;
};
static_assert(sizeof(BinaryHeader) == 40);

ProgramCounts gPrograms;

uint64_t Fnv(const void* bytes, size_t n, uint64_t h = 0xcbf29ce484222325ull) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}
uint64_t FnvText(std::string_view s, uint64_t h) { return Fnv(s.data(), s.size(), h); }

// The key of a program: its sources and the driver that builds it (a driver update invalidates every binary).
uint64_t BinaryKey(const char* vertex, const char* fragment) {
  uint64_t h = Fnv(&kBinaryFormat, sizeof kBinaryFormat);
  for (GLenum e : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
    const auto* text = reinterpret_cast<const char*>(glGetString(e));
    h = FnvText(text ? std::string_view(text) : std::string_view("?"), h);
    h = FnvText("\n", h);
  }
  h = FnvText(vertex, h);
  h = FnvText("\n--\n", h);
  return FnvText(fragment, h);
}

// The cache file of a program; empty when nothing is cached (no cache folder, or a driver without binaries).
std::filesystem::path BinaryFile(uint64_t key) {
  const std::filesystem::path& dir = Paths::CacheDir();
  if (dir.empty()) return {};
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  if (formats <= 0) return {};
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.glbin", static_cast<unsigned long long>(key));
  return dir / "shaders" / name;
}

void DrainErrors() {
  while (glGetError() != GL_NO_ERROR) {
  }
}

// The program from its cached binary; 0 when there is none or the driver does not take it.
GLuint LoadBinary(const std::filesystem::path& file, uint64_t key) {
  std::ifstream in(file, std::ios::binary);
  BinaryHeader h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return 0;
  if (std::string_view(h.magic, 8) != std::string_view(kBinaryMagic, 8) || h.format != kBinaryFormat || h.key != key ||
      h.size == 0 || h.size > kMaxBinaryBytes)
    return 0;
  std::string bytes(h.size, '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(h.size)) || Fnv(bytes.data(), bytes.size()) != h.checksum)
    return 0;
  DrainErrors();
  GLuint p = glCreateProgram();
  glProgramBinary(p, h.glFormat, bytes.data(), static_cast<GLsizei>(bytes.size()));
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  DrainErrors();  // a refused binary may raise an error: it is not one, the program is built from source
  if (!ok) {
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Writes the linked program's binary (through a temporary file, so that a reader never sees half of one).
void SaveBinary(GLuint p, const std::filesystem::path& file, uint64_t key) {
  GLint length = 0;
  glGetProgramiv(p, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0 || static_cast<uint64_t>(length) > kMaxBinaryBytes) return;
  std::string bytes(static_cast<size_t>(length), '\0');
  GLsizei written = 0;
  GLenum format = 0;
  glGetProgramBinary(p, length, &written, &format, bytes.data());
  DrainErrors();
  if (written <= 0) return;
  bytes.resize(static_cast<size_t>(written));
  BinaryHeader h{};
  std::copy(std::begin(kBinaryMagic), std::end(kBinaryMagic), h.magic);
  h.format = kBinaryFormat;
  h.glFormat = format;
  h.key = key;
  h.size = bytes.size();
  h.checksum = Fnv(bytes.data(), bytes.size());
  WriteLocalFile(file, {std::string_view(reinterpret_cast<const char*>(&h), sizeof h), bytes});
}

GLuint BuildFromSource(const char* name, const char* vertex, const char* fragment, bool retrievable) {
  GLuint vs = Compile(name, GL_VERTEX_SHADER, vertex);
  GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragment);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  if (retrievable) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    LogError(std::string("render: the program ") + name + " does not link: " + log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace

ProgramCounts Programs() { return gPrograms; }

FrameCounters& Counters() {
  static FrameCounters c;
  return c;
}

unsigned Generation() { return gGeneration; }
void BeginGeneration() { gGeneration = gNextGeneration++; }
void EndGeneration() { gGeneration = 0; }

bool Check(const char* call, std::string_view what) {
  bool any = false;
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    any = true;
    LogError(std::string("render: ") + ErrorName(e) + " raised by " + call + " (" + std::string(what) + ")");
  }
  return any;
}

GLuint BuildProgram(const char* name, const char* vertex, const char* fragment) {
  const uint64_t key = BinaryKey(vertex, fragment);
  const std::filesystem::path file = BinaryFile(key);
  if (!file.empty())
    if (GLuint p = LoadBinary(file, key)) {
      ++gPrograms.built;
      ++gPrograms.fromCache;
      return p;
    }
  GLuint p = BuildFromSource(name, vertex, fragment, !file.empty());
  if (!p) return 0;
  ++gPrograms.built;
  if (!file.empty()) SaveBinary(p, file, key);
  return p;
}

}  // namespace k9::gl
