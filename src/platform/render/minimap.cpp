#include "platform/render/minimap.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"

namespace k9 {
namespace {
MinimapController* gInstance = nullptr;
}

MinimapController* MinimapController::Instance() { return gInstance; }

Transform* MinimapController::player() const { return player_ ? &player_->transform() : nullptr; }

void MinimapController::SetPlayer(Transform* player) { player_ = player ? player->gameObject() : nullptr; }

void MinimapController::Awake() {
  gInstance = this;
  texture_ = RenderTexture::Create(textureSize, textureSize, "minimap");
  GameObject* camObject = GameObject::Create("MinimapCamera", transform());
  camera_ = camObject->AddComponent<Camera>();
  camera_->projection = Camera::Projection::Orthographic;
  camera_->orthographicSize = worldRadius;
  camera_->nearClip = 1.0f;
  camera_->farClip = viewHeight + 60.0f;
  camera_->drawSky = false;
  camera_->shadows = false;
  camera_->clearColor = {0.36f, 0.42f, 0.38f, 1};
  camera_->cullingMask = ~kLayerNoMinimap;
  camera_->targetTexture = texture_;
  camera_->SetEnabled(false);
}

void MinimapController::OnEnable() {
  if (Renderer* r = Renderer::Current(); r && !overlay_)
    overlay_ = r->AddOverlay([this](UiPainter& p) { Draw(p); }, 50);
}

void MinimapController::OnDisable() {
  if (Renderer* r = Renderer::Current(); r && overlay_) r->RemoveOverlay(overlay_);
  overlay_ = 0;
  if (camera_) camera_->SetEnabled(false);
}

void MinimapController::OnDestroy() {
  if (gInstance == this) gInstance = nullptr;
}

void MinimapController::LateUpdate() {
  Transform* p = player();
  const bool show = p && visibleOnScreen && Renderer::Current();
  if (camera_->enabled() != show) camera_->SetEnabled(show);
  if (!show) return;
  Vec3 fwd = p->forward();
  fwd.y = 0;
  if (!rotateWithPlayer || glm::length(fwd) < 1e-4f) fwd = kForward;
  Transform& ct = *camera_->transform();
  ct.SetPosition(p->position() + Vec3(0, viewHeight, 0));
  ct.SetRotation(LookRotation(Vec3(0, -1, 0), glm::normalize(fwd)));
  camera_->orthographicSize = worldRadius;
}

void MinimapController::Draw(UiPainter& painter) {
  Transform* p = player();
  if (!p || !visibleOnScreen) return;
  const UiRect r = screenRect;
  const Vec2 c = r.center();
  const float radius = r.w * 0.5f;
  // Frame: shadow and a white rim around the round map.
  painter.Panel(r.Inset(-6), {1, 1, 1, 0.95f}, {0.9f, 0.93f, 0.97f, 0.95f}, radius + 6, {0, 0, 0, 0}, 0, 10);
  painter.Image(*texture_, r, {1, 1, 1, 1}, {0, 1, 1, 0}, radius);
  painter.Circle(c, radius, {0.12f, 0.2f, 0.33f, 0.35f}, 2.0f);
  // Markers, in the player's frame: its forward is up on the map.
  Vec3 fwd = p->forward();
  fwd.y = 0;
  if (!rotateWithPlayer || glm::length(fwd) < 1e-4f) fwd = kForward;
  fwd = glm::normalize(fwd);
  const Vec3 right(fwd.z, 0, -fwd.x);
  const float k = radius / worldRadius;
  for (MinimapMarker* m : MinimapMarker::All()) {
    if (!m->visible) continue;
    Vec3 rel = m->transform()->position() - p->position();
    Vec2 q(glm::dot(rel, right) * k, -glm::dot(rel, fwd) * k);
    const float lim = radius - m->size * 0.55f;
    if (glm::length(q) > lim) {
      if (!m->clampToEdge) continue;
      q = glm::normalize(q) * lim;
    }
    Vec2 at = c + q;
    painter.Circle(at, m->size * 0.5f + 2, {1, 1, 1, 1});
    painter.Circle(at, m->size * 0.5f, m->color);
    const float is = m->size * 0.62f;
    painter.DrawIcon(m->icon, {at.x - is * 0.5f, at.y - is * 0.5f, is, is}, {1, 1, 1, 1});
  }
  // The player: an arrow at the centre.
  painter.Circle(c, 13, {1, 1, 1, 1});
  painter.Circle(c, 11, {0.18f, 0.44f, 0.78f, 1});
  painter.DrawIcon(Icon::Arrow, {c.x - 8, c.y - 9, 16, 16}, {1, 1, 1, 1});
}

}  // namespace k9
