// Geometry of UI elements: computed on demand from the Transform chain up to the canvas.
#include "platform/ui/element.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/ui/ui.h"

namespace k9 {
namespace {

// The geometry of one node: where its pivot sits on the canvas, its chain of scales, and its own rectangle
// relative to the pivot in its own units. A node without a UIElement is a point at its anchored position.
struct Geo {
  Vec2 pivot{0, 0};
  Vec2 scale{1, 1};
  Rect local;
};

Geo GeoOf(const Transform& t) {
  const GameObject* go = t.gameObject();
  const UIElement* e = go->GetComponent<UIElement>();
  if (e && detail::CastComponent<Canvas>(e)) {
    // The interface scale: the content is laid out on a smaller canvas and drawn larger, filling the screen.
    const float k = UI::InterfaceScale();
    Vec2 c = UI::CanvasSize() / k;
    return Geo{{0, 0}, {k, k}, Rect{0, 0, c.x, c.y}};
  }
  Vec2 anchorMin = e ? e->anchorMin : Vec2{0.5f, 0.5f};
  Vec2 anchorMax = e ? e->anchorMax : Vec2{0.5f, 0.5f};
  Vec2 pivot = e ? e->pivot : Vec2{0.5f, 0.5f};
  Vec2 size = e ? e->size : Vec2{0, 0};
  Vec2 own{t.localPosition().x, t.localPosition().y};
  Vec2 scale{t.localScale().x, t.localScale().y};
  if (e && e->Compact()) {
    own = e->compactPosition;
    anchorMin = anchorMax = e->compactAnchor;
    if (e->compactSize.x > 0 && e->compactSize.y > 0) size = e->compactSize;
  }
  const Transform* parent = t.parent();
  if (!parent) return Geo{own, scale, Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}};

  Geo pg = GeoOf(*parent);
  Vec2 psize{pg.local.width, pg.local.height};
  Vec2 resolved = size + psize * (anchorMax - anchorMin);  // stretching axes add to the parent's span
  if (e && e->fit.x > 0 && e->fit.y > 0 && pg.scale.x != 0 && pg.scale.y != 0) {
    // The room is the screen's, in the parent's units: a nested panel fits the screen, not its holder.
    const Vec2 room = UI::CanvasSize() / glm::abs(pg.scale);
    const float f = std::min({1.0f, room.x / e->fit.x, room.y / e->fit.y});
    if (f < 1) {
      scale *= f;
      own *= f;
      resolved = size + psize * (anchorMax - anchorMin) / f;  // drawn smaller, a stretching axis still fills
    }
  }
  Vec2 ref = pg.local.min() + psize * (anchorMin + (anchorMax - anchorMin) * pivot);
  Geo g;
  g.pivot = pg.pivot + pg.scale * (ref + own);
  g.scale = pg.scale * scale;
  g.local = Rect{-pivot.x * resolved.x, -pivot.y * resolved.y, resolved.x, resolved.y};
  return g;
}

}  // namespace

bool UIElement::Compact() const {
  if (compactBelow.x <= 0 || compactBelow.y <= 0) return false;
  const Vec2 room = UI::CanvasSize() / UI::InterfaceScale();
  return room.x < compactBelow.x - 0.5f || room.y < compactBelow.y - 0.5f;
}

Rect UIElement::LocalRect() const { return GeoOf(*transform()).local; }
Vec2 UIElement::WorldScale() const { return GeoOf(*transform()).scale; }
Vec2 UIElement::CanvasPivot() const { return GeoOf(*transform()).pivot; }

Rect UIElement::CanvasRect() const {
  Geo g = GeoOf(*transform());
  Vec2 a = g.pivot + g.scale * g.local.min();
  Vec2 b = g.pivot + g.scale * g.local.max();
  Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
  return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Canvas* UIElement::canvas() const {
  for (const Transform* t = transform(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>()) return c;
  return nullptr;
}

UIElement* UIElement::parentElement() const {
  if (dynamic_cast<const Canvas*>(this)) return nullptr;
  for (const Transform* t = transform()->parent(); t; t = t->parent())
    if (auto* e = t->gameObject()->GetComponent<UIElement>()) return e;
  return nullptr;
}

}  // namespace k9
