// Private to platform/render: the renderer's state, grouped by the pass that owns it, and the passes' functions.
// A frame runs the passes in this order (Renderer::Impl::Frame): gather the mesh renderers into the draw list;
// for each camera, textures first (the minimap's picture), then the screen cameras by depth: the sun's shadow
// map, the opaque meshes, the sky, the transparent meshes and the glow through walls; then present the world
// into the frame, draw the interface over it and show the frame. Each pass lives in its own file:
// shadow_pass.cpp, world_pass.cpp (opaque, sky, transparent, glow), draw_list.cpp (gathering and instanced
// drawing, which every pass shares), render_targets.cpp (targets, presenting, read-back), renderer.cpp (the order
// of a frame, the interface overlays, the public calls).
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/gl_internal.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/occlusion.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_painter_gl.h"

namespace k9 {

class Camera;
class Engine;
class MeshRenderer;

namespace render {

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

// The materials that the rasteriser's code tells apart (pattern, unlit, transparent, texture; glowing through
// walls), one item of each: warm_pass.cpp.
using WarmKinds = std::map<std::tuple<int, bool, bool, const void*, bool>, DrawItem>;

// The materials already drawn once into each kind of world target (warm_pass.cpp's TargetKind).
struct WarmPass {
  std::map<int, std::unordered_set<uint64_t>> seen;
};

// A framebuffer of colour and depth renderbuffers, `samples` > 0 multisampled; `what` names it in the log.
void MakeFbo(GLuint& fbo, GLuint& color, GLuint& depthRb, int w, int h, int samples, const char* what);

struct Plane {
  Vec3 n;
  float d;
};

// A rectangle of shadow-map texels, [x0, x1) x [y0, y1).
struct TexelRect {
  int x0, y0, x1, y1;
};

// FNV-1a over `n` bytes, continuing from `h` (kFnvStart for a new hash).
constexpr uint64_t kFnvStart = 1469598103934665603ull;
inline uint64_t Fnv(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

inline TexelRect Union(const TexelRect& a, const TexelRect& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Replaces rectangles that overlap or touch by the box round them, until none do (a few dozen at most).
void MergeRects(std::vector<TexelRect>& rects);
// The six planes of a view-projection matrix, normals pointing inwards.
void FrustumPlanes(const Mat4& m, Plane out[6]);

inline bool SphereVisible(const Plane planes[6], Vec3 c, float r) {
  for (int i = 0; i < 6; ++i)
    if (glm::dot(planes[i].n, c) + planes[i].d < -r) return false;
  return true;
}

// The coarsest version of `mesh` whose error, at `pixelsPerMetre` (mesh metres to pixels), stays under `limit`.
inline const Mesh* FarEnough(const Mesh* mesh, float pixelsPerMetre, float limit) {
  while (mesh->far() && mesh->farError() * pixelsPerMetre < limit) mesh = mesh->far();
  return mesh;
}

// Far versions are drawn where their error covers under this many pixels (screen) or texels (shadow map, whose
// filter blurs outlines anyway; the far square is seen only metres away, the near one draws what is close).
constexpr float kFarErrorPixels = 1.0f;
// Beyond kFarErrorNear metres the screen's limit grows with the distance, up to kFarErrorFarPixels at twice it:
// there a few pixels' step of a far outline sits among many small shapes and the fog's haze, and no longer
// reads as lost detail, while those rows of seats and queues of people are most of the frame's triangles.
constexpr float kFarErrorNear = 20.0f;
constexpr float kFarErrorFarPixels = 3.0f;
inline float FarErrorPixelsAt(float distance) {
  const float t = std::clamp(distance / kFarErrorNear - 1.0f, 0.0f, 1.0f);
  return kFarErrorPixels + (kFarErrorFarPixels - kFarErrorPixels) * t;
}
// A picture for the interface (the minimap) is shown small and shows the layout: there far versions may stray by
// up to this many of its texels.
constexpr float kFarErrorTexturePixels = 5.0f;
// The shadow lookup's filter spreads every edge over a few texels, so a caster's far version that strays by
// up to this many draws the same soft outline; a dog's or an officer's close by is most of the shadow's
// triangles otherwise.
constexpr float kFarErrorTexels = 3.0f;
// The near square's texels are a few times smaller than the far one's: its edges stay finer than the far
// square's at the same count of them.
constexpr float kNearFarErrorTexels = 3.0f;
// Casters of a smaller radius (texels of the far square) cast only in the near square.
constexpr float kShadowMinTexels = 2.0f;
constexpr int kFlushTriangles = 4000;
// Opaque runs are grouped by lit variant within distance bands: the first up to this many metres, each next one
// twice as deep.
constexpr float kRunBandNear = 8.0f;
// Occluders: solid boxes whose middle side and height are at least this long (metres) and that cover at least
// this radius on screen (pixels). Smaller ones hide little and cost buffer time.
constexpr float kOccluderMinSize = 0.5f;
constexpr float kOccluderMinPixels = 24.0f;

struct LitUniforms {
  GLint viewProj, lightViewProj, nearScale, nearOffset, color, color2, patternScale, smooth, emission, shadowTexel,
      shadowBias, sunDir, sunLin, skyLin, ambientMid, ambientHalf, fogLin, fog, camPos, exposure, rim;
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
constexpr int kShadings = 3;  // Renderer::Shading
constexpr int kLitVariants = kPatternCount * 3 * 2 * 2 * kShadings;

// The values every lit variant gets once per camera.
struct CameraUniforms {
  Mat4 viewProj{1}, lightViewProj{1};
  Vec3 nearScale{1}, nearOffset{0};                              // the near square's map coordinates from the far one's
  Vec3 sunTo{0, 1, 0}, sunLin{1}, skyLin{1}, fogLin{1}, eye{0};  // linear colours
  Vec3 ambientMid{0}, ambientHalf{0};                            // the ground-to-sky ambient, scaled: mid + half * n.y
  Vec2 fog{0};                                                   // start, 1 / (end - start)
  Vec2 shadowTexel{0}, shadowBias{0};
  float exposure = 1;
  bool shadows = false;
};

// One camera's view of the frame, worked out once and read by each of its passes.
struct CameraView {
  Camera* camera = nullptr;
  int width = 0, height = 0;
  float aspect = 1, farPlane = 1;
  Mat4 viewProj{1};
  Vec3 eye{0};
  Vec3 sunDir{0, -1, 0}, sunTo{0, 1, 0}, sunColor{1};
  bool shadows = false;   // the shadow pass runs and the lit passes look it up
  bool mainPass = false;  // the screen's view (not a picture for the interface): counted in the stats
  bool ortho = false;
  float pixelsPerMetre = 1;  // orthographic: pixels per metre; perspective: pixels per metre at one metre away
  float minPixelRadius = 0;  // meshes of a smaller radius on screen are left out
  bool occlude = false;      // the opaque pass leaves out what the occlusion buffer hides
  Plane planes[6];
};

// Bench timing of the passes into RenderStats (passMs and the processor times): the pass running since `start`.
struct PassTiming {
  bool on = false;
  std::chrono::steady_clock::time_point start;
  double cpuStart = 0, allCpuStart = 0;  // milliseconds of this thread and of the whole process
  int markedTriangles = 0;               // stats.triangles at the last Mark
  // Starts the first pass of a frame.
  void Begin();
  // Books the time and triangles since the last mark to `finished`.
  void Mark(RenderStats& stats, RenderStats::Pass finished);
};

// The gathered mesh renderers of this frame and the instanced drawing every pass shares.
struct DrawList {
  std::vector<DrawItem> items;
  std::vector<uint32_t> visible;  // the pass's items to draw, indices into `items`
  std::vector<Instance> instances;
  // Runs of `visible` drawn in one call: [start, end), the distance that orders them, whether any of them
  // looks up the shadow (then all do) and the lit variant that draws them.
  struct Run {
    uint32_t start, end;
    int order;
    float distance;
    bool shadowed;
    int variant;
  };
  std::vector<Run> runs;
  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;
  int unflushedTriangles = 0;  // drawn since the last glFlush
  // Each mesh renderer's last world matrix and how many frames it has kept it; entries not seen for a frame go.
  struct Motion {
    Mat4 world{1};
    uint32_t stillFrames = 0;
    uint32_t seen = 0;
  };
  std::unordered_map<const MeshRenderer*, Motion> motion;
  uint32_t frameCount = 0;
  GLuint emptyVao = 0;  // no attributes: the full-screen triangles of the sky and the shadow copy
};

// The lit program's variants and the camera values they were last sent.
struct LitPrograms {
  LitProgram variants[kLitVariants];
  CameraUniforms camera;
  unsigned cameraStamp = 0;  // counts cameras; a variant with an older stamp is sent the camera again
  GLuint boundProgram = 0;
};

// The sun's shadow map: two squares side by side in one texture, a far one round the camera's view and a near
// one, of the same texels over a smaller square, for the ground round the dog (where a texel of the far one
// would cover many pixels and show as steps along shadow edges). The lit shader picks the near square wherever
// it covers the pixel, so each pixel still makes one lookup.
struct ShadowPass {
  enum { kFarCascade = 0, kNearCascade = 1, kCascades = 2 };
  struct Cascade {
    // Valid while the sun's projection and every still caster's mesh, side mode and matrix hash to `cacheHash`.
    bool cacheValid = false;
    uint64_t cacheHash = 0;
    // The every-frame map equals the kept one but inside `dirty`, the texel rectangles where the last frame's
    // moving casters were drawn; false: it must be copied whole.
    bool movingMapInSync = false;
    std::vector<TexelRect> dirty;
    // The square's centre in the sun's view and what it was worked out for (see PlaceShadowSquares).
    Vec3 anchor{0}, anchorSun{0};
    float anchorRadius = 0;
    bool anchorValid = false;
    // What this camera's shadow pass made: the sun's view and the square it covers there (centre, half side).
    Mat4 lightViewProj{1};
    Vec3 centre{0};
    float radius = 0;
    std::vector<uint32_t> still, moving;
    std::vector<TexelRect> casterRects, copyRects;  // this frame's, in texels of the square
    // This frame the square moved across the sun's view by whole texels (`shiftX`, `shiftY`) from where it was
    // under `lastLightViewProj`, the sun and the depth range as they were: the kept map can move with it.
    bool shifted = false;
    int shiftX = 0, shiftY = 0;
    Mat4 lastLightViewProj{1};
    // The casters the kept map holds, by mesh renderer (sorted), as they were drawn, under `keptLightViewProj`.
    struct Kept {
      const MeshRenderer* owner;
      const Mesh* mesh;
      Mat4 world;
      Vec3 center;
      float radius;
      bool doubleSided;
      uint32_t item;  // this frame's: its place in `still`
    };
    std::vector<Kept> kept, keptNow;  // keptNow: this frame's, before it becomes `kept`
    Mat4 keptLightViewProj{1};
  };
  GLuint depthProgram = 0, copyProgram = 0;
  GLint depthViewProj = -1;
  GLuint fbo = 0, tex = 0;
  int size = 0;  // of each square; the texture is twice as wide
  // The shadow map of the casters that stand still, kept between frames: a frame copies it and draws only the
  // moving casters over it.
  GLuint cacheFbo = 0, cacheTex = 0;
  Cascade cascades[kCascades];
  Mat4 mapView{1};
  // Far versions are chosen per square by its texel size.
  float texelsPerMetre[kCascades] = {}, errorTexels[kCascades] = {};
};

// Occlusion culling of the opaque pass.
struct OpaquePass {
  bool occlusionCulling = true;
  OcclusionBuffer occlusion;
  std::vector<const MeshRenderer*> occluded;  // the main pass's, last frame
};

struct SkyPass {
  GLuint program = 0;
  GLuint countProgram = 0;  // Renderer::Shading::kCountFragments: adds 1 where it draws
  GLint invViewProj = -1, top = -1, horizon = -1, ground = -1, sun = -1, sunColor = -1;
  GLint countInvViewProj = -1;
  GLint bands = -1, countBands = -1;
  std::vector<Vec4> bandRects;  // this frame's bands (NDC x0, y0, x1, y1), kept between frames
};
// The sky is drawn in up to this many bands of screen rows (the vertex stage's uniform array).
constexpr int kSkyBands = 24;

// The glowing meshes drawn over the transparent pass where walls hide them.
struct GlowPass {
  GLuint program = 0;
  GLint viewProj = -1, color = -1;
};

struct InterfacePass {
  struct Overlay {
    int id;
    int order;
    std::function<void(UiPainter&)> draw;
  };
  std::vector<Overlay> overlays;  // in ascending order
  int nextOverlay = 1;
  std::unique_ptr<GlPainter> painter;
};

// The frame as shown: colour + depth at window size, and the world pass when it differs from the frame (scaled
// or multisampled).
struct PresentPass {
  GLuint finalFbo = 0, finalColor = 0, finalDepth = 0;
  GLuint worldFbo = 0, worldColor = 0, worldDepth = 0;
  int worldW = 0, worldH = 0, worldSamples = 0;
  bool worldSeparate = false;
  bool drawToWindow = false;  // Renderer::SetDrawToWindow
  bool direct = false;        // this frame: straight into the window's framebuffer (0), no offscreen copy
  bool lastDirect = false;    // the last frame went direct: a screenshot must draw one offscreen
  int maxSamples = 0;
  bool haveFrame = false;
  std::vector<uint8_t> readback;  // the screenshot's rows as GL gives them
};

}  // namespace render

struct Renderer::Impl {
  Engine* engine = nullptr;
  int hook = 0;
  int width = 1280, height = 720;
  CanvasTransform canvas = CanvasTransform::ForWindow(1280, 720);
  QualitySettings quality = QualitySettings::ForLevel(1);
  float worldScaleLimit = 1.0f;    // Renderer::SetWorldScaleLimit
  unsigned qualityGeneration = 0;  // Device's count of quality changes last applied
  Environment env;
  bool suspended = false;
  RenderStats stats;
  render::PassTiming timing;
  Renderer::Shading shading = Renderer::Shading::kFull;
  bool warmLowLevel = false;              // Renderer::SetWarmLowQuality
  std::vector<Camera*> cameras;           // this frame's, in drawing order
  bool keptShadowsDrawn = false;          // this frame drew into a kept shadow map
  const Camera* pictureWaited = nullptr;  // the camera whose picture waited the last time one did (only compared)

  render::DrawList draw;
  render::LitPrograms lit;
  render::ShadowPass shadow;
  render::OpaquePass opaque;
  render::SkyPass sky;
  render::GlowPass glow;
  render::InterfacePass ui;
  render::PresentPass present;
  render::WarmPass warm;

  // renderer.cpp: set-up and the order of a frame.
  bool Init(std::string* error);
  void FindUniforms();
  void Destroy();
  void Frame();
  void RenderCameras();
  void PassMark(RenderStats::Pass finished) { timing.Mark(stats, finished); }

  // render_targets.cpp
  void MakeTargets();
  void FreeTargets();
  void PresentWorld();
  void DrawInterface();
  void ShowFrame();
  GLuint FrameTarget() const { return present.direct ? 0 : present.finalFbo; }

  // draw_list.cpp
  void Gather();
  void DrawVisible(bool transparent, bool depthOnly);
  void BuildRuns(bool transparent, bool depthOnly);
  void DrawBatch(const render::DrawItem& first, bool shadowed, int firstInstance, int count, bool depthOnly);
  render::ShadowLookup LookupFor(bool shadowed) const;
  void UploadInstances();
  void SetMaterial(const Material& m, bool shadowed);
  // Binds the lit variant for `m` (building it on first use) with the current camera's values; nullptr when
  // it does not build.
  render::LitProgram* UseLit(const Material& m, render::ShadowLookup shadows);
  bool BuildLit(render::LitProgram& v, const Material& m, render::ShadowLookup shadows, Renderer::Shading shading);
  void SendCamera(const render::LitProgram& v);

  // shadow_pass.cpp
  void RenderShadows(const render::CameraView& view);
  void MakeShadowTargets();  // the shadow maps of the quality level, when it has them and they are not made yet
  void PlaceShadowSquares(const Camera& cam, Vec3 sunDir, float farPlane);
  void SortShadowCasters(uint32_t cullingMask);
  void DrawKeptShadows(int k);
  std::vector<render::TexelRect> ShiftKeptShadows(int k);
  bool UpdateKeptShadows(int k, std::vector<render::ShadowPass::Cascade::Kept>& now);
  render::TexelRect TexelsOf(int k, Vec3 center, float radius) const;
  void MarkMovingCasters(int k);
  void CopyKeptShadows();
  void DrawMovingCasters();

  // warm_pass.cpp: the materials of this frame's items not drawn yet into this level's world target (and the
  // low level's, while warmLowLevel), each drawn there once reaching no pixel.
  void WarmNewMaterials();
  void WarmTarget(const render::WarmKinds& kinds, GLuint fbo, bool shadows);

  // world_pass.cpp
  void RenderCamera(Camera& cam, GLuint fbo, int w, int h);
  render::CameraView ViewOf(Camera& cam, int w, int h) const;
  void BeginCamera(const render::CameraView& view, GLuint fbo);
  void SetCameraUniforms(const render::CameraView& view);
  void DrawOccluders(const render::CameraView& view);
  void SelectVisible(const render::CameraView& view, bool transparent);
  void DrawOpaque(const render::CameraView& view);
  void DrawTransparent(const render::CameraView& view);
  void DrawSky(const render::CameraView& view);
  void SkyBands(const render::CameraView& view);
  void DrawGlow(const render::CameraView& view);
};

}  // namespace k9
