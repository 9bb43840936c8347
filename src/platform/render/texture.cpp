/*
 * Keeps pixels on the CPU and turns them into OpenGL textures only when an id is asked for. The
 * factories fill in size, name and pixels without any GL call; the upload happens inside Id(),
 * which runs again after SetPixels marks the texture dirty or when gl::Generation() has moved on
 * since the last upload. Render targets follow the same lazy pattern, but allocate empty colour
 * and depth storage instead of uploading. Id(), Framebuffer() and the destructors of uploaded
 * objects make GL calls, so they need the context to be current.
 */
#include "platform/render/texture.h"

#include <algorithm>

#include "platform/log/log.h"
#include "platform/render/gl_internal.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace k9 {
namespace {

// The next mipmap level of `src` (w × h, `channels` bytes a pixel): each texel the mean of a 2 × 2 block, an odd
// last row or column counted with its neighbour. Made here rather than by glGenerateMipmap: on the software
// rasteriser that call draws each level with a shader compiled on first use, some 100 ms for the first atlas.
void NextLevel(const std::vector<uint8_t>& src, int w, int h, int channels, std::vector<uint8_t>& dst, int& dw,
               int& dh) {
  dw = std::max(1, w / 2);
  dh = std::max(1, h / 2);
  dst.resize(static_cast<size_t>(dw) * static_cast<size_t>(dh) * static_cast<size_t>(channels));
  for (int y = 0; y < dh; ++y) {
    // The clamp matters once a side is down to 1: a 4 × 1 level becomes 2 × 1 with y0 = y1 = 0, so
    // the single row is counted twice and the divisor stays 4.
    const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
    const uint8_t* r0 = &src[static_cast<size_t>(y0) * static_cast<size_t>(w * channels)];
    const uint8_t* r1 = &src[static_cast<size_t>(y1) * static_cast<size_t>(w * channels)];
    uint8_t* out = &dst[static_cast<size_t>(y) * static_cast<size_t>(dw * channels)];
    for (int x = 0; x < dw; ++x) {
      const int x0 = std::min(2 * x, w - 1) * channels, x1 = std::min(2 * x + 1, w - 1) * channels;
      // Adding 2 before dividing rounds to nearest: 0, 0, 1, 1 gives (2 + 2) / 4 = 1, where plain
      // division would give 0 and darken each level a little more.
      for (int c = 0; c < channels; ++c)
        out[x * channels + c] = static_cast<uint8_t>((r0[x0 + c] + r0[x1 + c] + r1[x0 + c] + r1[x1 + c] + 2) / 4);
    }
  }
}

}  // namespace

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::span<const uint8_t> rgba, std::string name) {
  // The constructor is protected, so std::make_shared cannot reach it.
  std::shared_ptr<Texture> t(new Texture());
  t->name_ = std::move(name);
  t->SetPixels(width, height, rgba);
  return t;
}

std::shared_ptr<Texture> Texture::FromCoverage(int width, int height, std::span<const uint8_t> coverage,
                                               std::string name) {
  std::shared_ptr<Texture> t(new Texture());
  t->name_ = std::move(name);
  // One channel makes Id() choose the GL_R8 format and the swizzle; `coverage` must hold width ×
  // height bytes.
  t->channels_ = 1;
  t->width_ = width;
  t->height_ = height;
  t->pixels_.assign(coverage.begin(), coverage.end());
  t->dirty_ = true;
  return t;
}

std::shared_ptr<Texture> Texture::Fallback() {
  static std::shared_ptr<Texture> fallback = [] {
    std::vector<uint8_t> px(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // Squares of 2 × 2 pixels: (0, 0) sums to 0 and is magenta, (2, 0) sums to 1 and is white.
        bool on = ((x / 2) + (y / 2)) % 2 == 0;
        uint8_t* p = &px[static_cast<size_t>((y * 8 + x) * 4)];
        p[0] = 255;
        p[1] = on ? 0 : 255;
        p[2] = 255;
        p[3] = 255;
      }
    auto t = FromPixels(8, 8, px, "built-in fallback");
    t->fallback_ = true;
    return t;
  }();
  // The same object goes to each caller and to each failed Load, so SetPixels on it would change
  // them all.
  return fallback;
}

std::shared_ptr<Texture> Texture::White() {
  static std::shared_ptr<Texture> white = [] {
    const uint8_t px[4] = {255, 255, 255, 255};
    return FromPixels(1, 1, px, "white");
  }();
  return white;
}

std::shared_ptr<Texture> Texture::Load(const std::filesystem::path& file) {
  int w = 0, h = 0, n = 0;
  // The final 4 makes stb_image expand the file to RGBA whatever it stores; `n` only receives the
  // file's own channel count.
  stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  if (!data) {
    LogWarning("render: the texture " + file.string() + " cannot be read (" +
               (stbi_failure_reason() ? stbi_failure_reason() : "unknown") + "); using the built-in checker");
    return Fallback();
  }
  auto t = FromPixels(w, h, std::span<const uint8_t>(data, static_cast<size_t>(w) * static_cast<size_t>(h) * 4),
                      file.filename().string());
  // FromPixels has copied the pixels by now, so the decoder's buffer can go.
  stbi_image_free(data);
  return t;
}

