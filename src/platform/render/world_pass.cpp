// The world as one camera sees it: its shadow map, the opaque meshes (left out where the occlusion buffer says
// walls hide them), the sky in what they leave empty, the transparent meshes far to near, and on the screen's
// view the glow of marked meshes through walls. A camera with a target texture (the minimap) draws the same
// passes into its texture, with coarser detail and no stats; its time is booked as the textures pass.
#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/renderer_impl.h"

namespace k9 {

using render::CameraView;
using render::DrawItem;
using render::ShadowPass;

void Renderer::Impl::RenderCamera(Camera& cam, GLuint fbo, int w, int h) {
  const CameraView view = ViewOf(cam, w, h);
  // A camera under a transform scaled to nothing (an interface element hidden by shrinking it, which holds the
  // minimap's camera) has no view: its frustum would let every mesh of the world through. Its target keeps
  // the last picture.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (!std::isfinite(view.viewProj[c][r])) return;
  if (view.shadows) {
    RenderShadows(view);
    PassMark(RenderStats::kShadow);
  }
  BeginCamera(view, fbo);
  if (view.occlude) DrawOccluders(view);
  DrawOpaque(view);
  DrawTransparent(view);
  if (view.mainPass) {
    DrawGlow(view);
    PassMark(RenderStats::kTransparent);
  }
  glFrontFace(GL_CCW);
  glBindVertexArray(0);
}

CameraView Renderer::Impl::ViewOf(Camera& cam, int w, int h) const {
  CameraView v;
  v.camera = &cam;
  v.width = w;
  v.height = h;
  v.aspect = static_cast<float>(w) / static_cast<float>(std::max(h, 1));
  v.farPlane = std::min(cam.farClip, quality.drawDistance);
  v.viewProj = cam.ProjectionMatrix(v.aspect, v.farPlane) * cam.ViewMatrix();
  v.eye = cam.transform()->position();
  const DirectionalLight* light = DirectionalLight::Active();
  Vec3 sunDir = light ? light->transform()->forward() : env.defaultSunDirection;
  if (glm::length(sunDir) < 1e-4f) sunDir = env.defaultSunDirection;
  v.sunDir = glm::normalize(sunDir);
  v.sunTo = -v.sunDir;
  v.sunColor = light ? light->color * light->intensity : Vec3(1.0f, 0.96f, 0.88f);
  v.shadows = shadow.size > 0 && cam.shadows && (!light || light->shadows);
  render::FrustumPlanes(v.viewProj, v.planes);
  v.mainPass = !cam.targetTexture;
  // Detail culling: a mesh whose bounding sphere would cover under about a pixel is left out (a far cone, a
  // bag on the minimap). Orthographic: pixels per metre; perspective: pixels per metre at one metre away.
  v.ortho = cam.projection == Camera::Projection::Orthographic;
  v.pixelsPerMetre =
      v.ortho ? static_cast<float>(h) / (2.0f * std::max(cam.orthographicSize, 1e-3f))
              : static_cast<float>(h) * 0.5f / std::tan(glm::radians(std::clamp(cam.fieldOfView, 1.0f, 179.0f)) * 0.5f);
  // A picture for the interface (the minimap, a few texels a metre) shows the layout, not the small things on
  // the floor: there a mesh needs two texels of radius.
  v.minPixelRadius = v.mainPass ? 0.75f : 2.0f;
  v.occlude = v.mainPass && !v.ortho && opaque.occlusionCulling;
  return v;
}

// Binds and clears the camera's target and sets what every lit draw of the camera shares.
void Renderer::Impl::BeginCamera(const CameraView& view, GLuint fbo) {
  const Camera& cam = *view.camera;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, view.width, view.height);
  glDepthMask(GL_TRUE);
  glClearColor(cam.clearColor.r, cam.clearColor.g, cam.clearColor.b, cam.clearColor.a);
  // With the sky every pixel is drawn (the sky fills what the meshes leave): only depth needs clearing. Counted
  // frames start from no fragments.
  const bool counting = shading == Renderer::Shading::kCountFragments;
  if (counting) glClearColor(0, 0, 0, 0);
  glClear(cam.drawSky && !counting ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SetCameraUniforms(view);
  ++lit.cameraStamp;
  lit.boundProgram = 0;  // the sky or the shadow pass bound their own
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, view.shadows ? shadow.tex : 0);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the view is mirrored (see Camera::ViewMatrix)
}

