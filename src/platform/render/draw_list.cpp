// The draw list every pass shares: the frame's mesh renderers gathered once, sorted into runs of equal mesh and
// material and drawn one instanced call a run; the lit program's variants and the material of a run.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer_impl.h"
#include "platform/render/shaders.h"
#include "platform/render/texture.h"

namespace k9 {
namespace render {
namespace {

uint64_t MaterialKey(const Material& m) {
  uint64_t h = kFnvStart;
  h = Fnv(h, &m.color, sizeof m.color);
  h = Fnv(h, &m.color2, sizeof m.color2);
  int flags[5] = {static_cast<int>(m.pattern), m.unlit, m.transparent, m.doubleSided, 0};
  h = Fnv(h, flags, sizeof flags);
  float f[4] = {m.patternScale, m.smoothness, m.emission, m.rimLight};
  h = Fnv(h, f, sizeof f);
  // The texture by its address: the same texture object is the same material.
  const auto t = reinterpret_cast<uintptr_t>(m.texture.get());
  h = Fnv(h, &t, sizeof t);
  return h;
}

int LitVariant(const Material& m, ShadowLookup shadows, Renderer::Shading shading) {
  int pattern = std::clamp(static_cast<int>(m.pattern), 0, kPatternCount - 1);
  const int v = ((pattern * 3 + static_cast<int>(shadows)) * 2 + (m.unlit ? 1 : 0)) * 2 + (m.texture ? 1 : 0);
  return v * kShadings + static_cast<int>(shading);
}

}  // namespace

void MergeRects(std::vector<TexelRect>& rects) {
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        const TexelRect &a = rects[i], &b = rects[j];
        if (a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1) {
          rects[i] = Union(a, b);
          rects[j] = rects.back();
          rects.pop_back();
          merged = true;
          break;
        }
      }
  }
}

void FrustumPlanes(const Mat4& m, Plane out[6]) {
  const Mat4 t = glm::transpose(m);
  const Vec4 rows[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (int i = 0; i < 6; ++i) {
    float len = glm::length(Vec3(rows[i]));
    out[i] = {Vec3(rows[i]) / len, rows[i].w / len};
  }
}

}  // namespace render

using render::DrawItem;

void Renderer::Impl::Gather() {
  draw.items.clear();
  const uint32_t frame = ++draw.frameCount;
  for (MeshRenderer* r : MeshRenderer::All()) {
    const Mesh* mesh = r->mesh.get();
    if (!mesh || mesh->triangleCount() == 0) continue;
    DrawItem d;
    d.mesh = mesh;
    d.drawMesh = mesh;
    d.material = &r->material;
    d.materialKey = render::MaterialKey(r->material);
    d.world = r->transform()->localToWorldMatrix();
    d.tint = r->tint;
    Vec3 lc = (mesh->boundsMin() + mesh->boundsMax()) * 0.5f;
    float lr = glm::length(mesh->boundsMax() - mesh->boundsMin()) * 0.5f;
    float sc =
        std::max(glm::length(Vec3(d.world[0])), std::max(glm::length(Vec3(d.world[1])), glm::length(Vec3(d.world[2]))));
    d.center = Vec3(d.world * Vec4(lc, 1));
    d.radius = lr * sc;
    d.scale = sc;
    d.layer = r->layer;
    d.castShadows = r->castShadows && !r->material.transparent;
    d.doubleSided = r->material.doubleSided;
    d.owner = r;
    render::DrawList::Motion& mo = draw.motion[r];
    if (mo.seen + 1 != frame || mo.world != d.world) {
      mo.world = d.world;
      mo.stillFrames = 0;
    } else if (mo.stillFrames < 1000) {
      ++mo.stillFrames;
    }
    mo.seen = frame;
    d.still = mo.stillFrames >= 2;
    d.transparent = r->material.transparent;
    d.shadowed = false;
    d.drawOrder = r->drawOrder;
    d.sortDistance = 0;
    d.glow = r->glowThroughWalls;
    d.glowColor = r->glowColor;
    draw.items.push_back(d);
  }
  // Forget renderers that are gone (their address may come back as another one).
  auto& motion = draw.motion;
  if (motion.size() > draw.items.size() * 2 + 64)
    for (auto it = motion.begin(); it != motion.end();)
      it = it->second.seen == frame ? std::next(it) : motion.erase(it);
}

void Renderer::Impl::UploadInstances() {
  glBindBuffer(GL_ARRAY_BUFFER, draw.instanceVbo);
  size_t bytes = draw.instances.size() * sizeof(render::Instance);
  if (bytes > draw.instanceCapacity) draw.instanceCapacity = std::max(bytes, draw.instanceCapacity * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(draw.instanceCapacity), nullptr, GL_STREAM_DRAW);
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), draw.instances.data());
}