Texture::~Texture() {
  // Under a newer context the old number may belong to another texture, so it is deleted only in
  // the generation that made it.
  if (id_ && generation_ == gl::Generation()) glDeleteTextures(1, &id_);
}

// No GL call here, and channels_ is left as it was: the span must hold width × height × channels_
// bytes, since the upload reads that many.
void Texture::SetPixels(int width, int height, std::span<const uint8_t> rgba) {
  width_ = width;
  height_ = height;
  pixels_.assign(rgba.begin(), rgba.end());
  dirty_ = true;
}

unsigned Texture::Id() const {
  // An id from another generation is forgotten rather than deleted, and the pixels are marked for
  // a fresh upload.
  if (generation_ != gl::Generation()) {
    id_ = 0;
    dirty_ = true;
  }
  if (!dirty_) return id_;
  if (pixels_.empty()) return id_;  // uploaded under an earlier context and the pixels are gone: stays blank
  generation_ = gl::Generation();
  // An existing id is reused after SetPixels, so a changing picture keeps its GL name. Uploading
  // leaves this texture bound to the active unit.
  if (!id_) glGenTextures(1, &id_);
  glBindTexture(GL_TEXTURE_2D, id_);
  // Rows are tightly packed. With GL's default alignment of 4, a coverage row 5 bytes wide would
  // be read as 8.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const bool coverage = channels_ == 1;
  const GLint internal = coverage ? GL_R8 : GL_RGBA8;
  const GLenum format = coverage ? GL_RED : GL_RGBA;
  glTexImage2D(GL_TEXTURE_2D, 0, internal, width_, height_, 0, format, GL_UNSIGNED_BYTE, pixels_.data());
  ++gl::Counters().textureUploads;
  if (coverage) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
  }
  // A power of two shares no bits with itself less one: 64 & 63 is 0, 96 & 95 is 64.
  bool pow2 = (width_ & (width_ - 1)) == 0 && (height_ & (height_ - 1)) == 0;
  bool tiny = width_ <= 8 && height_ <= 8;
  if (!tiny) {
    std::vector<uint8_t> level = pixels_, next;
    int w = width_, h = height_, nw = 0, nh = 0;
    // Runs down to 1 × 1, as a mipmapping filter needs the full chain: 300 × 100 goes 150 × 50, 75
    // × 25, 37 × 12, 18 × 6, 9 × 3, 4 × 1, 2 × 1, 1 × 1.
    for (GLint i = 1; w > 1 || h > 1; ++i) {
      NextLevel(level, w, h, channels_, next, nw, nh);
      glTexImage2D(GL_TEXTURE_2D, i, internal, nw, nh, 0, format, GL_UNSIGNED_BYTE, next.data());
      level.swap(next);
      w = nw;
      h = nh;
    }
  }
  // Tiny textures have level 0 only, and GL's default minifying filter expects mipmaps, so the
  // filter must be set here.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, tiny ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, tiny ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, pow2 ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, pow2 ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  gl::Check("glTexImage2D", "texture " + name_);
  dirty_ = false;
  // Built-in textures keep their pixels so that a later context (another test, a new window) can re-upload.
  return id_;
}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, std::string name) {
  std::shared_ptr<RenderTexture> t(new RenderTexture());
  // At least 1 × 1, because a framebuffer attachment of zero size is incomplete.
  t->width_ = std::max(width, 1);
  t->height_ = std::max(height, 1);
  t->name_ = std::move(name);
  return t;
}

RenderTexture::~RenderTexture() {
  // Only the framebuffer and depth buffer go here; the base destructor runs next and deletes the
  // colour texture.
  if (fbo_ && generation_ == gl::Generation()) {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &depth_);
  }
}

// Makes all three GL objects together, so one generation_ covers them. It leaves the new
// framebuffer bound, so a caller drawing elsewhere must bind its own target after the first Id()
// or Framebuffer().
void RenderTexture::Allocate() const {
  generation_ = gl::Generation();
  glGenTextures(1, &id_);
  glBindTexture(GL_TEXTURE_2D, id_);
  // A null pointer reserves storage without filling it; the contents are undefined until something
  // is drawn or cleared.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    LogError("render: the render texture " + name_ + " is incomplete");
  gl::Check("glFramebufferTexture2D", "render texture " + name_);
}

unsigned RenderTexture::Id() const {
  if (generation_ != gl::Generation() || !id_) Allocate();
  return id_;
}

unsigned RenderTexture::Framebuffer() const {
  if (generation_ != gl::Generation() || !fbo_) Allocate();
  return fbo_;
}

}  // namespace k9
