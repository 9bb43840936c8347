#include "platform/ui/minimap.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace k9 {
namespace {
Ref<Minimap>& Current() {
  static Ref<Minimap> current;
  return current;
}
// The enabled markers. Raw pointers are safe here: a marker leaves in OnDisable, which runs before it is
// destroyed, and an engine that goes destroys every object with its hooks running.
std::vector<MinimapMarker*>& EnabledMarkers() {
  static std::vector<MinimapMarker*> markers;
  return markers;
}
}  // namespace

Minimap* Minimap::Instance() { return Current().get(); }
std::span<MinimapMarker* const> Minimap::Markers() { return EnabledMarkers(); }

void MinimapMarker::OnEnable() { EnabledMarkers().push_back(this); }
void MinimapMarker::OnDisable() { std::erase(EnabledMarkers(), this); }

void Minimap::Awake() { Current() = Ref<Minimap>(this); }
void Minimap::OnDestroy() {
  if (Current().get() == this) Current() = nullptr;
}

void Minimap::SetPlayer(Transform* t) { player_ = Ref<GameObject>(t ? t->gameObject() : nullptr); }
Transform* Minimap::player() const {
  GameObject* go = player_.get();
  return go ? &go->transform() : nullptr;
}

Vec2 Minimap::Project(Vec3 world) const {
  Transform* p = player();
  const UIElement* e = GetComponent<UIElement>();
  if (!p || !e || worldRadius <= 0) return {0, 0};
  Vec3 d = world - p->position();
  Vec2 flat{d.x, d.z};  // the map looks down: world x right, world z up
  if (rotateWithPlayer) {
    Vec3 f = p->forward();
    float yaw = std::atan2(f.x, f.z);  // 0 facing +z
    float c = std::cos(yaw), s = std::sin(yaw);
    flat = Vec2{c * flat.x - s * flat.y, s * flat.x + c * flat.y};
  }
  Rect r = e->CanvasRect();
  float radiusUnits = 0.5f * std::min(r.width, r.height);
  return flat * (radiusUnits / worldRadius);
}

Vec2 Minimap::ProjectClamped(Vec3 world) const {
  Vec2 v = Project(world);
  const UIElement* e = GetComponent<UIElement>();
  if (!e) return v;
  Rect r = e->CanvasRect();
  float radiusUnits = 0.5f * std::min(r.width, r.height);
  float len = glm::length(v);
  return len > radiusUnits && len > 0 ? v * (radiusUnits / len) : v;
}

}  // namespace k9
