#include "platform/render/renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/gl_internal.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/occlusion.h"
#include "platform/render/shaders.h"
#include "platform/render/ui_draw.h"
#include "platform/render/ui_painter_gl.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace k9 {
namespace {

Renderer* gCurrent = nullptr;

struct Instance {
  Mat4 model;
  Vec4 tint;
};

struct DrawItem {
  const MeshRenderer* owner;
  const Mesh* mesh;
  const Mesh* drawMesh;  // this pass's choice: `mesh` or its far version
  const Material* material;
  uint64_t materialKey;
  Mat4 world;
  Vec4 tint;
  Vec3 center;
  float radius;
  float scale;  // the largest of the world matrix's axis scales
  uint32_t layer;
  bool castShadows;
  bool doubleSided;
  bool still;  // the same world matrix for the last two frames (a candidate for the cached shadow map)
  bool transparent;
  bool shadowed;  // this pass: lit with the shadow lookup (false when the whole item lies outside the map)
  int drawOrder;  // MeshRenderer::drawOrder (opaque passes)
  float sortDistance;
  bool glow;  // MeshRenderer::glowThroughWalls
  Vec4 glowColor;
};

uint64_t Fnv(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

uint64_t MaterialKey(const Material& m) {
  uint64_t h = 1469598103934665603ull;
  h = Fnv(h, &m.color, sizeof m.color);
  h = Fnv(h, &m.color2, sizeof m.color2);
  int flags[5] = {static_cast<int>(m.pattern), m.unlit, m.transparent, m.doubleSided, 0};
  h = Fnv(h, flags, sizeof flags);
  float f[3] = {m.patternScale, m.smoothness, m.emission};
  h = Fnv(h, f, sizeof f);
  const Texture* t = m.texture.get();
  h = Fnv(h, &t, sizeof t);
  return h;
}

struct Plane {
  Vec3 n;
  float d;
};

// A rectangle of shadow-map texels, [x0, x1) x [y0, y1).
struct TexelRect {
  int x0, y0, x1, y1;
};

TexelRect Union(const TexelRect& a, const TexelRect& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Replaces rectangles that overlap or touch by the box round them, until none do (a few dozen at most).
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

// The six planes of a view-projection matrix, normals pointing inwards.
void FrustumPlanes(const Mat4& m, Plane out[6]) {
  const Mat4 t = glm::transpose(m);
  const Vec4 rows[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (int i = 0; i < 6; ++i) {
    float len = glm::length(Vec3(rows[i]));
    out[i] = {Vec3(rows[i]) / len, rows[i].w / len};
  }
}

// Far versions are drawn where their error covers under this many pixels (screen) or texels (shadow map, whose
// filter blurs outlines anyway).
constexpr float kFarErrorPixels = 1.0f;
// A picture for the interface (the minimap) is shown small and shows the layout: there far versions may stray by
// up to this many of its texels.
constexpr float kFarErrorTexturePixels = 3.0f;
constexpr float kFarErrorTexels = 1.0f;
// The near square's texels are a few times smaller than the far one's: its versions may stray by more of them
// and still draw shadow edges finer than the far square's.
constexpr float kNearFarErrorTexels = 2.0f;
constexpr int kFlushTriangles = 4000;
// Occluders: solid boxes whose middle side and height are at least this long (metres) and that cover at least
// this radius on screen (pixels). Smaller ones hide little and cost buffer time.
constexpr float kOccluderMinSize = 0.5f;
constexpr float kOccluderMinPixels = 24.0f;

// The coarsest version of `mesh` whose error, at `pixelsPerMetre` (mesh metres to pixels), stays under `limit`.
const Mesh* FarEnough(const Mesh* mesh, float pixelsPerMetre, float limit) {
  while (mesh->far() && mesh->farError() * pixelsPerMetre < limit) mesh = mesh->far();
  return mesh;
}

bool SphereVisible(const Plane planes[6], Vec3 c, float r) {
  for (int i = 0; i < 6; ++i)
    if (glm::dot(planes[i].n, c) + planes[i].d < -r) return false;
  return true;
}

struct LitUniforms {
  GLint viewProj, lightViewProj, nearScale, nearOffset, color, color2, patternScale, smooth, emission, shadowTexel,
      shadowBias, sunDir, sunLin, skyLin, groundLin, ambient, fogLin, fog, camPos, exposure;
};

// One compiled variant of the lit program (see shaders.h): its id, uniform places and the camera whose values
// it holds (so that switching variants within a pass does not resend them).
struct LitProgram {
  GLuint program = 0;
  LitUniforms u{};
  unsigned cameraStamp = 0;
};

constexpr int kPatternCount = 6;
// How a variant looks up the sun's shadow: not at all, with one filtered compare, or with four (soft edges).
enum class ShadowLookup { kNone, kHard, kSoft };
constexpr int kLitVariants = kPatternCount * 3 * 2 * 2;

int LitVariant(const Material& m, ShadowLookup shadows) {
  int pattern = std::clamp(static_cast<int>(m.pattern), 0, kPatternCount - 1);
  return ((pattern * 3 + static_cast<int>(shadows)) * 2 + (m.unlit ? 1 : 0)) * 2 + (m.texture ? 1 : 0);
}

// The values every lit variant gets once per camera.
struct CameraUniforms {
  Mat4 viewProj{1}, lightViewProj{1};
  Vec3 nearScale{1}, nearOffset{0};  // the near square's map coordinates from the far one's
  Vec3 sunTo{0, 1, 0}, sunLin{1}, skyLin{1}, groundLin{1}, fogLin{1}, eye{0};  // linear colours
  Vec2 fog{0};
  Vec2 shadowTexel{0}, shadowBias{0};
  float ambient = 0, exposure = 1;
  bool shadows = false;
};

}  // namespace

struct Renderer::Impl {
  Engine* engine = nullptr;
  int hook = 0;
  int width = 1280, height = 720;
  CanvasTransform canvas = CanvasTransform::ForWindow(1280, 720);
  QualitySettings quality = QualitySettings::ForLevel(1);
  Environment env;
  bool suspended = false;
  bool haveFrame = false;
  unsigned qualityGeneration = 0;  // Device's count of quality changes last applied
  RenderStats stats;
  int maxSamples = 0;
  int unflushedTriangles = 0;  // drawn since the last glFlush
  bool occlusionCulling = true;
  OcclusionBuffer occlusion;
  std::vector<const MeshRenderer*> occludedRenderers;  // the main pass's, last frame
  // Pass timing (bench only): the pass running since `passStart`.
  bool passTiming = false;
  std::chrono::steady_clock::time_point passStart;
  int markedTriangles = 0;  // stats.triangles at the last PassMark
  void PassMark(RenderStats::Pass finished) {
    stats.passTriangles[finished] += stats.triangles - markedTriangles;
    markedTriangles = stats.triangles;
    if (!passTiming) return;
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    const double cpu = CpuMs(CLOCK_THREAD_CPUTIME_ID), all = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    stats.passMs[finished] += std::chrono::duration<float, std::milli>(now - passStart).count();
    stats.passCpuMs[finished] += static_cast<float>(cpu - passCpuStart);
    stats.passOtherCpuMs[finished] += static_cast<float>((all - passAllCpuStart) - (cpu - passCpuStart));
    passStart = now;
    passCpuStart = cpu;
    passAllCpuStart = all;
  }
  void PassBegin() {
    if (!passTiming) return;
    glFinish();
    passStart = std::chrono::steady_clock::now();
    passCpuStart = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    passAllCpuStart = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
  }
  static double CpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
  }
  double passCpuStart = 0, passAllCpuStart = 0;

  GLuint depth = 0, sky = 0, depthCopy = 0, glow = 0;
  GLint glowViewProj = -1, glowColorAt = -1;
  LitProgram litPrograms[kLitVariants];
  CameraUniforms cameraUniforms;
  unsigned cameraStamp = 0;  // counts RenderCamera calls; a variant with an older stamp is sent the camera again
  GLuint boundProgram = 0;
  GLint depthViewProj = -1, skyInvViewProj = -1, skyTop = -1, skyHorizon = -1, skyGround = -1, skySun = -1,
        skySunColor = -1;
  GLuint emptyVao = 0;
  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;

  // The frame as shown: colour + depth at window size.
  GLuint finalFbo = 0, finalColor = 0, finalDepth = 0;
  // The world pass when it differs from the frame (scaled or multisampled).
  GLuint worldFbo = 0, worldColor = 0, worldDepth = 0;
  int worldW = 0, worldH = 0, worldSamples = 0;
  bool worldSeparate = false;
  // The sun's shadow map: two squares side by side in one texture, a far one round the camera's view and a near
  // one, of the same texels over a smaller square, for the ground round the dog (where a texel of the far one
  // would cover many pixels and show as steps along shadow edges). The lit shader picks the near square
  // wherever it covers the pixel, so each pixel still makes one lookup.
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;  // of each square; the texture is twice as wide
  // The shadow map of the casters that stand still, kept between frames: a frame copies it and draws only the
  // moving casters over it.
  GLuint cacheFbo = 0, cacheTex = 0;
  enum { kFarCascade = 0, kNearCascade = 1, kCascades = 2 };
  struct Cascade {
    // Valid while the sun's projection and every still caster's mesh, side mode and matrix hash to `cacheHash`.
    bool cacheValid = false;
    uint64_t cacheHash = 0;
    // The every-frame map equals the kept one but inside `dirty`, the texel rectangles where the last frame's
    // moving casters were drawn; false: it must be copied whole.
    bool movingMapInSync = false;
    std::vector<TexelRect> dirty;
    // The square's centre in the sun's view and what it was worked out for (see ShadowPass).
    Vec3 anchor{0}, anchorSun{0};
    float anchorRadius = 0;
    bool anchorValid = false;
    // What this camera's shadow pass made: the sun's view and the square it covers there (centre, half side).
    Mat4 lightViewProj{1};
    Vec3 centre{0};
    float radius = 0;
    std::vector<uint32_t> still, moving;
    std::vector<TexelRect> casterRects, copyRects;  // this frame's, in texels of the square
  };
  Cascade cascades[kCascades];
  Mat4 mapView{1};
  // Each mesh renderer's last world matrix and how many frames it has kept it; entries not seen for a frame go.
  struct Motion {
    Mat4 world{1};
    uint32_t stillFrames = 0;
    uint32_t seen = 0;
  };
  std::unordered_map<const MeshRenderer*, Motion> motion;
  uint32_t frameCount = 0;

  std::vector<DrawItem> items;
  std::vector<uint32_t> visible;
  std::vector<Instance> instances;
  // Runs of `visible` drawn in one call: [start, end) and the distance that orders them.
  struct Run {
    uint32_t start, end;
    int order;
    float distance;
  };
  std::vector<Run> runs;
  std::vector<Camera*> cameras;
  struct Overlay {
    int id;
    int order;
    std::function<void(UiPainter&)> draw;
  };
  std::vector<Overlay> overlays;
  int nextOverlay = 1;
  std::unique_ptr<GlPainter> painter;
  std::vector<uint8_t> readback;

  bool Init(std::string* error);
  void Destroy();
  void MakeTargets();
  void FreeTargets();
  void Gather();
  void RenderCamera(Camera& cam, GLuint fbo, int w, int h);
  void ShadowPass(const Camera& cam, Vec3 sunDir, float farPlane);
  void DrawVisible(bool transparent, bool depthOnly, const std::string_view pass);
  void DrawBatch(const DrawItem& first, int firstInstance, int count, bool depthOnly);
  void SetMaterial(const Material& m, bool shadowed);
  // Binds the lit variant for `m` (building it on first use) with the current camera's values; nullptr when
  // it does not build.
  LitProgram* UseLit(const Material& m, ShadowLookup shadows);
  void UploadInstances();
  void DrawSky(const Mat4& viewProj, Vec3 eye, Vec3 sunTo);
  void DrawGlow(const Plane planes[6], const Mat4& viewProj, uint32_t cullingMask);
  void Frame();
};

bool Renderer::Impl::Init(std::string* error) {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version || epoxy_is_desktop_gl() || epoxy_gl_version() < 30) {
    if (error) *error = std::string("an OpenGL ES 3 context is needed, got ") + (version ? version : "none");
    return false;
  }
  gl::BeginGeneration();
  depth = gl::BuildProgram("depth", shaders::kDepthVertex, shaders::kDepthFragment);
  sky = gl::BuildProgram("sky", shaders::kSkyVertex, shaders::kSkyFragment);
  depthCopy = gl::BuildProgram("depth copy", shaders::kDepthCopyVertex, shaders::kDepthCopyFragment);
  glow = gl::BuildProgram("glow", shaders::kDepthVertex, shaders::kGlowFragment);
  // The plain variants every scene uses; the rest are built on first use.
  bool litOk = true;
  for (int pattern = 0; pattern < kPatternCount && litOk; ++pattern)
    for (ShadowLookup shadows : {ShadowLookup::kNone, ShadowLookup::kHard, ShadowLookup::kSoft}) {
      Material m;
      m.pattern = static_cast<Pattern>(pattern);
      litOk = litOk && UseLit(m, shadows) != nullptr;
    }
  if (!litOk || !depth || !sky || !depthCopy || !glow) {
    if (error) *error = "the renderer's shaders do not build (see the log)";
    return false;
  }
  depthViewProj = glGetUniformLocation(depth, "uViewProj");
  glowViewProj = glGetUniformLocation(glow, "uViewProj");
  glowColorAt = glGetUniformLocation(glow, "uColor");
  glUseProgram(depthCopy);
  glUniform1i(glGetUniformLocation(depthCopy, "uKept"), 2);
  skyInvViewProj = glGetUniformLocation(sky, "uInvViewProj");
  skyTop = glGetUniformLocation(sky, "uSkyTop");
  skyHorizon = glGetUniformLocation(sky, "uSkyHorizon");
  skyGround = glGetUniformLocation(sky, "uGround");
  skySun = glGetUniformLocation(sky, "uSunDir");
  skySunColor = glGetUniformLocation(sky, "uSunColor");
  glGenVertexArrays(1, &emptyVao);
  glGenBuffers(1, &instanceVbo);
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  painter = std::make_unique<GlPainter>();
  if (!painter->ok()) {
    if (error) *error = "the interface shaders do not build (see the log)";
    return false;
  }
  items.reserve(4096);
  visible.reserve(4096);
  instances.reserve(4096);
  runs.reserve(1024);
  MakeTargets();
  gl::Check("renderer set-up", "Renderer::Create");
  return true;
}

void Renderer::Impl::FreeTargets() {
  GLuint fbos[] = {finalFbo, worldFbo, shadowFbo, cacheFbo};
  glDeleteFramebuffers(4, fbos);
  glDeleteTextures(1, &cacheTex);
  cacheFbo = cacheTex = 0;
  for (Cascade& c : cascades) c = Cascade{};
  GLuint rbs[] = {finalColor, finalDepth, worldColor, worldDepth};
  glDeleteRenderbuffers(4, rbs);
  glDeleteTextures(1, &shadowTex);
  finalFbo = worldFbo = shadowFbo = finalColor = finalDepth = worldColor = worldDepth = shadowTex = 0;
  haveFrame = false;
}

void Renderer::Impl::MakeTargets() {
  FreeTargets();
  auto MakeFbo = [](GLuint& fbo, GLuint& color, GLuint& depthRb, int w, int h, int samples, const char* what) {
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    if (samples > 0)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glGenRenderbuffers(1, &depthRb);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
    if (samples > 0)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      LogError(std::string("render: the ") + what + " framebuffer is incomplete");
  };
  MakeFbo(finalFbo, finalColor, finalDepth, width, height, 0, "frame");
  worldSamples = std::min(quality.msaaSamples, maxSamples);
  worldW = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * quality.resolutionScale)));
  worldH = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * quality.resolutionScale)));
  // Multisampling resolves only between equal sizes: a scaled world pass is not multisampled.
  if (worldW != width || worldH != height) worldSamples = 0;
  worldSeparate = worldSamples > 0 || worldW != width || worldH != height;
  if (worldSeparate) MakeFbo(worldFbo, worldColor, worldDepth, worldW, worldH, worldSamples, "world");
  shadowSize = quality.shadows ? quality.shadowMapSize : 0;
  if (shadowSize > 0) {
    // The every-frame map is read with filtered compares; the kept one only texel by texel, when copied.
    auto MakeDepthTarget = [this](GLuint& fbo, GLuint& tex, const char* what, bool compared) {
      glGenTextures(1, &tex);
      glBindTexture(GL_TEXTURE_2D, tex);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize * kCascades, shadowSize, 0, GL_DEPTH_COMPONENT,
                   GL_UNSIGNED_INT, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, compared ? GL_LINEAR : GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, compared ? GL_LINEAR : GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      if (compared) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
      }
      glGenFramebuffers(1, &fbo);
      glBindFramebuffer(GL_FRAMEBUFFER, fbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
      GLenum none = GL_NONE;
      glDrawBuffers(1, &none);
      glReadBuffer(GL_NONE);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        LogError(std::string("render: the ") + what + " framebuffer is incomplete");
    };
    MakeDepthTarget(shadowFbo, shadowTex, "shadow map", true);
    MakeDepthTarget(cacheFbo, cacheTex, "still shadow map", false);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::Check("render target set-up", "quality level " + std::to_string(quality.level));
}

