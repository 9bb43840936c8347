// UI elements: the rectangles of the canvas. Every UI object is a GameObject under a root that carries a
// Canvas; its Transform gives the local position (x, y in canvas units, relative to its anchor) and the scale
// (x, y; tweens of localScale and localPosition animate UI like anything else), its UIElement gives the size,
// anchors and pivot. Activation is the GameObject's.
//
// Canvas coordinates: 1280 × 720 reference units, origin at the bottom-left, x right, y up (a panel moved to
// y = -3000 sits below the screen). The canvas is scaled to the window by the smaller of width / 1280 and
// height / 720, so the whole reference area is always visible and a wider or taller window shows extra room
// (the canvas is then wider or taller than 1280 × 720 in canvas units; anchors follow it).
//
// Stacking: a canvas is drawn in its hierarchy's order, parent before children, later siblings over earlier
// ones; `sortOrder` lifts an element among its siblings (stable), Canvas::sortOrder orders canvases.
// The geometry is computed on demand from the Transform chain; it is valid until a transform changes.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace k9 {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  bool operator==(const Color&) const = default;
};

// An axis-aligned rectangle in canvas units: (x, y) is the bottom-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Inclusive of the lower edges, exclusive of the upper ones; an empty rectangle contains nothing.
  bool Contains(Vec2 p) const {
    return width > 0 && height > 0 && p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
  }
  bool operator==(const Rect&) const = default;
};

class Canvas;

class UIElement : public Component {
 public:
  // Size in the element's own units (before its scale). With anchorMin ≠ anchorMax on an axis the element
  // stretches with its parent and `size` on that axis is added to the stretched length (0: exactly fill).
  Vec2 size{100, 100};
  Vec2 anchorMin{0.5f, 0.5f};  // 0..1 of the parent's rectangle
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};     // 0..1 of this rectangle: the point that sits at the anchored position
  bool raycastTarget = true;  // takes part in hit-testing (and so blocks what lies under it)
  int sortOrder = 0;          // among siblings: higher is drawn later (on top); ties keep hierarchy order
  // The room, in the parent's units, this element's place and size are laid out for (0: none asked). Where the
  // screen gives less (a large interface scale on a small window) the element's offset from its anchor, its
  // size and its children all shrink by the same factor, so the layout still fits; a stretching axis still spans
  // the parent. A pop-up's box asks its own size and a margin, a full-screen screen the area it is made for.
  Vec2 fit{0, 0};
  // A second place for a screen's part when the canvas lays out less room than `compactBelow` on either axis
  // (a large interface scale): the element sits at `compactPosition` from `compactAnchor` instead of at its
  // transform's offset from its own anchors, so a full-screen menu can regroup its rows and grow with the scale
  // rather than shrink back to its wide design (0, 0: no second place). `compactSize`, when set, is the element's
  // size there: a wide strip or box that the smaller room cannot hold at full width (0, 0: keeps `size`).
  Vec2 compactBelow{0, 0};
  Vec2 compactPosition{0, 0};
  Vec2 compactAnchor{0.5f, 0.5f};
  Vec2 compactSize{0, 0};
  // Whether the canvas's room, in layout units, is under `compactBelow` now.
  bool Compact() const;

  // The element's rectangle in canvas units, after the whole chain of scales (negative scales flip but the
  // rectangle stays positive; a zero scale anywhere gives an empty rectangle).
  Rect CanvasRect() const;
  // The product of the x/y local scales from the canvas down to this element.
  Vec2 WorldScale() const;
  // The pivot point in canvas units.
  Vec2 CanvasPivot() const;
  // The canvas this element lies under; nullptr when none (then it is neither drawn nor hit).
  Canvas* canvas() const;
  // The nearest ancestor element (nullptr at the canvas).
  UIElement* parentElement() const;
  // The rectangle in its own units, relative to its pivot (what children anchor to).
  Rect LocalRect() const;
};

// The root of a UI tree. Its rectangle is the whole canvas (see UI::CanvasSize); its own Transform is ignored.
class Canvas : public UIElement {
 public:
  int sortOrder = 0;  // canvases with higher values are drawn on top and hit first
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace k9