// Compiles the variant of the lit program for `m`'s pattern, texture and lighting and finds its uniforms.
bool Renderer::Impl::BuildLit(render::LitProgram& v, const Material& m, render::ShadowLookup shadows,
                              Renderer::Shading shading) {
  using render::ShadowLookup;
  const int pattern = std::clamp(static_cast<int>(m.pattern), 0, render::kPatternCount - 1);
  const std::string defines = "#version 300 es\n#define PATTERN " + std::to_string(pattern) + "\n#define SHADOWS " +
                              (shadows != ShadowLookup::kNone ? "1" : "0") + "\n#define SOFT_SHADOWS " +
                              (shadows == ShadowLookup::kSoft ? "1" : "0") + "\n#define UNLIT " +
                              (m.unlit ? "1" : "0") + "\n#define USE_TEX " + (m.texture ? "1" : "0") +
                              "\n#define SHADING " + std::to_string(static_cast<int>(shading)) + "\n";
  const std::string vs = defines + shaders::kLitVertex, fs = defines + shaders::kLitFragment;
  v.program = gl::BuildProgram("lit", vs.c_str(), fs.c_str());
  if (!v.program) return false;
  auto& u = v.u;
  const GLuint p = v.program;
  u.viewProj = glGetUniformLocation(p, "uViewProj");
  u.lightViewProj = glGetUniformLocation(p, "uLightViewProj");
  u.nearScale = glGetUniformLocation(p, "uNearScale");
  u.nearOffset = glGetUniformLocation(p, "uNearOffset");
  u.shadowBias = glGetUniformLocation(p, "uShadowBias");
  u.color = glGetUniformLocation(p, "uColor");
  u.color2 = glGetUniformLocation(p, "uColor2");
  u.patternScale = glGetUniformLocation(p, "uPatternScale");
  u.smooth = glGetUniformLocation(p, "uSmooth");
  u.emission = glGetUniformLocation(p, "uEmission");
  u.shadowTexel = glGetUniformLocation(p, "uShadowTexel");
  u.sunDir = glGetUniformLocation(p, "uSunDir");
  u.sunLin = glGetUniformLocation(p, "uSunLin");
  u.skyLin = glGetUniformLocation(p, "uSkyLin");
  u.ambientMid = glGetUniformLocation(p, "uAmbientMid");
  u.ambientHalf = glGetUniformLocation(p, "uAmbientHalf");
  u.fogLin = glGetUniformLocation(p, "uFogLin");
  u.fog = glGetUniformLocation(p, "uFog");
  u.camPos = glGetUniformLocation(p, "uCamPos");
  u.exposure = glGetUniformLocation(p, "uExposure");
  u.rim = glGetUniformLocation(p, "uRim");
  gl::UseProgram(p);
  lit.boundProgram = p;
  glUniform1i(glGetUniformLocation(p, "uTex"), 0);
  glUniform1i(glGetUniformLocation(p, "uShadow"), 1);
  v.cameraStamp = 0;
  return true;
}

// Sends the current camera's values to the bound variant `v`.
void Renderer::Impl::SendCamera(const render::LitProgram& v) {
  const render::CameraUniforms& c = lit.camera;
  const auto& u = v.u;
  glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &c.viewProj[0][0]);
  glUniformMatrix4fv(u.lightViewProj, 1, GL_FALSE, &c.lightViewProj[0][0]);
  glUniform3fv(u.nearScale, 1, &c.nearScale.x);
  glUniform3fv(u.nearOffset, 1, &c.nearOffset.x);
  glUniform2f(u.shadowBias, c.shadowBias.x, c.shadowBias.y);
  glUniform3fv(u.sunDir, 1, &c.sunTo.x);
  glUniform3fv(u.sunLin, 1, &c.sunLin.x);
  glUniform3fv(u.skyLin, 1, &c.skyLin.x);
  glUniform3fv(u.ambientMid, 1, &c.ambientMid.x);
  glUniform3fv(u.ambientHalf, 1, &c.ambientHalf.x);
  glUniform3fv(u.fogLin, 1, &c.fogLin.x);
  glUniform2f(u.fog, c.fog.x, c.fog.y);
  glUniform3fv(u.camPos, 1, &c.eye.x);
  glUniform1f(u.exposure, c.exposure);
  glUniform2f(u.shadowTexel, c.shadowTexel.x, c.shadowTexel.y);
}