void Renderer::Impl::Destroy() {
  if (gl::Generation() == 0) return;
  FreeTargets();
  painter.reset();
  for (LitProgram& v : litPrograms) {
    if (v.program) glDeleteProgram(v.program);
    v = LitProgram{};
  }
  glDeleteProgram(depth);
  glDeleteProgram(sky);
  glDeleteProgram(depthCopy);
  glDeleteProgram(glow);
  glDeleteVertexArrays(1, &emptyVao);
  glDeleteBuffers(1, &instanceVbo);
  gl::EndGeneration();
}

void Renderer::Impl::Gather() {
  items.clear();
  ++frameCount;
  for (MeshRenderer* r : MeshRenderer::All()) {
    const Mesh* mesh = r->mesh.get();
    if (!mesh || mesh->triangleCount() == 0) continue;
    DrawItem d;
    d.mesh = mesh;
    d.drawMesh = mesh;
    d.material = &r->material;
    d.materialKey = MaterialKey(r->material);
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
    Motion& mo = motion[r];
    if (mo.seen + 1 != frameCount || mo.world != d.world) {
      mo.world = d.world;
      mo.stillFrames = 0;
    } else if (mo.stillFrames < 1000) {
      ++mo.stillFrames;
    }
    mo.seen = frameCount;
    d.still = mo.stillFrames >= 2;
    d.transparent = r->material.transparent;
    d.shadowed = false;
    d.drawOrder = r->drawOrder;
    d.sortDistance = 0;
    d.glow = r->glowThroughWalls;
    d.glowColor = r->glowColor;
    items.push_back(d);
  }
  // Forget renderers that are gone (their address may come back as another one).
  if (motion.size() > items.size() * 2 + 64)
    for (auto it = motion.begin(); it != motion.end();)
      it = it->second.seen == frameCount ? std::next(it) : motion.erase(it);
}

