// The shadow pass: the sun's shadow map of one camera's view, a far square and a near one side by side in one
// texture. The casters that stand still are drawn into a kept map only when they or the squares change; each
// frame copies the kept map back where last frame's and this frame's moving casters lie, then draws those.
#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/renderer_impl.h"

namespace k9 {

using render::DrawItem;
using render::ShadowPass;
using render::TexelRect;

void Renderer::Impl::RenderShadows(const render::CameraView& view) {
  MakeShadowTargets();
  PlaceShadowSquares(*view.camera, view.sunDir, view.farPlane);
  SortShadowCasters(view.camera->cullingMask);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);  // both sides: open and thin shapes (canopies, mullions) cast from either
  glEnable(GL_POLYGON_OFFSET_FILL);
  // The constant part counts steps of the map's depth, 16 bits: 3 / 256 is the offset that 3 steps of 24-bit
  // depth made.
  glPolygonOffset(1.5f, 3.0f / 256.0f);
  gl::UseProgram(shadow.depthProgram);
  lit.boundProgram = 0;
  glEnable(GL_SCISSOR_TEST);  // each square's drawing, clearing and copying stays inside it
  for (int k = 0; k < ShadowPass::kCascades; ++k) {
    shadow.texelsPerMetre[k] = static_cast<float>(shadow.size) / (2 * shadow.cascades[k].radius);
    shadow.errorTexels[k] = k == ShadowPass::kNearCascade ? render::kNearFarErrorTexels : render::kFarErrorTexels;
  }
  // First each square's kept map and what to copy from it, then every copy, then every moving caster.
  for (int k = 0; k < ShadowPass::kCascades; ++k) {
    DrawKeptShadows(k);
    MarkMovingCasters(k);
  }
  CopyKeptShadows();
  DrawMovingCasters();
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_CULL_FACE);
}

// Where the two squares lie in the sun's view: ahead of the camera, reaching the shadow distances of the
// quality level.
void Renderer::Impl::PlaceShadowSquares(const Camera& cam, Vec3 sunDir, float farPlane) {
  Vec3 eye = cam.transform()->position();
  Vec3 fwd = cam.transform()->forward();
  fwd.y = 0;
  if (glm::length(fwd) > 1e-4f) fwd = glm::normalize(fwd);
  Vec3 up = std::abs(sunDir.y) > 0.95f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  shadow.mapView = glm::lookAt(Vec3(0), sunDir, up);
  const float reach[ShadowPass::kCascades] = {std::min(quality.shadowDistance, farPlane),
                                              std::min(quality.nearShadowDistance, farPlane)};
  for (int k = 0; k < ShadowPass::kCascades; ++k) {
    ShadowPass::Cascade& c = shadow.cascades[k];
    const float radius = reach[k] * 0.6f;
    Vec3 centre = eye + fwd * (reach[k] * 0.4f);
    centre.y = 0;
    // The square's centre (in the sun's view) stays put until the wanted centre has drifted 64 shadow texels (a
    // few metres for the far square; it reaches far enough round the camera for that) and then jumps there, on
    // whole texels. So the shadows do not crawl as the camera moves, and the kept map stays valid meanwhile.
    const Vec3 wanted = Vec3(shadow.mapView * Vec4(centre, 1));
    const float texel = 2 * radius / static_cast<float>(shadow.size);
    const float drift = texel * 64.0f;
    const float depthRange = 300.0f;
    c.shifted = false;
    const bool sameView = c.anchorValid && c.anchorSun == sunDir && c.anchorRadius == radius &&
                          std::abs(wanted.z - c.anchor.z) <= depthRange * 0.25f;
    if (!sameView || std::abs(wanted.x - c.anchor.x) > drift || std::abs(wanted.y - c.anchor.y) > drift) {
      // Across the view only: the depth range stays where it was, so that the kept map's depths hold and it
      // can move with the square by whole texels (DrawKeptShadows).
      const Vec3 next(std::floor(wanted.x / texel) * texel, std::floor(wanted.y / texel) * texel,
                      sameView ? c.anchor.z : wanted.z);
      if (sameView) {
        c.shifted = true;
        c.shiftX = static_cast<int>(std::lround((next.x - c.anchor.x) / texel));
        c.shiftY = static_cast<int>(std::lround((next.y - c.anchor.y) / texel));
        c.lastLightViewProj = c.lightViewProj;
      }
      c.anchor = next;
      c.anchorSun = sunDir;
      c.anchorRadius = radius;
      c.anchorValid = true;
    }
    const Vec3 lc = c.anchor;
    c.centre = lc;
    c.radius = radius;
    c.lightViewProj =
        glm::ortho(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius, -lc.z - depthRange, -lc.z + depthRange) *
        shadow.mapView;
    c.still.clear();
    c.moving.clear();
  }
}