int Renderer::PrepareShaders(const Scene& scene) {
  using render::ShadowLookup;
  Impl& im = *impl_;
  im.MakeShadowTargets();  // the shadow maps too, so that the scene's first frame of play does not make them
  const ShadowLookup lookup = im.quality.softShadows ? ShadowLookup::kSoft : ShadowLookup::kHard;
  const GLuint bound = im.lit.boundProgram;
  int built = 0;
  auto visit = [&](auto& self, const Transform& t) -> void {
    for (const auto& c : t.gameObject()->components())
      if (const auto* r = dynamic_cast<const MeshRenderer*>(c.get()))
        for (ShadowLookup s : {ShadowLookup::kNone, lookup}) {
          render::LitProgram& v = im.lit.variants[render::LitVariant(r->material, s, im.shading)];
          if (!v.program && im.BuildLit(v, r->material, s, im.shading)) ++built;
        }
    for (const Transform* child : t.children()) self(self, *child);
  };
  for (GameObject* root : scene.GetRootGameObjects()) visit(visit, root->transform());
  if (built) {  // BuildLit binds what it built
    gl::UseProgram(bound);
    im.lit.boundProgram = bound;
  }
  return built;
}

int Renderer::PreparePlainShaders() {
  using render::ShadowLookup;
  Impl& im = *impl_;
  const GLuint bound = im.lit.boundProgram;
  int built = 0;
  for (int pattern = 0; pattern < render::kPatternCount; ++pattern)
    for (ShadowLookup s : {ShadowLookup::kNone, ShadowLookup::kHard, ShadowLookup::kSoft}) {
      Material m;
      m.pattern = static_cast<Pattern>(pattern);
      render::LitProgram& v = im.lit.variants[render::LitVariant(m, s, im.shading)];
      if (!v.program && im.BuildLit(v, m, s, im.shading)) ++built;
    }
  if (built) {  // BuildLit binds what it built
    gl::UseProgram(bound);
    im.lit.boundProgram = bound;
  }
  return built;
}

render::LitProgram* Renderer::Impl::UseLit(const Material& m, render::ShadowLookup shadows) {
  render::LitProgram& v = lit.variants[render::LitVariant(m, shadows, shading)];
  if (!v.program && !BuildLit(v, m, shadows, shading)) return nullptr;
  if (lit.boundProgram != v.program) {
    gl::UseProgram(v.program);
    lit.boundProgram = v.program;
  }
  if (v.cameraStamp != lit.cameraStamp) {
    v.cameraStamp = lit.cameraStamp;
    SendCamera(v);
  }
  return &v;
}

render::ShadowLookup Renderer::Impl::LookupFor(bool shadowed) const {
  using render::ShadowLookup;
  return !lit.camera.shadows || !shadowed ? ShadowLookup::kNone
         : quality.softShadows            ? ShadowLookup::kSoft
                                          : ShadowLookup::kHard;
}

void Renderer::Impl::SetMaterial(const Material& m, bool shadowed) {
  render::LitProgram* v = UseLit(m, LookupFor(shadowed));
  if (!v) return;
  glUniform4fv(v->u.color, 1, &m.color.x);
  glUniform4fv(v->u.color2, 1, &m.color2.x);
  glUniform1f(v->u.patternScale, std::max(m.patternScale, 0.01f));
  glUniform1f(v->u.smooth, m.smoothness);
  glUniform1f(v->u.emission, m.emission);
  glUniform1f(v->u.rim, m.rimLight);
  if (m.texture) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m.texture->Id());
  }
  if (m.doubleSided)
    glDisable(GL_CULL_FACE);
  else
    glEnable(GL_CULL_FACE);
}

void Renderer::Impl::DrawBatch(const DrawItem& first, bool shadowed, int firstInstance, int count, bool depthOnly) {
  const Mesh& mesh = *first.drawMesh;
  glBindVertexArray(mesh.VertexArray());
  glBindBuffer(GL_ARRAY_BUFFER, draw.instanceVbo);
  const auto stride = static_cast<GLsizei>(sizeof(render::Instance));
  const auto base = static_cast<uintptr_t>(firstInstance) * sizeof(render::Instance);
  for (GLuint i = 0; i < 5; ++i) {
    glEnableVertexAttribArray(4 + i);
    glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + i * 16));
    glVertexAttribDivisor(4 + i, 1);
  }
  if (!depthOnly) SetMaterial(*first.material, shadowed);
  glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(mesh.data().indices.size()), GL_UNSIGNED_INT, nullptr,
                          count);
  gl::CheckDraw("glDrawElementsInstanced", mesh.name());
  stats.drawCalls++;
  stats.triangles += static_cast<int>(mesh.triangleCount()) * count;
  // The software rasteriser starts on the drawing it has been given only at a flush, and the triangles are set
  // up on this thread: flushing every few thousand lets its threads fill pixels while the rest is set up.
  draw.unflushedTriangles += static_cast<int>(mesh.triangleCount()) * count;
  if (draw.unflushedTriangles >= render::kFlushTriangles) {
    glFlush();
    draw.unflushedTriangles = 0;
  }
}