void Renderer::Impl::UploadInstances() {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  size_t bytes = instances.size() * sizeof(Instance);
  if (bytes > instanceCapacity) instanceCapacity = std::max(bytes, instanceCapacity * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
}

LitProgram* Renderer::Impl::UseLit(const Material& m, ShadowLookup shadows) {
  LitProgram& v = litPrograms[LitVariant(m, shadows)];
  if (!v.program) {
    const int pattern = std::clamp(static_cast<int>(m.pattern), 0, kPatternCount - 1);
    const std::string defines = "#version 300 es\n#define PATTERN " + std::to_string(pattern) + "\n#define SHADOWS " +
                                (shadows != ShadowLookup::kNone ? "1" : "0") + "\n#define SOFT_SHADOWS " +
                                (shadows == ShadowLookup::kSoft ? "1" : "0") + "\n#define UNLIT " +
                                (m.unlit ? "1" : "0") + "\n#define USE_TEX " + (m.texture ? "1" : "0") + "\n";
    const std::string vs = defines + shaders::kLitVertex, fs = defines + shaders::kLitFragment;
    v.program = gl::BuildProgram("lit", vs.c_str(), fs.c_str());
    if (!v.program) return nullptr;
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
    u.groundLin = glGetUniformLocation(p, "uGroundLin");
    u.ambient = glGetUniformLocation(p, "uAmbient");
    u.fogLin = glGetUniformLocation(p, "uFogLin");
    u.fog = glGetUniformLocation(p, "uFog");
    u.camPos = glGetUniformLocation(p, "uCamPos");
    u.exposure = glGetUniformLocation(p, "uExposure");
    glUseProgram(p);
    boundProgram = p;
    glUniform1i(glGetUniformLocation(p, "uTex"), 0);
    glUniform1i(glGetUniformLocation(p, "uShadow"), 1);
    v.cameraStamp = 0;
  }
  if (boundProgram != v.program) {
    glUseProgram(v.program);
    boundProgram = v.program;
  }
  if (v.cameraStamp != cameraStamp) {
    v.cameraStamp = cameraStamp;
    const CameraUniforms& c = cameraUniforms;
    const auto& u = v.u;
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &c.viewProj[0][0]);
    glUniformMatrix4fv(u.lightViewProj, 1, GL_FALSE, &c.lightViewProj[0][0]);
    glUniform3fv(u.nearScale, 1, &c.nearScale.x);
    glUniform3fv(u.nearOffset, 1, &c.nearOffset.x);
    glUniform2f(u.shadowBias, c.shadowBias.x, c.shadowBias.y);
    glUniform3fv(u.sunDir, 1, &c.sunTo.x);
    glUniform3fv(u.sunLin, 1, &c.sunLin.x);
    glUniform3fv(u.skyLin, 1, &c.skyLin.x);
    glUniform3fv(u.groundLin, 1, &c.groundLin.x);
    glUniform1f(u.ambient, c.ambient);
    glUniform3fv(u.fogLin, 1, &c.fogLin.x);
    glUniform2f(u.fog, c.fog.x, c.fog.y);
    glUniform3fv(u.camPos, 1, &c.eye.x);
    glUniform1f(u.exposure, c.exposure);
    glUniform2f(u.shadowTexel, c.shadowTexel.x, c.shadowTexel.y);
  }
  return &v;
}