// Which casters fall in which square (the far square holds the near one's), still or moving.
void Renderer::Impl::SortShadowCasters(uint32_t cullingMask) {
  // A moving caster wholly inside the near square (short of the texels where the lit pass turns to the far one)
  // casts only there: the sun's projection is straight, so its shadow falls within its own square. It is left
  // out of the far square, which the dog then costs nothing.
  const ShadowPass::Cascade& nearSquare = shadow.cascades[ShadowPass::kNearCascade];
  const float nearInside = nearSquare.radius * (1.0f - 8.0f / static_cast<float>(shadow.size));
  // A caster a couple of the far square's texels across leaves a faint smudge there, metres from the camera
  // (near it the near square draws it sharp): left out of the far square.
  const ShadowPass::Cascade& farSquare = shadow.cascades[ShadowPass::kFarCascade];
  const float farMinRadius = render::kShadowMinTexels * 2 * farSquare.radius / static_cast<float>(shadow.size);
  for (uint32_t i = 0; i < draw.items.size(); ++i) {
    const DrawItem& d = draw.items[i];
    if (!d.castShadows || !(d.layer & cullingMask)) continue;
    const Vec3 p = Vec3(shadow.mapView * Vec4(d.center, 1));
    const bool withinNear = std::abs(p.x - nearSquare.centre.x) + d.radius < nearInside &&
                            std::abs(p.y - nearSquare.centre.y) + d.radius < nearInside;
    for (int k = 0; k < ShadowPass::kCascades; ++k) {
      ShadowPass::Cascade& c = shadow.cascades[k];
      if (std::abs(p.x - c.centre.x) > c.radius + d.radius || std::abs(p.y - c.centre.y) > c.radius + d.radius)
        continue;
      if (k == ShadowPass::kFarCascade && d.radius < farMinRadius) continue;
      if (d.still)
        c.still.push_back(i);
      else if (k != ShadowPass::kFarCascade || !withinNear)
        c.moving.push_back(i);
    }
  }
}

