// Private to platform/render: the GL implementation of UiPainter (batched signed-distance quads, glyph atlases).
#pragma once
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/texture.h"
#include "platform/render/ui_painter.h"

namespace k9 {

class GlPainter final : public UiPainter {
 public:
  GlPainter();
  ~GlPainter() override;
  bool ok() const { return program_ != 0; }

  // The fonts used for text; a missing file logs its path once and text falls back to a built-in bitmap font.
  void SetFonts(std::filesystem::path regular, std::filesystem::path bold);
  // Starts a frame of `width`×`height` pixels drawn into the bound framebuffer.
  void Begin(int width, int height, const CanvasTransform& canvas);
  void End();

  const CanvasTransform& canvas() const override { return canvas_; }
  void Rect(UiRect r, Vec4 color, float radius = 0) override;
  void Panel(UiRect r, Vec4 top, Vec4 bottom, float radius, Vec4 border, float borderWidth, float shadow) override;
  void PanelAround(UiRect r, Vec4 top, Vec4 bottom, float radius, float shadow, UiRect covered) override;
  void DiscAround(Vec2 center, float radius, Vec4 top, Vec4 bottom, float shadow, float coveredRadius) override;
  void Circle(Vec2 center, float radius, Vec4 color, float ring = 0) override;
  void Line(Vec2 a, Vec2 b, float width, Vec4 color) override;
  void Triangle(Vec2 a, Vec2 b, Vec2 c, Vec4 color) override;
  void Image(const Texture& texture, UiRect r, Vec4 tint, Vec4 uv, float radius) override;
  void FilledImage(const Texture* texture, UiRect r, Vec4 tint, float amount, FillShape method, float radius) override;
  void Text(std::string_view text, UiRect box, float size, Vec4 color, HAlign align, VAlign valign, FontStyle style,
            bool wrap, float sheetSize) override;
  // Makes the glyph sheet that text `pixelSize` pixels high is drawn from, and puts it on the GPU, unless it is
  // there already (the renderer's PrepareText).
  void PrepareSheet(float pixelSize, FontStyle style);
  size_t sheetCount() const { return atlases_.size(); }
  Vec2 MeasureText(std::string_view text, float size, FontStyle style) override;
  void DrawIcon(Icon icon, UiRect r, Vec4 color) override;
  void PushClip(UiRect r) override;
  void PopClip() override;

 private:
  struct Vtx {
    float x, y, u, v;
    float r, g, b, a;
    float lx, ly, hx, hy;
    float radius, ring, soft, fill;
  };
  struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float w = 0, h = 0, advance = 0;
    bool present = false;
  };
  struct Atlas {
    int pixelSize = 0;
    FontStyle style = FontStyle::Regular;
    float lineHeight = 0, ascent = 0;
    std::shared_ptr<Texture> texture;
    std::array<Glyph, 256> latin{};                 // code points 0..255
    std::vector<std::pair<uint32_t, Glyph>> extra;  // a few typographic signs beyond Latin-1
    const Glyph* Find(uint32_t cp) const;
  };

  // A quad in pixels with its signed-distance frame: `center`, half size `half` in pixels, axes `ax`, `ay`.
  // `hole` (centre x, y and half size in the shape's frame; none when its size is 0) is left undrawn.
  void Shape(Vec2 center, Vec2 half, Vec2 ax, Vec2 ay, Vec4 top, Vec4 bottom, float radius, float ring, float soft,
             float fill, unsigned texture, Vec4 uv, Vec4 hole = Vec4(0));
  // A circle of `radius` pixels at `center` (pixels), a ring `ring` pixels wide when that is above 0, as a fan
  // or a band of triangles round it.
  void CircleBand(Vec2 center, float radius, float ring, Vec4 color);
  // A disc of `radius` (pixels) with a soft edge of `soft` and a vertical gradient, drawn as the band of
  // polygons between `inner` and the padded rim: the pixels inside `inner` are left to what covers them.
  void DiscBand(Vec2 center, float radius, float soft, Vec4 top, Vec4 bottom, float inner);
  // What a run of vertices needs of the fragment program: a texture times the colour (glyphs, solid
  // triangles), a rounded shape without or with a texture, a shape cut by a radial fill.
  enum class Kind { Plain, Shape, ShapeTextured, Radial };
  static constexpr int kKinds = 4;
  // Starts a new run (flushing the last) when the texture or the kind changes.
  void SetBatch(unsigned texture, Kind kind);
  void Flush();
  Atlas* AtlasFor(float pixelSize, FontStyle style, float& quadScale);
  Atlas* MakeAtlas(int pixelSize, FontStyle style);
  void DrawFallbackText(std::string_view text, Vec2 topLeftPx, float pixelSize, Vec4 color);
  float LineWidthPx(std::string_view text, Atlas* atlas, float quadScale, float fallbackPx);
  void DrawLinePx(std::string_view text, Vec2 topLeftPx, Atlas* atlas, float quadScale, float fallbackPx, Vec4 color);
  void PushQuad(const Vtx& a, const Vtx& b, const Vtx& d, const Vtx& f);
  Vec2 P(Vec2 canvasPoint) const { return canvas_.ToPixels(canvasPoint); }
  float S(float canvasLength) const { return canvasLength * canvas_.scale; }

  unsigned program_ = 0, vao_ = 0, vbo_ = 0;  // program_: the first of programs_, non-zero when all built
  unsigned programs_[kKinds] = {};
  int uScreen_[kKinds] = {-1, -1, -1, -1}, uTex_[kKinds] = {-1, -1, -1, -1};
  int width_ = 0, height_ = 0;
  int sentWidth_ = 0, sentHeight_ = 0;  // the size the programs' uScreen holds
  unsigned bound_ = 0;                  // the program bound by the last Flush of this frame
  CanvasTransform canvas_;
  unsigned texture_ = 0;
  Kind kind_ = Kind::Plain;
  std::vector<Vtx> vertices_;
  std::vector<Vec4> clips_;  // pixel rectangles x, y, w, h (top-left origin)
  std::filesystem::path fontFiles_[2];
  bool fontMissing_[2] = {false, false};
  bool ttfReady_ = false;
  std::vector<std::unique_ptr<Atlas>> atlases_;
  unsigned generation_ = 0;
};

}  // namespace k9