void Renderer::Impl::SetMaterial(const Material& m, bool shadowed) {
  const ShadowLookup lookup = !cameraUniforms.shadows || !shadowed ? ShadowLookup::kNone
                              : quality.softShadows                ? ShadowLookup::kSoft
                                                                   : ShadowLookup::kHard;
  LitProgram* v = UseLit(m, lookup);
  if (!v) return;
  glUniform4fv(v->u.color, 1, &m.color.x);
  glUniform4fv(v->u.color2, 1, &m.color2.x);
  glUniform1f(v->u.patternScale, std::max(m.patternScale, 0.01f));
  glUniform1f(v->u.smooth, m.smoothness);
  glUniform1f(v->u.emission, m.emission);
  if (m.texture) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m.texture->Id());
  }
  if (m.doubleSided)
    glDisable(GL_CULL_FACE);
  else
    glEnable(GL_CULL_FACE);
}

void Renderer::Impl::DrawBatch(const DrawItem& first, int firstInstance, int count, bool depthOnly) {
  const Mesh& mesh = *first.drawMesh;
  glBindVertexArray(mesh.VertexArray());
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  const auto stride = static_cast<GLsizei>(sizeof(Instance));
  const auto base = static_cast<uintptr_t>(firstInstance) * sizeof(Instance);
  for (GLuint i = 0; i < 5; ++i) {
    glEnableVertexAttribArray(4 + i);
    glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + i * 16));
    glVertexAttribDivisor(4 + i, 1);
  }
  if (!depthOnly) SetMaterial(*first.material, first.shadowed);
  glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(mesh.data().indices.size()), GL_UNSIGNED_INT, nullptr,
                          count);
  gl::CheckDraw("glDrawElementsInstanced", mesh.name());
  stats.drawCalls++;
  stats.triangles += static_cast<int>(mesh.triangleCount()) * count;
  // The software rasteriser starts on the drawing it has been given only at a flush, and the triangles are set
  // up on this thread: flushing every few thousand lets its threads fill pixels while the rest is set up.
  unflushedTriangles += static_cast<int>(mesh.triangleCount()) * count;
  if (unflushedTriangles >= kFlushTriangles) {
    glFlush();
    unflushedTriangles = 0;
  }
}

// Draws the items listed in `visible`: sorted into runs of equal mesh and material, one instanced call a run.
// Opaque runs go in their draw order, nearest first within one, so that the depth test rejects hidden pixels
// before they are shaded (the software rasteriser skips the shader for a block whose pixels all fail it);
// transparent items go far to near.
// The depth pass ignores materials.
void Renderer::Impl::DrawVisible(bool transparent, bool depthOnly, std::string_view) {
  if (visible.empty()) return;
  if (transparent) {
    std::sort(visible.begin(), visible.end(),
              [&](uint32_t a, uint32_t b) { return items[a].sortDistance > items[b].sortDistance; });
  } else {
    std::sort(visible.begin(), visible.end(), [&](uint32_t a, uint32_t b) {
      const DrawItem &x = items[a], &y = items[b];
      if (x.drawOrder != y.drawOrder) return x.drawOrder < y.drawOrder;
      if (x.drawMesh != y.drawMesh) return x.drawMesh < y.drawMesh;
      if (x.shadowed != y.shadowed) return x.shadowed < y.shadowed;
      if (x.materialKey != y.materialKey) return x.materialKey < y.materialKey;
      return x.sortDistance < y.sortDistance;  // within a call too, nearest first
    });
  }
  instances.clear();
  for (uint32_t i : visible) instances.push_back({items[i].world, items[i].tint});
  UploadInstances();
  runs.clear();
  size_t start = 0;
  float nearest = items[visible[0]].sortDistance;
  for (size_t i = 1; i <= visible.size(); ++i) {
    bool split = i == visible.size();
    if (!split) {
      const DrawItem &a = items[visible[start]], &b = items[visible[i]];
      split = a.drawMesh != b.drawMesh || a.drawOrder != b.drawOrder ||
              (!depthOnly && (a.materialKey != b.materialKey || a.shadowed != b.shadowed));
    }
    if (split) {
      runs.push_back(
          {static_cast<uint32_t>(start), static_cast<uint32_t>(i), items[visible[start]].drawOrder, nearest});
      start = i;
      if (i < visible.size()) nearest = items[visible[i]].sortDistance;
    } else {
      nearest = std::min(nearest, items[visible[i]].sortDistance);
    }
  }
  if (!transparent && !depthOnly)
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
      return a.order != b.order ? a.order < b.order : a.distance < b.distance;
    });
  for (const Run& r : runs) {
    const DrawItem& first = items[visible[r.start]];
    DrawBatch(first, static_cast<int>(r.start), static_cast<int>(r.end - r.start), depthOnly);
  }
}