// The still casters of square `k`, hashed with the projection: the kept square changes only when they do. Then
// it is drawn whole only when the sun or the depth range moved, or much changed: a square that moved by whole
// texels moves its kept map along and draws the strips it uncovers; a caster that starts moving, stops, comes or
// goes is taken out (its texels cleared and drawn again with the casters still there) or drawn in. The same map
// as one drawn whole, for a fraction of the casters.
void Renderer::Impl::DrawKeptShadows(int k) {
  ShadowPass::Cascade& c = shadow.cascades[k];
  uint64_t hash = render::Fnv(render::kFnvStart, &c.lightViewProj[0][0], sizeof(Mat4));
  std::vector<ShadowPass::Cascade::Kept>& now = c.keptNow;  // kept between frames: no allocation a frame
  now.clear();
  for (uint32_t i : c.still) {
    DrawItem& d = draw.items[i];
    // The coarsest version whose error stays under a texel of the map; depth alone: any mesh of its shape.
    d.drawMesh = render::FarEnough(d.mesh, d.scale * shadow.texelsPerMetre[k], shadow.errorTexels[k])->shape();
    d.sortDistance = 0;
    const auto mesh = reinterpret_cast<uintptr_t>(d.drawMesh);
    hash = render::Fnv(hash, &mesh, sizeof mesh);
    hash = render::Fnv(hash, &d.doubleSided, sizeof d.doubleSided);
    hash = render::Fnv(hash, &d.world[0][0], sizeof(Mat4));
    now.push_back({d.owner, d.drawMesh, d.world, d.center, d.radius, d.doubleSided, static_cast<uint32_t>(now.size())});
  }
  if (c.cacheValid && hash == c.cacheHash) return;
  keptShadowsDrawn = true;
  std::sort(now.begin(), now.end(), [](const auto& a, const auto& b) { return a.owner < b.owner; });
  if (!c.cacheValid || !UpdateKeptShadows(k, now)) {
    draw.visible.assign(c.still.begin(), c.still.end());
    const int left = k * shadow.size;
    glBindFramebuffer(GL_FRAMEBUFFER, shadow.cacheFbo);
    glUniformMatrix4fv(shadow.depthViewProj, 1, GL_FALSE, &c.lightViewProj[0][0]);
    glViewport(left, 0, shadow.size, shadow.size);
    glScissor(left, 0, shadow.size, shadow.size);
    glClear(GL_DEPTH_BUFFER_BIT);
    DrawVisible(false, true);
    c.movingMapInSync = false;  // the copy outside its dirty box is of the old kept map
  }
  c.cacheValid = true;
  c.cacheHash = hash;
  std::swap(c.kept, now);
  c.keptLightViewProj = c.lightViewProj;
}

// The kept map of square `k` brought to this frame's casters `now` (sorted by mesh renderer) by parts; false
// when it must be drawn whole instead.
bool Renderer::Impl::UpdateKeptShadows(int k, std::vector<ShadowPass::Cascade::Kept>& now) {
  ShadowPass::Cascade& c = shadow.cascades[k];
  const int size = shadow.size;
  if (c.keptLightViewProj != c.lightViewProj) {
    if (!c.shifted || c.keptLightViewProj != c.lastLightViewProj || std::abs(c.shiftX) >= size / 2 ||
        std::abs(c.shiftY) >= size / 2)
      return false;
  }
  // What changed: kept casters that are gone or no longer the same, casters that are new or changed.
  std::vector<TexelRect> cleared;
  std::vector<size_t> added;  // places in `now`, ascending
  auto same = [](const ShadowPass::Cascade::Kept& a, const ShadowPass::Cascade::Kept& b) {
    return a.mesh == b.mesh && a.doubleSided == b.doubleSided && a.world == b.world;
  };
  size_t i = 0, j = 0;
  while (i < c.kept.size() || j < now.size()) {
    if (j == now.size() || (i < c.kept.size() && c.kept[i].owner < now[j].owner)) {
      cleared.push_back(TexelsOf(k, c.kept[i].center, c.kept[i].radius));
      ++i;
    } else if (i == c.kept.size() || now[j].owner < c.kept[i].owner) {
      added.push_back(j);
      ++j;
    } else {
      if (!same(c.kept[i], now[j])) {
        cleared.push_back(TexelsOf(k, c.kept[i].center, c.kept[i].radius));
        added.push_back(j);
      }
      ++i;
      ++j;
    }
  }
  // Much changed (a crowd set off): drawn whole, it costs no more.
  if ((cleared.size() + added.size()) * 4 > now.size() + 8) return false;
  // Cleared first (the strips a moved map uncovers too), then every still caster reaching into them and every
  // new one drawn once, over the whole square: a caster drawn where the map already holds it changes nothing
  // (the same depths, the nearest kept), and one drawn once for each rectangle would cost that many times.
  std::vector<TexelRect> redrawn;
  if (c.keptLightViewProj != c.lightViewProj) redrawn = ShiftKeptShadows(k);
  render::MergeRects(cleared);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow.cacheFbo);
  glUniformMatrix4fv(shadow.depthViewProj, 1, GL_FALSE, &c.lightViewProj[0][0]);
  const int left = k * size;
  glViewport(left, 0, size, size);
  for (const TexelRect& r : cleared) {
    if (r.x1 <= r.x0 || r.y1 <= r.y0) continue;
    glScissor(left + r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    glClear(GL_DEPTH_BUFFER_BIT);
    redrawn.push_back(r);
  }
  std::vector<TexelRect> changed = redrawn;
  draw.visible.clear();
  for (size_t n = 0; n < now.size(); ++n) {
    const uint32_t item = c.still[now[n].item];
    const DrawItem& d = draw.items[item];
    const TexelRect t = TexelsOf(k, d.center, d.radius);
    bool reaches = std::binary_search(added.begin(), added.end(), n);
    if (reaches) changed.push_back(t);
    for (size_t q = 0; q < redrawn.size() && !reaches; ++q) {
      const TexelRect& r = redrawn[q];
      reaches = t.x1 > r.x0 && t.x0 < r.x1 && t.y1 > r.y0 && t.y0 < r.y1;
    }
    if (reaches) draw.visible.push_back(item);
  }
  glScissor(left, 0, size, size);
  DrawVisible(false, true);
  // The every-frame map differs from the kept one there too.
  render::MergeRects(changed);
  c.dirty.insert(c.dirty.end(), changed.begin(), changed.end());
  return true;
}

