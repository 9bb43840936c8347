// Textures: RGBA8 images on the GPU, and render targets (a colour texture with a depth buffer) that cameras draw
// into (the minimap, video frames). Shared by std::shared_ptr; GPU objects go with the last reference. Pixel data
// is kept on the CPU until the first upload so that a texture can be made before the renderer exists.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace k9 {

class Texture {
 public:
  // A texture from `width`×`height` RGBA8 pixels, top row first.
  static std::shared_ptr<Texture> FromPixels(int width, int height, std::span<const uint8_t> rgba, std::string name);
  // A white texture whose alpha is `coverage` (one byte a pixel, top row first): the glyph atlases. A quarter of
  // the memory and upload of the same in RGBA; sampled it reads (1, 1, 1, coverage).
  static std::shared_ptr<Texture> FromCoverage(int width, int height, std::span<const uint8_t> coverage,
                                               std::string name);
  // Decodes a PNG/JPEG file; a missing or unreadable file logs a line naming it and returns the built-in
  // checker texture, so callers never get nullptr.
  static std::shared_ptr<Texture> Load(const std::filesystem::path& file);
  // The built-in fallback: a magenta and white checker, 8×8.
  static std::shared_ptr<Texture> Fallback();
  // A plain white 1×1 texture.
  static std::shared_ptr<Texture> White();
  virtual ~Texture();

  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& name() const { return name_; }
  bool isFallback() const { return fallback_; }
  // Replaces the pixels (same size or new size), e.g. a decoded video frame; uploaded on next use.
  void SetPixels(int width, int height, std::span<const uint8_t> rgba);

  // Renderer use: the GL texture id for the current context, uploading on first use.
  virtual unsigned Id() const;

 protected:
  Texture() = default;
  int width_ = 0, height_ = 0;
  std::string name_;
  bool fallback_ = false;
  int channels_ = 4;                     // 4: RGBA8; 1: coverage (FromCoverage)
  mutable std::vector<uint8_t> pixels_;  // pending upload; emptied once uploaded
  mutable bool dirty_ = true;
  mutable unsigned id_ = 0;
  mutable unsigned generation_ = 0;
};

// A colour texture a camera renders into, with its own depth buffer.
class RenderTexture final : public Texture {
 public:
  static std::shared_ptr<RenderTexture> Create(int width, int height, std::string name);
  ~RenderTexture() override;
  unsigned Id() const override;
  // Renderer use: the framebuffer for the current context.
  unsigned Framebuffer() const;

 private:
  RenderTexture() = default;
  void Allocate() const;
  mutable unsigned fbo_ = 0, depth_ = 0;
};

}  // namespace k9