void Renderer::Impl::ShadowPass(const Camera& cam, Vec3 sunDir, float farPlane) {
  Vec3 eye = cam.transform()->position();
  Vec3 fwd = cam.transform()->forward();
  fwd.y = 0;
  if (glm::length(fwd) > 1e-4f) fwd = glm::normalize(fwd);
  Vec3 up = std::abs(sunDir.y) > 0.95f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  mapView = glm::lookAt(Vec3(0), sunDir, up);
  const float reach[kCascades] = {std::min(quality.shadowDistance, farPlane),
                                  std::min(quality.nearShadowDistance, farPlane)};
  // Which casters fall in which square (the far square holds the near one's).
  for (int k = 0; k < kCascades; ++k) {
    Cascade& c = cascades[k];
    const float radius = reach[k] * 0.6f;
    Vec3 centre = eye + fwd * (reach[k] * 0.4f);
    centre.y = 0;
    // The square's centre (in the sun's view) stays put until the wanted centre has drifted 64 shadow texels (a
    // few metres for the far square; it reaches far enough round the camera for that) and then jumps there, on
    // whole texels. So the shadows do not crawl as the camera moves, and the kept map stays valid meanwhile.
    const Vec3 wanted = Vec3(mapView * Vec4(centre, 1));
    const float texel = 2 * radius / static_cast<float>(shadowSize);
    const float drift = texel * 64.0f;
    const float depthRange = 300.0f;
    if (!c.anchorValid || c.anchorSun != sunDir || c.anchorRadius != radius ||
        std::abs(wanted.x - c.anchor.x) > drift || std::abs(wanted.y - c.anchor.y) > drift ||
        std::abs(wanted.z - c.anchor.z) > depthRange * 0.25f) {
      c.anchor = Vec3(std::floor(wanted.x / texel) * texel, std::floor(wanted.y / texel) * texel, wanted.z);
      c.anchorSun = sunDir;
      c.anchorRadius = radius;
      c.anchorValid = true;
    }
    const Vec3 lc = c.anchor;
    c.centre = lc;
    c.radius = radius;
    c.lightViewProj =
        glm::ortho(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius, -lc.z - depthRange, -lc.z + depthRange) *
        mapView;
    c.still.clear();
    c.moving.clear();
  }
  // A moving caster wholly inside the near square (short of the texels where the lit pass turns to the far one)
  // casts only there: the sun's projection is straight, so its shadow falls within its own square. It is left
  // out of the far square, which the dog then costs nothing.
  const Cascade& nearSquare = cascades[kNearCascade];
  const float nearInside = nearSquare.radius * (1.0f - 8.0f / static_cast<float>(shadowSize));
  for (uint32_t i = 0; i < items.size(); ++i) {
    DrawItem& d = items[i];
    if (!d.castShadows || !(d.layer & cam.cullingMask)) continue;
    const Vec3 p = Vec3(mapView * Vec4(d.center, 1));
    const bool withinNear = std::abs(p.x - nearSquare.centre.x) + d.radius < nearInside &&
                            std::abs(p.y - nearSquare.centre.y) + d.radius < nearInside;
    for (int k = 0; k < kCascades; ++k) {
      Cascade& c = cascades[k];
      if (std::abs(p.x - c.centre.x) > c.radius + d.radius || std::abs(p.y - c.centre.y) > c.radius + d.radius)
        continue;
      if (d.still)
        c.still.push_back(i);
      else if (k != kFarCascade || !withinNear)
        c.moving.push_back(i);
    }
  }
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);  // both sides: open and thin shapes (canopies, mullions) cast from either
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(depth);
  boundProgram = 0;
  glEnable(GL_SCISSOR_TEST);  // each square's drawing, clearing and copying stays inside it
  // Far versions are chosen per square by its texel size.
  float texelsPerMetreOf[kCascades], errorTexelsOf[kCascades];
  for (int k = 0; k < kCascades; ++k) {
    texelsPerMetreOf[k] = static_cast<float>(shadowSize) / (2 * cascades[k].radius);
    errorTexelsOf[k] = k == kNearCascade ? kNearFarErrorTexels : kFarErrorTexels;
  }
  // First each square's kept map and what to copy from it, then every copy, then every moving caster.
  for (int k = 0; k < kCascades; ++k) {
    Cascade& c = cascades[k];
    const int left = k * shadowSize;
    const float texelsPerMetre = texelsPerMetreOf[k];
    // The still casters, hashed with the projection: the kept square is redrawn only when they change.
    uint64_t hash = Fnv(1469598103934665603ull, &c.lightViewProj[0][0], sizeof(Mat4));
    visible.clear();
    for (uint32_t i : c.still) {
      DrawItem& d = items[i];
      // The coarsest version whose error stays under a texel of the map.
      d.drawMesh = FarEnough(d.mesh, d.scale * texelsPerMetre, errorTexelsOf[k]);
      d.sortDistance = 0;
      const void* mesh = d.drawMesh;
      hash = Fnv(hash, &mesh, sizeof mesh);
      hash = Fnv(hash, &d.doubleSided, sizeof d.doubleSided);
      hash = Fnv(hash, &d.world[0][0], sizeof(Mat4));
      visible.push_back(i);
    }
    if (!c.cacheValid || hash != c.cacheHash) {
      glBindFramebuffer(GL_FRAMEBUFFER, cacheFbo);
      glUniformMatrix4fv(depthViewProj, 1, GL_FALSE, &c.lightViewProj[0][0]);
      glViewport(left, 0, shadowSize, shadowSize);
      glScissor(left, 0, shadowSize, shadowSize);
      glClear(GL_DEPTH_BUFFER_BIT);
      DrawVisible(false, true, k == kNearCascade ? "still near shadow" : "still shadow");
      c.cacheValid = true;
      c.cacheHash = hash;
      c.movingMapInSync = false;  // the copy outside its dirty box is of the old kept map
    }
    c.casterRects.clear();
    c.copyRects.clear();
    // The every-frame map gets the kept one again only round each moving caster, now and last frame: the dog
    // and the people are far apart, and one box round them all is most of the map.
    const float mapLeft = c.centre.x - c.radius, mapBottom = c.centre.y - c.radius;
    auto Clamp = [this](float v, float pad) {
      return std::clamp(static_cast<int>(std::floor(v + pad)), 0, shadowSize);
    };
    for (uint32_t i : c.moving) {
      const DrawItem& d = items[i];
      const Vec3 p = Vec3(mapView * Vec4(d.center, 1));
      const float x0 = (p.x - d.radius - mapLeft) * texelsPerMetre, x1 = (p.x + d.radius - mapLeft) * texelsPerMetre;
      const float y0 = (p.y - d.radius - mapBottom) * texelsPerMetre,
                  y1 = (p.y + d.radius - mapBottom) * texelsPerMetre;
      c.casterRects.push_back({Clamp(x0, -2), Clamp(y0, -2), Clamp(x1, 3), Clamp(y1, 3)});
    }
    MergeRects(c.casterRects);
    if (c.movingMapInSync) {
      c.copyRects = c.casterRects;
      c.copyRects.insert(c.copyRects.end(), c.dirty.begin(), c.dirty.end());
      MergeRects(c.copyRects);
    } else {
      c.copyRects.push_back({0, 0, shadowSize, shadowSize});
    }
    c.dirty = c.casterRects;
    c.movingMapInSync = true;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glUseProgram(depthCopy);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, cacheTex);
  glActiveTexture(GL_TEXTURE0);
  glDepthFunc(GL_ALWAYS);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindVertexArray(emptyVao);
  for (int k = 0; k < kCascades; ++k) {
    const int left = k * shadowSize;
    for (const TexelRect& r : cascades[k].copyRects) {
      if (r.x1 <= r.x0 || r.y1 <= r.y0) continue;
      glViewport(left + r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
      glScissor(left + r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
      glDrawArrays(GL_TRIANGLES, 0, 3);
    }
  }
  gl::CheckDraw("glDrawArrays", "still shadow map copy");
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glUseProgram(depth);
  for (int k = 0; k < kCascades; ++k) {
    Cascade& c = cascades[k];
    if (c.moving.empty()) continue;
    const int left = k * shadowSize;
    TexelRect box = c.casterRects.front();
    for (const TexelRect& r : c.casterRects) box = Union(box, r);
    glUniformMatrix4fv(depthViewProj, 1, GL_FALSE, &c.lightViewProj[0][0]);
    glViewport(left, 0, shadowSize, shadowSize);
    // The casters' texels lie inside their rectangles; nothing lands outside them.
    glScissor(left + box.x0, box.y0, std::max(box.x1 - box.x0, 0), std::max(box.y1 - box.y0, 0));
    // Chosen here, not with the rectangles: a caster in both squares takes each square's own version.
    for (uint32_t i : c.moving) {
      DrawItem& d = items[i];
      d.drawMesh = FarEnough(d.mesh, d.scale * texelsPerMetreOf[k], errorTexelsOf[k]);
      d.sortDistance = 0;
    }
    visible.assign(c.moving.begin(), c.moving.end());
    DrawVisible(false, true, k == kNearCascade ? "near shadow" : "shadow");
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_CULL_FACE);
}

// The glowing meshes once more, over the finished world, only where something nearer hides them (depth test
// GREATER, no depth writes), in their flat glow colour: a faint shape through the wall. Occlusion culling may
// have left them out of the main pass; here only the view counts. Their front faces only, so that a shape
// is covered once.
void Renderer::Impl::DrawGlow(const Plane planes[6], const Mat4& viewProj, uint32_t cullingMask) {
  visible.clear();
  for (uint32_t i = 0; i < items.size(); ++i) {
    DrawItem& d = items[i];
    if (!d.glow || !(d.layer & cullingMask) || !SphereVisible(planes, d.center, d.radius)) continue;
    d.drawMesh = d.mesh;
    visible.push_back(i);
  }
  if (visible.empty()) return;
  instances.clear();
  for (uint32_t i : visible) instances.push_back({items[i].world, items[i].tint});
  UploadInstances();
  glUseProgram(glow);
  boundProgram = 0;
  glUniformMatrix4fv(glowViewProj, 1, GL_FALSE, &viewProj[0][0]);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDepthFunc(GL_GREATER);
  glEnable(GL_CULL_FACE);
  for (size_t k = 0; k < visible.size(); ++k) {
    const DrawItem& d = items[visible[k]];
    glUniform4fv(glowColorAt, 1, &d.glowColor.x);
    DrawBatch(d, static_cast<int>(k), 1, true);
  }
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void Renderer::Impl::DrawSky(const Mat4& viewProj, Vec3 eye, Vec3 sunTo) {
  Mat4 view = viewProj;
  (void)eye;
  Mat4 inv = glm::inverse(view);
  glUseProgram(sky);
  glUniformMatrix4fv(skyInvViewProj, 1, GL_FALSE, &inv[0][0]);
  glUniform3fv(skyTop, 1, &env.skyTop.x);
  glUniform3fv(skyHorizon, 1, &env.skyHorizon.x);
  glUniform3fv(skyGround, 1, &env.ground.x);
  glUniform3fv(skySun, 1, &sunTo.x);
  Vec3 sc(1.0f, 0.95f, 0.85f);
  glUniform3fv(skySunColor, 1, &sc.x);
  // Drawn after the opaque meshes on the far plane, so that only the pixels they left empty are shaded.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  gl::CheckDraw("glDrawArrays", "sky");
  glDepthMask(GL_TRUE);
  boundProgram = 0;
}

void Renderer::Impl::RenderCamera(Camera& cam, GLuint fbo, int w, int h) {
  const float aspect = static_cast<float>(w) / static_cast<float>(std::max(h, 1));
  const float farPlane = std::min(cam.farClip, quality.drawDistance);
  const Mat4 view = cam.ViewMatrix();
  const Mat4 proj = cam.ProjectionMatrix(aspect, farPlane);
  const Mat4 viewProj = proj * view;
  const Vec3 eye = cam.transform()->position();

  const DirectionalLight* light = DirectionalLight::Active();
  Vec3 sunDir = light ? light->transform()->forward() : env.defaultSunDirection;
  if (glm::length(sunDir) < 1e-4f) sunDir = env.defaultSunDirection;
  sunDir = glm::normalize(sunDir);
  const Vec3 sunTo = -sunDir;
  const Vec3 sunColor = light ? light->color * light->intensity : Vec3(1.0f, 0.96f, 0.88f);
  const bool shadows = shadowSize > 0 && cam.shadows && (!light || light->shadows);

  if (shadows) {
    ShadowPass(cam, sunDir, farPlane);
    PassMark(RenderStats::kShadow);
  }

  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, w, h);
  glDepthMask(GL_TRUE);
  glClearColor(cam.clearColor.r, cam.clearColor.g, cam.clearColor.b, cam.clearColor.a);
  // With the sky every pixel is drawn (the sky fills what the meshes leave): only depth needs clearing.
  glClear(cam.drawSky ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  CameraUniforms& cu = cameraUniforms;
  cu.viewProj = viewProj;
  cu.lightViewProj = shadows ? cascades[kFarCascade].lightViewProj : Mat4(1);
  if (shadows) {
    // Both squares project the same sun's view, so one's coordinates (0..1) are an axis-aligned scale and shift
    // of the other's: near = far * scale + offset.
    const Mat4 m = cascades[kNearCascade].lightViewProj * glm::inverse(cascades[kFarCascade].lightViewProj);
    cu.nearScale = Vec3(m[0][0], m[1][1], m[2][2]);
    cu.nearOffset = (Vec3(m[3]) - cu.nearScale + Vec3(1)) * 0.5f;
  }
  cu.sunTo = sunTo;
  cu.sunLin = sunColor * sunColor;
  cu.skyLin = (env.skyHorizon * env.skyHorizon + env.skyTop * env.skyTop) * 0.5f;
  cu.groundLin = env.ground * env.ground;
  cu.ambient = env.ambient;
  cu.fogLin = env.fogColor * env.fogColor;
  // Fog always closes in before the draw distance, so that nothing pops out of view.
  float fogEnd = std::min(env.fogEnd, farPlane * 0.98f);
  float fogStart = std::min(env.fogStart, fogEnd * 0.6f);
  if (cam.projection == Camera::Projection::Orthographic) fogStart = fogEnd = 1e6f;
  cu.fog = Vec2(fogStart, fogEnd);
  cu.eye = eye;
  cu.exposure = env.exposure;
  cu.shadows = shadows;
  // A texel of the map across (the two squares side by side) and up; the depth bias per texel for each square,
  // in the map's depth units: the near square's texels are smaller, and so is its bias.
  cu.shadowTexel = shadows ? Vec2(0.5f, 1.0f) / static_cast<float>(shadowSize) : Vec2(0);
  cu.shadowBias = shadows ? Vec2(cascades[kNearCascade].radius / std::max(cascades[kFarCascade].radius, 1e-3f), 1.0f) /
                                static_cast<float>(shadowSize)
                          : Vec2(0);
  ++cameraStamp;
  boundProgram = 0;  // the sky or the shadow pass bound their own
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? shadowTex : 0);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the view is mirrored (see Camera::ViewMatrix)

  Plane planes[6];
  FrustumPlanes(viewProj, planes);
  const bool mainPass = !cam.targetTexture;
  // Detail culling: a mesh whose bounding sphere would cover under about a pixel is left out (a far cone, a
  // bag on the minimap). Orthographic: pixels per metre; perspective: pixels per metre at one metre away.
  const bool ortho = cam.projection == Camera::Projection::Orthographic;
  const float pixelsPerMetre =
      ortho ? static_cast<float>(h) / (2.0f * std::max(cam.orthographicSize, 1e-3f))
            : static_cast<float>(h) * 0.5f / std::tan(glm::radians(std::clamp(cam.fieldOfView, 1.0f, 179.0f)) * 0.5f);
  // A picture for the interface (the minimap, a few texels a metre) shows the layout, not the small things on
  // the floor: there a mesh needs two texels of radius.
  const float minPixelRadius = mainPass ? 0.75f : 2.0f;
  const bool occlude = mainPass && !ortho && occlusionCulling;
  if (occlude) {
    occlusion.Begin(viewProj, aspect);
    for (const DrawItem& d : items) {
      if (d.transparent || !d.mesh->fillsBounds() || !(d.layer & cam.cullingMask)) continue;
      if (!SphereVisible(planes, d.center, d.radius)) continue;
      // Worth drawing into the buffer: a wall or a block (not a rail, whose middle size is small, nor a floor
      // or a marking lying flat, which hides only what is under it) that covers a fair part of the view.
      const Vec3 local = d.mesh->boundsMax() - d.mesh->boundsMin();
      const Vec3 axes(glm::length(Vec3(d.world[0])), glm::length(Vec3(d.world[1])), glm::length(Vec3(d.world[2])));
      const Vec3 size = local * axes;
      const float middle = std::max(std::min(size.x, size.y), std::min(std::max(size.x, size.y), size.z));
      const float height =
          std::abs(d.world[0].y) * local.x + std::abs(d.world[1].y) * local.y + std::abs(d.world[2].y) * local.z;
      const float distance = std::max(glm::length(d.center - eye) - d.radius, 1e-3f);
      if (middle < kOccluderMinSize || height < kOccluderMinSize ||
          d.radius * pixelsPerMetre / distance < kOccluderMinPixels)
        continue;
      occlusion.AddBox(d.mesh->boundsMin(), d.mesh->boundsMax(), d.world, eye);
    }
    occlusion.Finish();
    stats.occluders += occlusion.occluders();
  }
  for (int pass = 0; pass < 2; ++pass) {
    const bool transparent = pass == 1;
    visible.clear();
    for (uint32_t i = 0; i < items.size(); ++i) {
      DrawItem& d = items[i];
      if (d.transparent != transparent || !(d.layer & cam.cullingMask)) continue;
      if (!SphereVisible(planes, d.center, d.radius)) {
        if (mainPass) stats.culled++;
        continue;
      }
      d.sortDistance = glm::length(d.center - eye);
      const float pixelsAtItem = pixelsPerMetre / (ortho ? 1.0f : std::max(d.sortDistance, 1e-3f));
      const float pixelRadius = d.radius * pixelsAtItem;
      if (pixelRadius < minPixelRadius) {
        if (mainPass) stats.culled++;
        continue;
      }
      if (occlude && occlusion.Hidden(d.mesh->boundsMin(), d.mesh->boundsMax(), d.world)) {
        occludedRenderers.push_back(d.owner);
        stats.occluded++;
        continue;
      }
      d.drawMesh = FarEnough(d.mesh, d.scale * pixelsAtItem, mainPass ? kFarErrorPixels : kFarErrorTexturePixels);
      // Wholly outside the shadow map the lookup gives 1 (no shadow) for every pixel: skip it.
      d.shadowed = false;
      // Glass takes no shadow lookup: the shadow shows on what is seen through it, and the panes cover much of
      // the screen.
      if (shadows && !transparent) {
        const Vec3 p = Vec3(mapView * Vec4(d.center, 1));
        const Cascade& far = cascades[kFarCascade];
        d.shadowed = std::abs(p.x - far.centre.x) < far.radius + d.radius &&
                     std::abs(p.y - far.centre.y) < far.radius + d.radius;
      }
      visible.push_back(i);
    }
    if (mainPass) stats.objects += static_cast<int>(visible.size());
    if (transparent && cam.drawSky) {
      DrawSky(viewProj, eye, sunTo);
      PassMark(mainPass ? RenderStats::kSky : RenderStats::kTextures);
    }
    if (transparent) {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
    }
    DrawVisible(transparent, false, "world");
    if (transparent) {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    }
    PassMark(!mainPass ? RenderStats::kTextures : transparent ? RenderStats::kTransparent : RenderStats::kOpaque);
  }
  if (mainPass) {
    DrawGlow(planes, viewProj, cam.cullingMask);
    PassMark(RenderStats::kTransparent);
  }
  glFrontFace(GL_CCW);
  glBindVertexArray(0);
}

void Renderer::Impl::Frame() {
  stats = {};
  occludedRenderers.clear();
  markedTriangles = 0;
  PassBegin();
  Gather();
  // Cameras into textures first (the minimap), then the screen cameras in ascending depth.
  cameras.assign(Camera::All().begin(), Camera::All().end());
  std::sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
    bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
    if (ta != tb) return ta;
    return a->depth < b->depth;
  });
  const GLuint worldTarget = worldSeparate ? worldFbo : finalFbo;
  bool clearedScreen = false;
  for (Camera* cam : cameras) {
    if (cam->targetTexture) {
      RenderCamera(*cam, cam->targetTexture->Framebuffer(), cam->targetTexture->width(), cam->targetTexture->height());
      continue;
    }
    RenderCamera(*cam, worldTarget, worldW, worldH);
    clearedScreen = true;
  }
  if (!clearedScreen) {
    glBindFramebuffer(GL_FRAMEBUFFER, worldTarget);
    glViewport(0, 0, worldW, worldH);
    glClearColor(env.skyHorizon.r, env.skyHorizon.g, env.skyHorizon.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  if (worldSeparate) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, worldFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, finalFbo);
    glBlitFramebuffer(0, 0, worldW, worldH, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      worldW == width ? GL_NEAREST : GL_LINEAR);
    gl::CheckDraw("glBlitFramebuffer", "world to frame");
  }
  PassMark(RenderStats::kPresent);
  // The interface, at full resolution over the world; the world's last triangles are handed to the rasteriser
  // first, so that they are filled while the interface is laid out and set up.
  glFlush();
  glBindFramebuffer(GL_FRAMEBUFFER, finalFbo);
  painter->Begin(width, height, canvas);
  for (auto& o : overlays) o.draw(*painter);
  painter->End();
  PassMark(RenderStats::kInterface);
  // Show it: the default framebuffer gets a copy, the frame stays for screenshots.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, finalFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::Check("frame", "end of frame");
  haveFrame = true;
  PassMark(RenderStats::kPresent);
}