// Cuts the sorted `visible` into runs of one instanced call each: equal mesh and draw order, and unless only
// depth is drawn, equal material. A run of which some items reach into the shadow map and some lie wholly
// outside it is drawn with the shadow lookup (it gives no shadow outside the map): one call, not two.
// Opaque runs are ordered by draw order, then by distance in bands that double in depth, each band's runs
// grouped by lit variant (nearest first within one), so that the depth test still rejects most hidden pixels
// before they are shaded (the software rasteriser skips the shader for a block whose pixels all fail it) and
// a frame switches programs a few times a band rather than at every other call.
void Renderer::Impl::BuildRuns(bool transparent, bool depthOnly) {
  const auto& items = draw.items;
  const auto& visible = draw.visible;
  auto& runs = draw.runs;
  runs.clear();
  size_t start = 0;
  float nearest = items[visible[0]].sortDistance;
  bool shadowed = items[visible[0]].shadowed;
  for (size_t i = 1; i <= visible.size(); ++i) {
    bool split = i == visible.size();
    if (!split) {
      const DrawItem &a = items[visible[start]], &b = items[visible[i]];
      split = a.drawMesh != b.drawMesh || a.drawOrder != b.drawOrder || (!depthOnly && a.materialKey != b.materialKey);
    }
    if (split) {
      const DrawItem& first = items[visible[start]];
      const int variant = depthOnly ? 0 : render::LitVariant(*first.material, LookupFor(shadowed), shading);
      runs.push_back(
          {static_cast<uint32_t>(start), static_cast<uint32_t>(i), first.drawOrder, nearest, shadowed, variant});
      start = i;
      if (i < visible.size()) {
        nearest = items[visible[i]].sortDistance;
        shadowed = items[visible[i]].shadowed;
      }
    } else {
      nearest = std::min(nearest, items[visible[i]].sortDistance);
      shadowed = shadowed || items[visible[i]].shadowed;
    }
  }
  if (!transparent && !depthOnly) {
    auto band = [](float distance) {
      return distance < render::kRunBandNear ? 0 : 1 + static_cast<int>(std::log2(distance / render::kRunBandNear));
    };
    std::sort(runs.begin(), runs.end(), [&](const render::DrawList::Run& a, const render::DrawList::Run& b) {
      if (a.order != b.order) return a.order < b.order;
      const int ba = band(a.distance), bb = band(b.distance);
      if (ba != bb) return ba < bb;
      return a.variant != b.variant ? a.variant < b.variant : a.distance < b.distance;
    });
  }
}

// Draws the items listed in `visible`: sorted into runs of equal mesh and material, one instanced call a run.
// Opaque runs go in their draw order, nearest first within one, so that the depth test rejects hidden pixels
// before they are shaded (the software rasteriser skips the shader for a block whose pixels all fail it);
// transparent items go far to near.
// The depth pass ignores materials.
void Renderer::Impl::DrawVisible(bool transparent, bool depthOnly) {
  auto& items = draw.items;
  auto& visible = draw.visible;
  if (visible.empty()) return;
  if (transparent) {
    std::sort(visible.begin(), visible.end(),
              [&](uint32_t a, uint32_t b) { return items[a].sortDistance > items[b].sortDistance; });
  } else {
    std::sort(visible.begin(), visible.end(), [&](uint32_t a, uint32_t b) {
      const DrawItem &x = items[a], &y = items[b];
      if (x.drawOrder != y.drawOrder) return x.drawOrder < y.drawOrder;
      if (x.drawMesh != y.drawMesh) return x.drawMesh < y.drawMesh;
      if (x.materialKey != y.materialKey) return x.materialKey < y.materialKey;
      return x.sortDistance < y.sortDistance;  // within a call too, nearest first
    });
  }
  draw.instances.clear();
  for (uint32_t i : visible) draw.instances.push_back({items[i].world, items[i].tint});
  UploadInstances();
  BuildRuns(transparent, depthOnly);
  for (const render::DrawList::Run& r : draw.runs) {
    const DrawItem& first = items[visible[r.start]];
    DrawBatch(first, r.shadowed, static_cast<int>(r.start), static_cast<int>(r.end - r.start), depthOnly);
  }
}

}  // namespace k9
