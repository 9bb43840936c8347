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
  glPolygonOffset(1.5f, 3.0f);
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
        c.lastCentre = c.centre;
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
    c.stillBefore.clear();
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
    // And which of the still ones the square held where it was (the same test there).
    for (int k = 0; k < ShadowPass::kCascades; ++k) {
      ShadowPass::Cascade& c = shadow.cascades[k];
      if (!c.shifted || !d.still) continue;
      if (std::abs(p.x - c.lastCentre.x) > c.radius + d.radius || std::abs(p.y - c.lastCentre.y) > c.radius + d.radius)
        continue;
      if (k == ShadowPass::kFarCascade && d.radius < farMinRadius) continue;
      c.stillBefore.push_back(i);
    }
  }
}

// The still casters `casters` of square `k` under `lightViewProj`, hashed: each one's version (picking it), side
// mode and matrix.
uint64_t Renderer::Impl::KeptHash(int k, const Mat4& lightViewProj, const std::vector<uint32_t>& casters) {
  uint64_t hash = render::Fnv(render::kFnvStart, &lightViewProj[0][0], sizeof(Mat4));
  for (uint32_t i : casters) {
    DrawItem& d = draw.items[i];
    // The coarsest version whose error stays under a texel of the map; depth alone: any mesh of its shape.
    d.drawMesh = render::FarEnough(d.mesh, d.scale * shadow.texelsPerMetre[k], shadow.errorTexels[k])->shape();
    d.sortDistance = 0;
    const auto mesh = reinterpret_cast<uintptr_t>(d.drawMesh);
    hash = render::Fnv(hash, &mesh, sizeof mesh);
    hash = render::Fnv(hash, &d.doubleSided, sizeof d.doubleSided);
    hash = render::Fnv(hash, &d.world[0][0], sizeof(Mat4));
  }
  return hash;
}

// The still casters of square `k`, hashed with the projection: the kept square is redrawn only when they change.
// When the square has only moved by whole texels over casters that stayed as they were, the kept map moves with
// it and only the strips it uncovers are drawn: the same map, for a fraction of the casters.
void Renderer::Impl::DrawKeptShadows(int k) {
  ShadowPass::Cascade& c = shadow.cascades[k];
  const uint64_t hash = KeptHash(k, c.lightViewProj, c.still);
  if (c.cacheValid && hash == c.cacheHash) return;
  const int size = shadow.size;
  if (c.cacheValid && c.shifted && std::abs(c.shiftX) < size / 2 && std::abs(c.shiftY) < size / 2 &&
      KeptHash(k, c.lastLightViewProj, c.stillBefore) == c.cacheHash) {
    ShiftKeptShadows(k);
    c.cacheHash = hash;
    return;
  }
  draw.visible.assign(c.still.begin(), c.still.end());
  const int left = k * size;
  glBindFramebuffer(GL_FRAMEBUFFER, shadow.cacheFbo);
  glUniformMatrix4fv(shadow.depthViewProj, 1, GL_FALSE, &c.lightViewProj[0][0]);
  glViewport(left, 0, size, size);
  glScissor(left, 0, size, size);
  glClear(GL_DEPTH_BUFFER_BIT);
  DrawVisible(false, true);
  c.cacheValid = true;
  c.cacheHash = hash;
  c.movingMapInSync = false;  // the copy outside its dirty box is of the old kept map
}

// The kept square moved with the square: what both cover, through the every-frame map (a texture cannot be
// copied into itself), which then holds the kept map there too; then the strips it uncovers, cleared and drawn
// with the still casters that reach into them. Only those strips and the moving casters' rectangles are copied
// into the every-frame map this frame.
void Renderer::Impl::ShiftKeptShadows(int k) {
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
  glUniformMatrix4fv(shadow.depthViewProj, 1, GL_FALSE, &c.lightViewProj[0][0]);
  glViewport(left, 0, size, size);
  std::vector<TexelRect> strips;
  if (dx > 0) strips.push_back({x1, 0, size, size});
  if (dx < 0) strips.push_back({0, 0, x0, size});
  if (dy > 0) strips.push_back({x0, y1, x1, size});
  if (dy < 0) strips.push_back({x0, 0, x1, y0});
  const float texelsPerMetre = shadow.texelsPerMetre[k];
  const float mapLeft = c.centre.x - c.radius, mapBottom = c.centre.y - c.radius;
  for (const TexelRect& r : strips) {
    glScissor(left + r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    glClear(GL_DEPTH_BUFFER_BIT);
    draw.visible.clear();
    for (uint32_t i : c.still) {
      const DrawItem& d = draw.items[i];
      const Vec3 p = Vec3(shadow.mapView * Vec4(d.center, 1));
      const float cx0 = (p.x - d.radius - mapLeft) * texelsPerMetre - 2,
                  cx1 = (p.x + d.radius - mapLeft) * texelsPerMetre + 3;
      const float cy0 = (p.y - d.radius - mapBottom) * texelsPerMetre - 2,
                  cy1 = (p.y + d.radius - mapBottom) * texelsPerMetre + 3;
      if (cx1 < static_cast<float>(r.x0) || cx0 > static_cast<float>(r.x1) || cy1 < static_cast<float>(r.y0) ||
          cy0 > static_cast<float>(r.y1))
        continue;
      draw.visible.push_back(i);
    }
    DrawVisible(false, true);
  }
  // The every-frame map now holds the kept one but in the strips: last frame's moving casters there are gone.
  c.dirty = strips;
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
