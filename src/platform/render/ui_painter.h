// UiPainter: the 2D interface drawing of one frame, in canvas units (the 1280×720 reference canvas, origin at
// the top left, y down) mapped onto the window by CanvasTransform. Shapes are antialiased signed-distance quads
// (rounded panels, circles, rings, lines), text comes from SDL2_ttf glyph atlases of the DejaVu fonts, icons are
// drawn in code from those shapes. A painter exists only inside Renderer overlay callbacks; do not keep it.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/core/math.h"
#include "platform/render/texture.h"

namespace k9 {

struct UiRect {
  float x = 0, y = 0, w = 0, h = 0;  // canvas units, top-left corner and size
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  UiRect Inset(float d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
};

// How the reference canvas sits in the window: the whole 1280×720 area is fitted inside it, aspect kept, centred.
// `size` is the canvas extent that the window shows (at least the reference; wider or taller windows show more).
struct CanvasTransform {
  static constexpr float kReferenceWidth = 1280.0f;
  static constexpr float kReferenceHeight = 720.0f;
  float scale = 1.0f;  // pixels per canvas unit
  Vec2 offset{0};      // pixel position of canvas (0,0)
  Vec2 size{kReferenceWidth, kReferenceHeight};
  // The transform for a window of `width`×`height` pixels.
  static CanvasTransform ForWindow(int width, int height);
  Vec2 ToPixels(Vec2 canvas) const { return offset + canvas * scale; }
  Vec2 ToCanvas(Vec2 pixels) const { return (pixels - offset) / scale; }
  // The reference area's rectangle in pixels (x, y, w, h).
  Vec4 ReferencePixels() const { return {offset.x, offset.y, kReferenceWidth * scale, kReferenceHeight * scale}; }
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
enum class FontStyle { Regular, Bold };
enum class FillShape { Horizontal, Vertical, Radial };

// Icons drawn in code, one visual weight, fitted into a square.
enum class Icon {
  Bark,
  Attack,
  PickBag,
  Pause,
  Play,
  Home,
  Restart,
  Next,
  Back,
  Close,
  Settings,
  Sound,
  Music,
  Lock,
  Coin,
  Star,
  Check,
  Timer,
  Shop,
  Video,
  Paw,
  Dog,
  Person,
  Bag,
  Flag,
  Arrow,
  Info
};

class UiPainter {
 public:
  virtual ~UiPainter() = default;
  virtual const CanvasTransform& canvas() const = 0;

  // A filled rounded rectangle; `radius` in canvas units (clamped to half the shorter side).
  virtual void Rect(UiRect r, Vec4 color, float radius = 0) = 0;
  // A panel: drop shadow of `shadow` units (0: none), fill with a vertical gradient top→bottom, and a border.
  virtual void Panel(UiRect r, Vec4 top, Vec4 bottom, float radius, Vec4 border = {0, 0, 0, 0}, float borderWidth = 0,
                     float shadow = 0) = 0;
  // A panel as Panel (no border) whose middle, `covered`, something opaque is drawn over next (the minimap's
  // picture): those pixels are not filled.
  virtual void PanelAround(UiRect r, Vec4 top, Vec4 bottom, float radius, float shadow, UiRect covered) = 0;
  // A round panel as PanelAround: a disc with a drop shadow and a vertical gradient, whose middle out to
  // `coveredRadius` something opaque is drawn over next (a round picture): only the band round it is filled.
  virtual void DiscAround(Vec2 center, float radius, Vec4 top, Vec4 bottom, float shadow, float coveredRadius) = 0;
  // A disc (ring > 0: a ring of that width), centre and radius in canvas units.
  virtual void Circle(Vec2 center, float radius, Vec4 color, float ring = 0) = 0;
  // A line with round caps, `width` canvas units.
  virtual void Line(Vec2 a, Vec2 b, float width, Vec4 color) = 0;
  virtual void Triangle(Vec2 a, Vec2 b, Vec2 c, Vec4 color) = 0;
  // An image stretched over `r`, multiplied by `tint`; `uv` = (u0, v0, u1, v1); corners rounded by `radius`.
  virtual void Image(const Texture& texture, UiRect r, Vec4 tint, Vec4 uv = {0, 0, 1, 1}, float radius = 0) = 0;
  // An image shown up to `amount` (0..1) by `method` (radial: clockwise from the top).
  virtual void FilledImage(const Texture* texture, UiRect r, Vec4 tint, float amount, FillShape method,
                           float radius = 0) = 0;
  // Text laid out in `box` (one line unless `wrap`), `size` = font height in canvas units. UTF-8. `sheetSize`
  // (0: `size`) is the size whose glyph sheet draws it, scaled to `size`: a label in a panel that grows or shrinks
  // keeps the sheet of its size at rest instead of asking for a new one at each size on the way.
  virtual void Text(std::string_view text, UiRect box, float size, Vec4 color, HAlign align = HAlign::Left,
                    VAlign valign = VAlign::Middle, FontStyle style = FontStyle::Regular, bool wrap = false,
                    float sheetSize = 0) = 0;
  // Width and height in canvas units of `text` on one line.
  virtual Vec2 MeasureText(std::string_view text, float size, FontStyle style = FontStyle::Regular) = 0;
  virtual void DrawIcon(Icon icon, UiRect r, Vec4 color) = 0;
  // Later shapes are cut to `r` until PopClip (scrolling lists). Nested clips intersect.
  virtual void PushClip(UiRect r) = 0;
  virtual void PopClip() = 0;
};

}  // namespace k9