// The texels of square `k` a caster of bounding sphere (`center`, `radius`) may cover, a couple to spare.
TexelRect Renderer::Impl::TexelsOf(int k, Vec3 center, float radius) const {
  const ShadowPass::Cascade& c = shadow.cascades[k];
  const float texelsPerMetre = shadow.texelsPerMetre[k];
  const Vec3 p = Vec3(shadow.mapView * Vec4(center, 1));
  const float mapLeft = c.centre.x - c.radius, mapBottom = c.centre.y - c.radius;
  auto Clamp = [this](float v, float pad) { return std::clamp(static_cast<int>(std::floor(v + pad)), 0, shadow.size); };
  return {Clamp((p.x - radius - mapLeft) * texelsPerMetre, -2), Clamp((p.y - radius - mapBottom) * texelsPerMetre, -2),
          Clamp((p.x + radius - mapLeft) * texelsPerMetre, 3), Clamp((p.y + radius - mapBottom) * texelsPerMetre, 3)};
}

// The kept square moved with the square: what both cover, through the every-frame map (a texture cannot be
// copied into itself), which then holds the kept map there too; the strips it uncovers cleared, and returned
// for the caller to draw.
std::vector<TexelRect> Renderer::Impl::ShiftKeptShadows(int k) {
  ShadowPass::Cascade& c = shadow.cascades[k];
  const int size = shadow.size, left = k * size;
  const int dx = c.shiftX, dy = c.shiftY;
  // Texel (x, y) of the new square is texel (x + dx, y + dy) of the old one.
  const int x0 = std::max(0, -dx), x1 = size - std::max(0, dx), y0 = std::max(0, -dy), y1 = size - std::max(0, dy);
  glDisable(GL_SCISSOR_TEST);  // a blit is scissored too
  glBindFramebuffer(GL_READ_FRAMEBUFFER, shadow.cacheFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadow.fbo);
  glBlitFramebuffer(left + x0 + dx, y0 + dy, left + x1 + dx, y1 + dy, left + x0, y0, left + x1, y1, GL_DEPTH_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, shadow.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadow.cacheFbo);
  glBlitFramebuffer(left + x0, y0, left + x1, y1, left + x0, y0, left + x1, y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  gl::CheckDraw("glBlitFramebuffer", "kept shadow map moved");
  glEnable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow.cacheFbo);
  std::vector<TexelRect> strips;
  if (dx > 0) strips.push_back({x1, 0, size, size});
  if (dx < 0) strips.push_back({0, 0, x0, size});
  if (dy > 0) strips.push_back({x0, y1, x1, size});
  if (dy < 0) strips.push_back({x0, 0, x1, y0});
  for (const TexelRect& r : strips) {
    glScissor(left + r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  // The every-frame map now holds the kept one but in the strips: last frame's moving casters there are gone.
  c.dirty.clear();
  return strips;
}

// The texel rectangles of square `k` that get the kept map again: only round each moving caster, now and last
// frame. The dog and the people are far apart, and one box round them all is most of the map.
void Renderer::Impl::MarkMovingCasters(int k) {
  ShadowPass::Cascade& c = shadow.cascades[k];
  const float texelsPerMetre = shadow.texelsPerMetre[k];
  c.casterRects.clear();
  c.copyRects.clear();
  const float mapLeft = c.centre.x - c.radius, mapBottom = c.centre.y - c.radius;
  auto Clamp = [this](float v, float pad) { return std::clamp(static_cast<int>(std::floor(v + pad)), 0, shadow.size); };
  for (uint32_t i : c.moving) {
    const DrawItem& d = draw.items[i];
    const Vec3 p = Vec3(shadow.mapView * Vec4(d.center, 1));
    const float x0 = (p.x - d.radius - mapLeft) * texelsPerMetre, x1 = (p.x + d.radius - mapLeft) * texelsPerMetre;
    const float y0 = (p.y - d.radius - mapBottom) * texelsPerMetre, y1 = (p.y + d.radius - mapBottom) * texelsPerMetre;
    c.casterRects.push_back({Clamp(x0, -2), Clamp(y0, -2), Clamp(x1, 3), Clamp(y1, 3)});
  }
  render::MergeRects(c.casterRects);
  if (c.movingMapInSync) {
    c.copyRects = c.casterRects;
    c.copyRects.insert(c.copyRects.end(), c.dirty.begin(), c.dirty.end());
    render::MergeRects(c.copyRects);
  } else {
    c.copyRects.push_back({0, 0, shadow.size, shadow.size});
  }
  c.dirty = c.casterRects;
  c.movingMapInSync = true;
}

// The kept map into the every-frame one, rectangle by rectangle, depth for depth.
void Renderer::Impl::CopyKeptShadows() {
  glBindFramebuffer(GL_FRAMEBUFFER, shadow.fbo);
  gl::UseProgram(shadow.copyProgram);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, shadow.cacheTex);
  glActiveTexture(GL_TEXTURE0);
  glDepthFunc(GL_ALWAYS);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindVertexArray(draw.emptyVao);
  for (int k = 0; k < ShadowPass::kCascades; ++k) {
    const int left = k * shadow.size;
    for (const TexelRect& r : shadow.cascades[k].copyRects) {
      if (r.x1 <= r.x0 || r.y1 <= r.y0) continue;
      glViewport(left + r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
      glScissor(left + r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
      glDrawArrays(GL_TRIANGLES, 0, 3);
    }
  }
  gl::CheckDraw("glDrawArrays", "still shadow map copy");
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_POLYGON_OFFSET_FILL);
}

// The moving casters over the copied map, each square's inside the box round its rectangles.
void Renderer::Impl::DrawMovingCasters() {
  gl::UseProgram(shadow.depthProgram);
  for (int k = 0; k < ShadowPass::kCascades; ++k) {
    ShadowPass::Cascade& c = shadow.cascades[k];
    if (c.moving.empty()) continue;
    const int left = k * shadow.size;
    TexelRect box = c.casterRects.front();
    for (const TexelRect& r : c.casterRects) box = render::Union(box, r);
    glUniformMatrix4fv(shadow.depthViewProj, 1, GL_FALSE, &c.lightViewProj[0][0]);
    glViewport(left, 0, shadow.size, shadow.size);
    // The casters' texels lie inside their rectangles; nothing lands outside them.
    glScissor(left + box.x0, box.y0, std::max(box.x1 - box.x0, 0), std::max(box.y1 - box.y0, 0));
    // Chosen here, not with the rectangles: a caster in both squares takes each square's own version.
    for (uint32_t i : c.moving) {
      DrawItem& d = draw.items[i];
      d.drawMesh = render::FarEnough(d.mesh, d.scale * shadow.texelsPerMetre[k], shadow.errorTexels[k])->shape();
      d.sortDistance = 0;
    }
    draw.visible.assign(c.moving.begin(), c.moving.end());
    DrawVisible(false, true);
  }
}

}  // namespace k9