void Renderer::Impl::SetCameraUniforms(const CameraView& view) {
  const auto& cascades = shadow.cascades;
  const bool shadows = view.shadows;
  render::CameraUniforms& cu = lit.camera;
  cu.viewProj = view.viewProj;
  cu.lightViewProj = shadows ? cascades[ShadowPass::kFarCascade].lightViewProj : Mat4(1);
  if (shadows) {
    // Both squares project the same sun's view, so one's coordinates (0..1) are an axis-aligned scale and shift
    // of the other's: near = far * scale + offset.
    const Mat4 m = cascades[ShadowPass::kNearCascade].lightViewProj *
                   glm::inverse(cascades[ShadowPass::kFarCascade].lightViewProj);
    cu.nearScale = Vec3(m[0][0], m[1][1], m[2][2]);
    cu.nearOffset = (Vec3(m[3]) - cu.nearScale + Vec3(1)) * 0.5f;
  }
  cu.sunTo = view.sunTo;
  cu.sunLin = view.sunColor * view.sunColor;
  cu.skyLin = (env.skyHorizon * env.skyHorizon + env.skyTop * env.skyTop) * 0.5f;
  const Vec3 groundLin = env.ground * env.ground;
  cu.ambientMid = (cu.skyLin + groundLin) * (0.5f * env.ambient);
  cu.ambientHalf = (cu.skyLin - groundLin) * (0.5f * env.ambient);
  cu.fogLin = env.fogColor * env.fogColor;
  // Fog always closes in before the draw distance, so that nothing pops out of view.
  float fogEnd = std::min(env.fogEnd, view.farPlane * 0.98f);
  float fogStart = std::min(env.fogStart, fogEnd * 0.6f);
  if (view.camera->projection == Camera::Projection::Orthographic) fogStart = fogEnd = 1e6f;
  // (start, 1 / depth). Without fog a tiny scale rather than none: the shader's way to the eye comes in those
  // units and must keep its direction; the start stays far past anything drawn.
  cu.fog = fogEnd > fogStart ? Vec2(fogStart, 1.0f / (fogEnd - fogStart)) : Vec2(1e6f, 1e-6f);
  cu.eye = view.eye;
  cu.exposure = env.exposure;
  cu.shadows = shadows;
  // A texel of the map across (the two squares side by side) and up; the depth bias per texel for each square,
  // in the map's depth units: the near square's texels are smaller, and so is its bias.
  const float size = static_cast<float>(shadow.size);
  cu.shadowTexel = shadows ? Vec2(0.5f, 1.0f) / size : Vec2(0);
  const float nearOverFar =
      cascades[ShadowPass::kNearCascade].radius / std::max(cascades[ShadowPass::kFarCascade].radius, 1e-3f);
  cu.shadowBias = shadows ? Vec2(nearOverFar, 1.0f) / size : Vec2(0);
}

// The solid boxes in view that hide a fair part of it, into the occlusion buffer.
void Renderer::Impl::DrawOccluders(const CameraView& view) {
  const uint32_t cullingMask = view.camera->cullingMask;
  OcclusionBuffer& occlusion = opaque.occlusion;
  occlusion.Begin(view.viewProj, view.aspect);
  for (const DrawItem& d : draw.items) {
    if (d.transparent || !d.mesh->fillsBounds() || !(d.layer & cullingMask)) continue;
    if (!render::SphereVisible(view.planes, d.center, d.radius)) continue;
    // Worth drawing into the buffer: a wall or a block (not a rail, whose middle size is small, nor a floor
    // or a marking lying flat, which hides only what is under it) that covers a fair part of the view.
    const Vec3 local = d.mesh->boundsMax() - d.mesh->boundsMin();
    const Vec3 axes(glm::length(Vec3(d.world[0])), glm::length(Vec3(d.world[1])), glm::length(Vec3(d.world[2])));
    const Vec3 size = local * axes;
    const float middle = std::max(std::min(size.x, size.y), std::min(std::max(size.x, size.y), size.z));
    const float height =
        std::abs(d.world[0].y) * local.x + std::abs(d.world[1].y) * local.y + std::abs(d.world[2].y) * local.z;
    const float distance = std::max(glm::length(d.center - view.eye) - d.radius, 1e-3f);
    // A floor or a ceiling hides little, but under a sky it marks the rows the sky need not be drawn in.
    const bool flat = height < render::kOccluderMinSize;
    if (middle < render::kOccluderMinSize || (flat && !view.camera->drawSky) ||
        d.radius * view.pixelsPerMetre / distance < render::kOccluderMinPixels)
      continue;
    occlusion.AddBox(d.mesh->boundsMin(), d.mesh->boundsMax(), d.world, view.eye);
  }
  occlusion.Finish();
  stats.occluders += occlusion.occluders();
}