// ---- Renderer ----

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<Renderer> Renderer::Create(Engine* engine, int width, int height, std::string* error) {
  std::unique_ptr<Renderer> r(new Renderer());
  r->impl_->width = std::max(width, 1);
  r->impl_->height = std::max(height, 1);
  r->impl_->canvas = CanvasTransform::ForWindow(r->impl_->width, r->impl_->height);
  if (!r->impl_->Init(error)) {
    r->impl_->Destroy();
    return nullptr;
  }
  gCurrent = r.get();
  // The interface model of platform/ui is the first overlay; the quality level follows the device setting.
  r->AddOverlay([](UiPainter& p) { DrawUserInterface(p); }, 0);
  r->impl_->qualityGeneration = Device::qualityGeneration();
  r->SetQualityLevel(Device::qualityLevel());
  if (engine) {
    r->impl_->engine = engine;
    Renderer* self = r.get();
    r->impl_->hook = engine->AddHook(Stage::Render, [self](float) { self->RenderFrame(); });
  }
  return r;
}

Renderer::~Renderer() {
  if (impl_->engine && impl_->hook) impl_->engine->RemoveHook(impl_->hook);
  impl_->Destroy();
  if (gCurrent == this) gCurrent = nullptr;
}

Renderer* Renderer::Current() { return gCurrent; }

