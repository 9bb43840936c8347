// The render targets of a quality level (the frame, the world pass when scaled or multisampled, the shadow maps),
// and the end of a frame: the world into the frame, the interface over it, the frame to the window; the frame
// read back for screenshots.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/log/log.h"
#include "platform/render/renderer_impl.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace k9 {
namespace render {

void MakeFbo(GLuint& fbo, GLuint& color, GLuint& depthRb, int w, int h, int samples, const char* what) {
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glGenRenderbuffers(1, &color);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  if (samples > 0)
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
  else
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  glGenRenderbuffers(1, &depthRb);
  glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
  if (samples > 0)
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
  else
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    LogError(std::string("render: the ") + what + " framebuffer is incomplete");
}

}  // namespace render
namespace {

// A depth texture of the two shadow squares side by side (`size` texels each) and its framebuffer. The
// every-frame map is read with filtered compares (`compared`); the kept one only texel by texel, when copied.
void MakeDepthTarget(GLuint& fbo, GLuint& tex, int size, const char* what, bool compared) {
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // Sixteen bits of depth: a centimetre over the sun's 600 m of depth, far finer than the lookup's bias. On the
  // software rasteriser a filtered compare waits mostly on its texels reaching the cache; at half the bytes of
  // 24-bit depth the lit pass runs a good part faster.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size * render::ShadowPass::kCascades, size, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, compared ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, compared ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (compared) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  }
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    LogError(std::string("render: the ") + what + " framebuffer is incomplete");
}

}  // namespace

void Renderer::Impl::FreeTargets() {
  render::PresentPass& p = present;
  GLuint fbos[] = {p.finalFbo, p.worldFbo, shadow.fbo, shadow.cacheFbo};
  glDeleteFramebuffers(4, fbos);
  glDeleteTextures(1, &shadow.cacheTex);
  shadow.cacheFbo = shadow.cacheTex = 0;
  for (render::ShadowPass::Cascade& c : shadow.cascades) c = render::ShadowPass::Cascade{};
  GLuint rbs[] = {p.finalColor, p.finalDepth, p.worldColor, p.worldDepth};
  glDeleteRenderbuffers(4, rbs);
  glDeleteTextures(1, &shadow.tex);
  p.finalFbo = p.worldFbo = shadow.fbo = p.finalColor = p.finalDepth = p.worldColor = p.worldDepth = shadow.tex = 0;
  p.haveFrame = false;
}

void Renderer::Impl::MakeTargets() {
  FreeTargets();
  render::PresentPass& p = present;
  render::MakeFbo(p.finalFbo, p.finalColor, p.finalDepth, width, height, 0, "frame");
  p.worldSamples = std::min(quality.msaaSamples, p.maxSamples);
  const float scale = std::min(quality.resolutionScale, worldScaleLimit);
  p.worldW = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
  p.worldH = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
  // Multisampling resolves only between equal sizes: a scaled world pass is not multisampled.
  if (p.worldW != width || p.worldH != height) p.worldSamples = 0;
  p.worldSeparate = p.worldSamples > 0 || p.worldW != width || p.worldH != height;
  if (p.worldSeparate)
    render::MakeFbo(p.worldFbo, p.worldColor, p.worldDepth, p.worldW, p.worldH, p.worldSamples, "world");
  // The shadow maps are made by the first frame that draws shadows (MakeShadowTargets): the game's first frames
  // (the splash, the menus) draw none, and making them took much of the renderer's start.
  shadow.size = quality.shadows ? quality.shadowMapSize : 0;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::Check("render target set-up", "quality level " + std::to_string(quality.level));
}

void Renderer::Impl::MakeShadowTargets() {
  if (shadow.size <= 0 || shadow.fbo) return;
  MakeDepthTarget(shadow.fbo, shadow.tex, shadow.size, "shadow map", true);
  MakeDepthTarget(shadow.cacheFbo, shadow.cacheTex, shadow.size, "still shadow map", false);
  gl::Check("shadow map set-up", "quality level " + std::to_string(quality.level));
}

// The world pass into the frame, scaled or resolved, when it was drawn apart.
void Renderer::Impl::PresentWorld() {
  const render::PresentPass& p = present;
  if (!p.worldSeparate) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, p.worldFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, FrameTarget());
  glBlitFramebuffer(0, 0, p.worldW, p.worldH, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                    p.worldW == width ? GL_NEAREST : GL_LINEAR);
  gl::CheckDraw("glBlitFramebuffer", "world to frame");
}

// The interface, at full resolution over the world; the world's last triangles are handed to the rasteriser
// first, so that they are filled while the interface is laid out and set up.
void Renderer::Impl::DrawInterface() {
  glFlush();
  glBindFramebuffer(GL_FRAMEBUFFER, FrameTarget());
  ui.painter->Begin(width, height, canvas);
  for (auto& o : ui.overlays) o.draw(*ui.painter);
  ui.painter->End();
}

// Shows the frame: the default framebuffer gets a copy, the frame stays for screenshots; a frame drawn straight
// into the default framebuffer is already there.
void Renderer::Impl::ShowFrame() {
  present.lastDirect = present.direct;
  if (present.direct) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Check("frame", "end of frame");
    present.haveFrame = false;
    return;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, present.finalFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::Check("frame", "end of frame");
  present.haveFrame = true;
}

bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  render::PresentPass& p = impl_->present;
  if (!p.haveFrame && p.lastDirect) {
    // The last frame went straight to the window, whose buffer is gone after the swap: the same frame once more,
    // kept offscreen this time (nothing has moved since).
    const bool toWindow = p.drawToWindow;
    p.drawToWindow = false;
    impl_->Frame();
    p.drawToWindow = toWindow;
  }
  if (!p.haveFrame) return false;
  width = impl_->width;
  height = impl_->height;
  const size_t row = static_cast<size_t>(width) * 4;
  p.readback.resize(row * static_cast<size_t>(height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, p.finalFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, p.readback.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  gl::Check("glReadPixels", "screenshot");
  rgba.resize(p.readback.size());
  // GL rows start at the bottom; images start at the top.
  for (int y = 0; y < height; ++y)
    std::memcpy(&rgba[static_cast<size_t>(y) * row], &p.readback[static_cast<size_t>(height - 1 - y) * row], row);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

std::optional<std::string> Renderer::WriteScreenshot(const std::filesystem::path& file) {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  if (!ReadPixels(px, w, h)) return std::string("no frame has been drawn yet");
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (!stbi_write_png(file.string().c_str(), w, h, 4, px.data(), w * 4))
    return "the screenshot " + file.string() + " cannot be written";
  LogInfo("render: screenshot " + file.string() + " (" + std::to_string(w) + "x" + std::to_string(h) + ")");
  return std::nullopt;
}

}  // namespace k9