// Lists in `draw.visible` the opaque or the transparent items the camera draws: in its layers and view, not too
// small, not hidden behind walls; picks each one's far version and whether it looks up the shadow.
void Renderer::Impl::SelectVisible(const CameraView& view, bool transparent) {
  const uint32_t cullingMask = view.camera->cullingMask;
  const bool mainPass = view.mainPass;
  auto& visible = draw.visible;
  visible.clear();
  for (uint32_t i = 0; i < draw.items.size(); ++i) {
    DrawItem& d = draw.items[i];
    if (d.transparent != transparent || !(d.layer & cullingMask)) continue;
    if (!render::SphereVisible(view.planes, d.center, d.radius)) {
      if (mainPass) stats.culled++;
      continue;
    }
    d.sortDistance = glm::length(d.center - view.eye);
    const float pixelsAtItem = view.pixelsPerMetre / (view.ortho ? 1.0f : std::max(d.sortDistance, 1e-3f));
    const float pixelRadius = d.radius * pixelsAtItem;
    if (pixelRadius < view.minPixelRadius) {
      if (mainPass) stats.culled++;
      continue;
    }
    if (view.occlude && opaque.occlusion.Hidden(d.mesh->boundsMin(), d.mesh->boundsMax(), d.world)) {
      opaque.occluded.push_back(d.owner);
      stats.occluded++;
      continue;
    }
    d.drawMesh = render::FarEnough(
        d.mesh, d.scale * pixelsAtItem,
        mainPass ? render::FarErrorPixelsAt(view.ortho ? 0.0f : d.sortDistance) : render::kFarErrorTexturePixels);
    // Wholly outside the shadow map the lookup gives 1 (no shadow) for every pixel: skip it.
    d.shadowed = false;
    // Glass takes no shadow lookup: the shadow shows on what is seen through it, and the panes cover much of
    // the screen.
    if (view.shadows && !transparent) {
      const Vec3 p = Vec3(shadow.mapView * Vec4(d.center, 1));
      const ShadowPass::Cascade& far = shadow.cascades[ShadowPass::kFarCascade];
      d.shadowed =
          std::abs(p.x - far.centre.x) < far.radius + d.radius && std::abs(p.y - far.centre.y) < far.radius + d.radius;
    }
    visible.push_back(i);
  }
  if (mainPass) stats.objects += static_cast<int>(visible.size());
}

void Renderer::Impl::DrawOpaque(const CameraView& view) {
  SelectVisible(view, false);
  const bool counting = shading == Renderer::Shading::kCountFragments;
  if (counting) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
  }
  DrawVisible(false, false);
  if (counting) glDisable(GL_BLEND);
  PassMark(view.mainPass ? RenderStats::kOpaque : RenderStats::kTextures);
}

// The sky first (it fills what the opaque meshes left empty), then the transparent meshes blended over it,
// far to near, without depth writes.
void Renderer::Impl::DrawTransparent(const CameraView& view) {
  SelectVisible(view, true);
  if (view.camera->drawSky) {
    DrawSky(view);
    PassMark(view.mainPass ? RenderStats::kSky : RenderStats::kTextures);
  }
  glEnable(GL_BLEND);
  if (shading == Renderer::Shading::kCountFragments)
    glBlendFunc(GL_ONE, GL_ONE);
  else
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawVisible(true, false);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  PassMark(view.mainPass ? RenderStats::kTransparent : RenderStats::kTextures);
}