void Renderer::SetSurfaceSize(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == impl_->width && height == impl_->height) return;
  impl_->width = width;
  impl_->height = height;
  impl_->canvas = CanvasTransform::ForWindow(width, height);
  impl_->MakeTargets();
}

int Renderer::width() const { return impl_->width; }
int Renderer::height() const { return impl_->height; }
const CanvasTransform& Renderer::canvas() const { return impl_->canvas; }

void Renderer::SetOcclusionCulling(bool on) { impl_->occlusionCulling = on; }
const std::vector<const MeshRenderer*>& Renderer::occludedLastFrame() const { return impl_->occludedRenderers; }

void Renderer::SetQualityLevel(int level) {
  QualitySettings q = QualitySettings::ForLevel(level);
  if (q.level == impl_->quality.level && impl_->finalFbo) return;
  impl_->quality = q;
  impl_->MakeTargets();
}
int Renderer::qualityLevel() const { return impl_->quality.level; }
const QualitySettings& Renderer::quality() const { return impl_->quality; }
Environment& Renderer::environment() { return impl_->env; }
void Renderer::SetSuspended(bool suspended) { impl_->suspended = suspended; }
bool Renderer::suspended() const { return impl_->suspended; }
const RenderStats& Renderer::stats() const { return impl_->stats; }
void Renderer::SetPassTiming(bool on) { impl_->passTiming = on; }

