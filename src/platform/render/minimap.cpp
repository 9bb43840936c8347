#include "platform/render/minimap.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/singleton.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"

namespace k9 {
namespace {
SingletonSlot<MinimapCamera> gInstance;

// The player's flattened facing (the map's up), +Z when it has none.
Vec3 Facing(const Transform& t, bool rotate) {
  Vec3 f = t.forward();
  f.y = 0;
  if (!rotate || glm::length(f) < 1e-4f) return kForward;
  return glm::normalize(f);
}
}  // namespace

MinimapCamera* MinimapCamera::Instance() { return gInstance.get(); }

Transform* MinimapCamera::player() const { return player_ ? &player_->transform() : nullptr; }

void MinimapCamera::SetPlayer(Transform* player) {
  const bool first = player && player_.get() != player->gameObject();
  player_ = player ? player->gameObject() : nullptr;
  // A new player: the camera goes to it at once, so that a frame drawn before the next update shows its map.
  if (first) {
    Follow(*player);
    camera_->SetEnabled(true);
  }
}

void MinimapCamera::Awake() {
  gInstance.Claim(this, SingletonRule::TakeLast);
  texture_ = RenderTexture::Create(textureSize, textureSize, "minimap");
  GameObject* camObject = GameObject::Create("MinimapView", transform());
  camera_ = camObject->AddComponent<Camera>();
  camera_->projection = Camera::Projection::Orthographic;
  camera_->nearClip = 1.0f;
  camera_->farClip = viewHeight + 60.0f;
  camera_->drawSky = false;
  camera_->shadows = false;
  camera_->clearColor = {0.36f, 0.42f, 0.38f, 1};
  camera_->cullingMask = ~kLayerNoMinimap;
  camera_->targetTexture = texture_;
  camera_->SetEnabled(false);
}

void MinimapCamera::OnDisable() {
  if (camera_) camera_->SetEnabled(false);
}

void MinimapCamera::LateUpdate() {
  Transform* p = player();
  Renderer* r = Renderer::Current();
  // Every few frames while the interface shows it, and at once when it shows again; and every frame while the
  // renderer sleeps between screenshots (the interface is not drawn then), so that the next frame it draws
  // shows the map as it is then, not as it was at the last shot.
  const bool shown = frame_ - shownAt_ <= std::max(refreshFrames, 1);
  bool draw = p && r && ((shown && ((frame_ % std::max(refreshFrames, 1)) == 0 || showAgain_)) || r->suspended());
  if (p && r) Follow(*p);
  // The view is placed in the world through the interface element that holds it: when the interface shrinks
  // that to nothing (the result panel hides the map), the place is not a number, and a view of no place culls
  // nothing (every mesh of the airport drawn into the picture).
  const Vec3 at = camera_->transform()->position();
  if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) draw = false;
  // The picture wanted at once (shown again) does not wait for a lighter frame.
  camera_->pictureMayWait = !showAgain_;
  if (draw) showAgain_ = false;
  ++frame_;
  if (camera_->enabled() != draw) camera_->SetEnabled(draw);
}

void MinimapCamera::MarkShown() {
  if (frame_ - shownAt_ > std::max(refreshFrames, 1)) showAgain_ = true;
  shownAt_ = frame_;
}

void MinimapCamera::Follow(const Transform& p) {
  Transform& ct = *camera_->transform();
  ct.SetPosition(p.position() + Vec3(0, viewHeight, 0));
  ct.SetRotation(LookRotation(Vec3(0, -1, 0), Facing(p, rotateWithPlayer)));
  camera_->orthographicSize = worldRadius;
}

Vec2 MinimapCamera::Project(Vec3 world) const {
  Transform* p = player();
  if (!p) return {0, 0};
  const Vec3 fwd = Facing(*p, rotateWithPlayer);
  const Vec3 right(fwd.z, 0, -fwd.x);
  const Vec3 rel = world - p->position();
  return Vec2(glm::dot(rel, right), glm::dot(rel, fwd)) / worldRadius;
}

}  // namespace k9