// The rows of the screen, in kSkyBands bands, that the sky may show in: across each band, from the first to the
// last column of the occlusion buffer that no solid box covers whole (a column to spare on either side). The
// boxes are drawn in the opaque pass, so the sky would fail the depth test everywhere else; the rasteriser
// still had to walk those pixels.
void Renderer::Impl::SkyBands(const CameraView& view) {
  std::vector<Vec4>& bands = sky.bandRects;
  bands.clear();
  const OcclusionBuffer& occ = opaque.occlusion;
  if (!view.occlude || occ.width() <= 0 || occ.height() < render::kSkyBands) {
    bands.push_back({-1, -1, 1, 1});
    return;
  }
  const int w = occ.width(), h = occ.height();
  for (int b = 0; b < render::kSkyBands; ++b) {
    const int y0 = b * h / render::kSkyBands, y1 = (b + 1) * h / render::kSkyBands;
    int x0 = w, x1 = -1;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < w; ++x)
        // Depth 1 (or past the far plane): nothing solid drawn there for certain.
        if (occ.DepthAt(x, y) >= 1.0f) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x);
        }
    if (x1 < x0) continue;
    x0 = std::max(x0 - 1, 0);
    x1 = std::min(x1 + 2, w);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    bands.push_back({static_cast<float>(x0) / fw * 2 - 1, static_cast<float>(y0) / fh * 2 - 1,
                     static_cast<float>(x1) / fw * 2 - 1, static_cast<float>(y1) / fh * 2 - 1});
  }
  // The bands' edges lie on buffer rows; the first and the last reach the screen's edge.
  if (!bands.empty()) {
    if (bands.front().y <= -1 + 2.0f / static_cast<float>(h)) bands.front().y = -1;
    if (bands.back().w >= 1 - 2.0f / static_cast<float>(h)) bands.back().w = 1;
  }
}

void Renderer::Impl::DrawSky(const CameraView& view) {
  SkyBands(view);
  if (sky.bandRects.empty()) return;
  const Vec3 sunTo = view.sunTo;
  const Mat4 inv = glm::inverse(view.viewProj);
  const auto bandCount = static_cast<GLsizei>(sky.bandRects.size());
  if (shading == Renderer::Shading::kCountFragments) {
    gl::UseProgram(sky.countProgram);
    glUniformMatrix4fv(sky.countInvViewProj, 1, GL_FALSE, &inv[0][0]);
    glUniform4fv(sky.countBands, bandCount, &sky.bandRects[0].x);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
  } else {
    gl::UseProgram(sky.program);
    glUniformMatrix4fv(sky.invViewProj, 1, GL_FALSE, &inv[0][0]);
    glUniform4fv(sky.bands, bandCount, &sky.bandRects[0].x);
    glUniform3fv(sky.top, 1, &env.skyTop.x);
    glUniform3fv(sky.horizon, 1, &env.skyHorizon.x);
    glUniform3fv(sky.ground, 1, &env.ground.x);
    glUniform3fv(sky.sun, 1, &sunTo.x);
    const Vec3 sunColor(1.0f, 0.95f, 0.85f);
    glUniform3fv(sky.sunColor, 1, &sunColor.x);
  }
  // Drawn after the opaque meshes on the far plane, so that only the pixels they left empty are shaded.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(draw.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 6 * bandCount);
  gl::CheckDraw("glDrawArrays", "sky");
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  lit.boundProgram = 0;
}

// The glowing meshes once more, over the finished world, only where something nearer hides them (depth test
// GREATER, no depth writes), in their flat glow colour: a faint shape through the wall. Occlusion culling may
// have left them out of the main pass; here only the view counts. Their front faces only, so that a shape
// is covered once.
void Renderer::Impl::DrawGlow(const CameraView& view) {
  auto& visible = draw.visible;
  visible.clear();
  for (uint32_t i = 0; i < draw.items.size(); ++i) {
    DrawItem& d = draw.items[i];
    if (!d.glow || !(d.layer & view.camera->cullingMask) || !render::SphereVisible(view.planes, d.center, d.radius))
      continue;
    d.drawMesh = d.mesh;
    visible.push_back(i);
  }
  if (visible.empty()) return;
  draw.instances.clear();
  for (uint32_t i : visible) draw.instances.push_back({draw.items[i].world, draw.items[i].tint});
  UploadInstances();
  gl::UseProgram(glow.program);
  lit.boundProgram = 0;
  glUniformMatrix4fv(glow.viewProj, 1, GL_FALSE, &view.viewProj[0][0]);
  const bool counting = shading == Renderer::Shading::kCountFragments;
  glEnable(GL_BLEND);
  if (counting)
    glBlendFunc(GL_ONE, GL_ONE);
  else
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDepthFunc(GL_GREATER);
  const Vec4 oneFragment(1.0f / 255.0f, 0, 0, 0);
  glEnable(GL_CULL_FACE);
  for (size_t k = 0; k < visible.size(); ++k) {
    const DrawItem& d = draw.items[visible[k]];
    glUniform4fv(glow.color, 1, counting ? &oneFragment.x : &d.glowColor.x);
    DrawBatch(d, false, static_cast<int>(k), 1, true);
  }
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace k9