void Renderer::SetFonts(std::filesystem::path regular, std::filesystem::path bold) {
  impl_->painter->SetFonts(std::move(regular), std::move(bold));
}

void Renderer::RenderFrame() {
  if (unsigned g = Device::qualityGeneration(); g != impl_->qualityGeneration) {
    impl_->qualityGeneration = g;
    SetQualityLevel(Device::qualityLevel());
  }
  if (impl_->suspended) return;
  impl_->Frame();
}

int Renderer::AddOverlay(std::function<void(UiPainter&)> draw, int order) {
  int id = impl_->nextOverlay++;
  auto& list = impl_->overlays;
  auto at = std::find_if(list.begin(), list.end(), [order](const Impl::Overlay& o) { return o.order > order; });
  list.insert(at, Impl::Overlay{id, order, std::move(draw)});
  return id;
}

void Renderer::RemoveOverlay(int id) {
  auto& list = impl_->overlays;
  list.erase(std::remove_if(list.begin(), list.end(), [id](const Impl::Overlay& o) { return o.id == id; }), list.end());
}

void Renderer::RenderCameraToTexture(Camera& camera) {
  if (!camera.targetTexture) return;
  impl_->Gather();
  impl_->RenderCamera(camera, camera.targetTexture->Framebuffer(), camera.targetTexture->width(),
                      camera.targetTexture->height());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  if (!impl_->haveFrame) return false;
  width = impl_->width;
  height = impl_->height;
  const size_t row = static_cast<size_t>(width) * 4;
  impl_->readback.resize(row * static_cast<size_t>(height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->finalFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, impl_->readback.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  gl::Check("glReadPixels", "screenshot");
  rgba.resize(impl_->readback.size());
  // GL rows start at the bottom; images start at the top.
  for (int y = 0; y < height; ++y)
    std::memcpy(&rgba[static_cast<size_t>(y) * row], &impl_->readback[static_cast<size_t>(height - 1 - y) * row], row);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

std::optional<std::string> Renderer::WriteScreenshot(const std::filesystem::path& file) {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  if (!ReadPixels(px, w, h)) return std::string("no frame has been drawn yet");
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (!stbi_write_png(file.string().c_str(), w, h, 4, px.data(), w * 4))
    return "the screenshot " + file.string() + " cannot be written";
  LogInfo("render: screenshot " + file.string() + " (" + std::to_string(w) + "x" + std::to_string(h) + ")");
  return std::nullopt;
}

CanvasTransform CanvasTransform::ForWindow(int width, int height) {
  CanvasTransform t;
  const float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
  t.scale = std::min(w / kReferenceWidth, h / kReferenceHeight);
  t.size = Vec2(w, h) / t.scale;
  t.offset = Vec2((w - kReferenceWidth * t.scale) * 0.5f, (h - kReferenceHeight * t.scale) * 0.5f);
  return t;
}

}  // namespace k9
