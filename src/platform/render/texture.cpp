#include "platform/render/texture.h"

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

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::span<const uint8_t> rgba, std::string name) {
  std::shared_ptr<Texture> t(new Texture());
  t->name_ = std::move(name);
  t->SetPixels(width, height, rgba);
  return t;
}

std::shared_ptr<Texture> Texture::Fallback() {
  static std::shared_ptr<Texture> fallback = [] {
    std::vector<uint8_t> px(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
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
  stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  if (!data) {
    LogWarning("render: the texture " + file.string() + " cannot be read (" +
               (stbi_failure_reason() ? stbi_failure_reason() : "unknown") + "); using the built-in checker");
    return Fallback();
  }
  auto t = FromPixels(w, h, std::span<const uint8_t>(data, static_cast<size_t>(w) * static_cast<size_t>(h) * 4),
                      file.filename().string());
  stbi_image_free(data);
  return t;
}

Texture::~Texture() {
  if (id_ && generation_ == gl::Generation()) glDeleteTextures(1, &id_);
}

void Texture::SetPixels(int width, int height, std::span<const uint8_t> rgba) {
  width_ = width;
  height_ = height;
  pixels_.assign(rgba.begin(), rgba.end());
  dirty_ = true;
}

unsigned Texture::Id() const {
  if (generation_ != gl::Generation()) {
    id_ = 0;
    dirty_ = true;
  }
  if (!dirty_) return id_;
  if (pixels_.empty()) return id_;  // uploaded under an earlier context and the pixels are gone: stays blank
  generation_ = gl::Generation();
  if (!id_) glGenTextures(1, &id_);
  glBindTexture(GL_TEXTURE_2D, id_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
  ++gl::Counters().textureUploads;
  bool pow2 = (width_ & (width_ - 1)) == 0 && (height_ & (height_ - 1)) == 0;
  bool tiny = width_ <= 8 && height_ <= 8;
  if (!tiny) glGenerateMipmap(GL_TEXTURE_2D);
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
  t->width_ = std::max(width, 1);
  t->height_ = std::max(height, 1);
  t->name_ = std::move(name);
  return t;
}

RenderTexture::~RenderTexture() {
  if (fbo_ && generation_ == gl::Generation()) {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &depth_);
  }
}

void RenderTexture::Allocate() const {
  generation_ = gl::Generation();
  glGenTextures(1, &id_);
  glBindTexture(GL_TEXTURE_2D, id_);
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
