// The renderer's set-up, the order of a frame's passes (see renderer_impl.h), the bench timing of the passes,
// the interface overlays and the public calls. The passes themselves live in shadow_pass.cpp, world_pass.cpp,
// draw_list.cpp and render_targets.cpp.
#include "platform/render/renderer.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/render/camera.h"
#include "platform/render/renderer_impl.h"
#include "platform/render/shaders.h"
#include "platform/render/ui_draw.h"

namespace k9 {
namespace {

// The renderer created last, not owned. It is set once Init has succeeded and cleared by that
// renderer's destructor.
Renderer* gCurrent = nullptr;

// Reads a CPU clock in milliseconds: 2 s and 500,000,000 ns give 2000 + 500 = 2500.
double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

}  // namespace

namespace render {

// The glFinish lets work issued earlier end before the clocks are read, so that it is not charged
// to the first pass.
void PassTiming::Begin() {
  if (!on) return;
  glFinish();
  start = std::chrono::steady_clock::now();
  cpuStart = CpuMs(CLOCK_THREAD_CPUTIME_ID);
  allCpuStart = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
}

// Charges what happened since the last mark to the pass just finished. Triangles are counted even
// with timing off, as a difference of running totals: 100 at the last mark and 250 now give this
// pass 150. Sums are added to, not set, so a pass may be marked more than once in a frame.
void PassTiming::Mark(RenderStats& stats, RenderStats::Pass finished) {
  stats.passTriangles[finished] += stats.triangles - markedTriangles;
  markedTriangles = stats.triangles;
  if (!on) return;
  // GL only queues commands; without waiting here, their cost would fall into a later pass.
  glFinish();
  const auto now = std::chrono::steady_clock::now();
  const double cpu = CpuMs(CLOCK_THREAD_CPUTIME_ID), all = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
  stats.passMs[finished] += std::chrono::duration<float, std::milli>(now - start).count();
  stats.passCpuMs[finished] += static_cast<float>(cpu - cpuStart);
  // Process time less this thread's time is the work of the other threads: 10 ms in all with 4 ms
  // here leaves 6 ms.
  stats.passOtherCpuMs[finished] += static_cast<float>((all - allCpuStart) - (cpu - cpuStart));
  start = now;
  cpuStart = cpu;
  allCpuStart = all;
}

}  // namespace render

// Needs a current GL context. On failure it may leave some objects made, which Create hands to
// Destroy.
bool Renderer::Impl::Init(std::string* error) {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // glGetString gives null without a current context, so that test comes first and shields the
  // epoxy queries, which need one. Version 30 means 3.0.
  if (!version || epoxy_is_desktop_gl() || epoxy_gl_version() < 30) {
    if (error) *error = std::string("an OpenGL ES 3 context is needed, got ") + (version ? version : "none");
    return false;
  }
  // Destroy returns at once while the generation is 0, so this goes before the first GL object is
  // made.
  gl::BeginGeneration();
  shadow.depthProgram = gl::BuildProgram("depth", shaders::kDepthVertex, shaders::kDepthFragment);
  {
    // GLSL wants the #version line ahead of everything else, so the define is put after it. The
    // two sky programs differ only by that define in the fragment stage.
    const std::string version = "#version 300 es\n", counting = version + "#define COUNT_FRAGMENTS 1\n";
    sky.program =
        gl::BuildProgram("sky", (version + shaders::kSkyVertex).c_str(), (version + shaders::kSkyFragment).c_str());
    sky.countProgram = gl::BuildProgram("sky count", (version + shaders::kSkyVertex).c_str(),
                                        (counting + shaders::kSkyFragment).c_str());
  }
  shadow.copyProgram = gl::BuildProgram("depth copy", shaders::kDepthCopyVertex, shaders::kDepthCopyFragment);
  glow.program = gl::BuildProgram("glow", shaders::kDepthVertex, shaders::kGlowFragment);
  // One plain lit variant, so that a lit program that does not build stops the start; the other plain ones
  // follow the first frame (Renderer::PreparePlainShaders), the rest are built on first use or by a scene's
  // preparation.
  const bool litOk = UseLit(Material{}, render::ShadowLookup::kNone) != nullptr;
  if (!litOk || !shadow.depthProgram || !sky.program || !sky.countProgram || !shadow.copyProgram || !glow.program) {
    if (error) *error = "the renderer's shaders do not build (see the log)";
    return false;
  }
  FindUniforms();
  glGenVertexArrays(1, &draw.emptyVao);
  glGenBuffers(1, &draw.instanceVbo);
  // Must be read before MakeTargets below, which caps the world pass's samples with it.
  glGetIntegerv(GL_MAX_SAMPLES, &present.maxSamples);
  ui.painter = std::make_unique<GlPainter>();
  if (!ui.painter->ok()) {
    if (error) *error = "the interface shaders do not build (see the log)";
    return false;
  }
  draw.items.reserve(4096);
  draw.visible.reserve(4096);
  draw.instances.reserve(4096);
  draw.runs.reserve(1024);
  // Builds for the default quality; Create applies the device's level afterwards, and
  // SetQualityLevel skips a second build when the level is the same.
  MakeTargets();
  gl::Check("renderer set-up", "Renderer::Create");
  return true;
}

// The uniforms of the shadow, sky and glow programs (the lit variants find theirs when built).
void Renderer::Impl::FindUniforms() {
  shadow.depthViewProj = glGetUniformLocation(shadow.depthProgram, "uViewProj");
  glow.viewProj = glGetUniformLocation(glow.program, "uViewProj");
  glow.color = glGetUniformLocation(glow.program, "uColor");
  // glUniform1i writes to the program in use, so this one is bound first. The value stays with the
  // program and is set just once.
  gl::UseProgram(shadow.copyProgram);
  glUniform1i(glGetUniformLocation(shadow.copyProgram, "uKept"), 2);
  sky.invViewProj = glGetUniformLocation(sky.program, "uInvViewProj");
  sky.top = glGetUniformLocation(sky.program, "uSkyTop");
  sky.horizon = glGetUniformLocation(sky.program, "uSkyHorizon");
  sky.ground = glGetUniformLocation(sky.program, "uGround");
  sky.sun = glGetUniformLocation(sky.program, "uSunDir");
  sky.sunColor = glGetUniformLocation(sky.program, "uSunColor");
  // The counting sky has the same vertex stage: its one uniform in the same place is not assumed.
  sky.countInvViewProj = glGetUniformLocation(sky.countProgram, "uInvViewProj");
  sky.bands = glGetUniformLocation(sky.program, "uBands");
  sky.countBands = glGetUniformLocation(sky.countProgram, "uBands");
}

// After a failed Init this runs twice, once from Create and once from the destructor. GL ignores
// the name 0 in its delete calls, so programs that did not build need no test. The context must
// still be current.
void Renderer::Impl::Destroy() {
  if (gl::Generation() == 0) return;
  FreeTargets();
  ui.painter.reset();
  for (render::LitProgram& v : lit.variants) {
    if (v.program) glDeleteProgram(v.program);
    v = render::LitProgram{};
  }
  glDeleteProgram(shadow.depthProgram);
  glDeleteProgram(sky.program);
  glDeleteProgram(sky.countProgram);
  glDeleteProgram(shadow.copyProgram);
  glDeleteProgram(glow.program);
  glDeleteVertexArrays(1, &draw.emptyVao);
  glDeleteBuffers(1, &draw.instanceVbo);
  gl::EndGeneration();
}

// Draws one whole frame. The order matters: Gather collects the scene before the cameras draw, the
// world must be in the frame before the interface goes over it, and ShowFrame copies the finished
// result.
void Renderer::Impl::Frame() {
  stats = {};
  gl::Counters() = {};
  opaque.occluded.clear();
  // Goes back to zero together with the stats, or the first mark would subtract last frame's
  // total.
  timing.markedTriangles = 0;
  timing.Begin();
  // Counted frames are read back: they stay offscreen, and the interface is left out of them.
  const bool counting = shading == Renderer::Shading::kCountFragments;
  // With direct off, ShowFrame copies from the offscreen frame and sets haveFrame, without which
  // ShadedFragmentsPerPixel returns 0.
  present.direct = present.drawToWindow && !counting;
  Gather();
  WarmNewMaterials();
  RenderCameras();
  PresentWorld();
  PassMark(RenderStats::kPresent);
  if (!counting) DrawInterface();
  PassMark(RenderStats::kInterface);
  ShowFrame();
  PassMark(RenderStats::kPresent);
  const gl::FrameCounters& c = gl::Counters();
  stats.programBinds = c.programBinds;
  stats.textureUploads = c.textureUploads;
  // Interface pixels per window pixel: 460,800 in a 1280x720 window give 0.5.
  stats.interfaceCoverage = static_cast<float>(c.interfacePixels / (static_cast<double>(width) * height));
  stats.drewToWindow = present.direct;
}

// The screen cameras in ascending depth, then the cameras into textures (the minimap), which the interface shows
// after; with no screen camera the world pass is cleared to the horizon's colour. A picture that may wait is
// left as it was on a frame whose screen cameras redrew a kept shadow map: the two landing on one frame made
// the longest frames of a chase.
void Renderer::Impl::RenderCameras() {
  cameras.assign(Camera::All().begin(), Camera::All().end());
  // Returning tb puts the camera without a texture first. Screen cameras must go first because
  // whether they redrew the kept shadows decides if a picture waits. Cameras of equal depth have
  // no fixed order, as std::sort is not stable.
  std::sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
    bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
    if (ta != tb) return tb;
    return a->depth < b->depth;
  });
  const render::PresentPass& p = present;
  const GLuint worldTarget = p.worldSeparate ? p.worldFbo : FrameTarget();
  bool clearedScreen = false;
  keptShadowsDrawn = false;
  for (Camera* cam : cameras) {
    if (cam->targetTexture) {
      // The camera that waited last is drawn on its next turn whatever the shadows do. A single
      // such camera can thus skip frame 1, is drawn on frame 2 and may skip again on frame 3.
      if (cam->pictureMayWait && keptShadowsDrawn && pictureWaited != cam) {
        pictureWaited = cam;
        continue;
      }
      if (pictureWaited == cam) pictureWaited = nullptr;
      RenderCamera(*cam, cam->targetTexture->Framebuffer(), cam->targetTexture->width(), cam->targetTexture->height());
      continue;
    }
    RenderCamera(*cam, worldTarget, p.worldW, p.worldH);
    clearedScreen = true;
  }
  // Without this the target would keep old or undefined contents. It is bound anew because a
  // texture camera may have left its own framebuffer bound.
  if (!clearedScreen) {
    glBindFramebuffer(GL_FRAMEBUFFER, worldTarget);
    glViewport(0, 0, p.worldW, p.worldH);
    glClearColor(env.skyHorizon.r, env.skyHorizon.g, env.skyHorizon.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
}

// ---- Renderer ----

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

// Returns nullptr, with the reason in `error` if given, when Init fails. Sizes below 1 are raised
// to 1, since the targets and the canvas scale divide by or allocate from them.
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
  // Noted before the level is applied, so that the first RenderFrame does not take it for a new
  // change.
  r->impl_->qualityGeneration = Device::qualityGeneration();
  r->SetQualityLevel(Device::qualityLevel());
  if (engine) {
    r->impl_->engine = engine;
    // The hook keeps a bare pointer, which stays good because the Renderer lives on the heap and
    // its destructor removes the hook. The engine must therefore outlive the renderer.
    Renderer* self = r.get();
    r->impl_->hook = engine->AddHook(Stage::Render, [self](float) { self->RenderFrame(); });
  }
  return r;
}

Renderer::~Renderer() {
  // The hook goes first, so that the engine cannot ask for a frame once the GL objects are gone.
  if (impl_->engine && impl_->hook) impl_->engine->RemoveHook(impl_->hook);
  impl_->Destroy();
  // A renderer created later may have taken the place; it is left there.
  if (gCurrent == this) gCurrent = nullptr;
}

Renderer* Renderer::Current() { return gCurrent; }

void Renderer::SetSurfaceSize(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // An unchanged size must not reach MakeTargets, which frees and rebuilds every target and drops
  // the kept frame.
  if (width == impl_->width && height == impl_->height) return;
  impl_->width = width;
  impl_->height = height;
  impl_->canvas = CanvasTransform::ForWindow(width, height);
  impl_->MakeTargets();
}

int Renderer::width() const { return impl_->width; }
int Renderer::height() const { return impl_->height; }
const CanvasTransform& Renderer::canvas() const { return impl_->canvas; }

void Renderer::SetOcclusionCulling(bool on) { impl_->opaque.occlusionCulling = on; }
// The list is emptied at the start of each Frame.
const std::vector<const MeshRenderer*>& Renderer::occludedLastFrame() const { return impl_->opaque.occluded; }

void Renderer::SetQualityLevel(int level) {
  QualitySettings q = QualitySettings::ForLevel(level);
  // Compares the level after clamping, so asking for 7 while at 2 changes nothing. The framebuffer
  // test lets the same level through when no targets exist yet.
  if (q.level == impl_->quality.level && impl_->present.finalFbo) return;
  impl_->quality = q;
  impl_->MakeTargets();
}
int Renderer::qualityLevel() const { return impl_->quality.level; }
// The limit can only lower the level's own scale, as MakeTargets takes the smaller: 0.8 leaves low
// quality at 0.6 but brings high from 1 to 0.8, a 1280-pixel width to 1024, and so also turns off
// its multisampling.
void Renderer::SetWorldScaleLimit(float limit) {
  limit = std::clamp(limit, 0.1f, 1.0f);
  if (limit == impl_->worldScaleLimit) return;
  impl_->worldScaleLimit = limit;
  impl_->MakeTargets();
}
// Goes by the driver's renderer name, so it needs a current context; with no name it answers
// false.
bool Renderer::softwareRasteriser() const {
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!name) return false;
  const std::string r(name);
  return r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos ||
         r.find("SwiftShader") != std::string::npos || r.find("Software") != std::string::npos;
}
const QualitySettings& Renderer::quality() const { return impl_->quality; }
Environment& Renderer::environment() { return impl_->env; }
void Renderer::SetSuspended(bool suspended) { impl_->suspended = suspended; }
bool Renderer::suspended() const { return impl_->suspended; }
const RenderStats& Renderer::stats() const { return impl_->stats; }
int Renderer::programsBuilt() { return gl::Programs().built; }
void Renderer::SetPassTiming(bool on) { impl_->timing.on = on; }
void Renderer::SetShading(Shading shading) { impl_->shading = shading; }
void Renderer::SetDrawToWindow(bool on) { impl_->present.drawToWindow = on; }
void Renderer::SetWarmLowQuality(bool on) { impl_->warmLowLevel = on; }

// The mean of the red bytes over the world pass's pixels: reds of 1 and 3 in two pixels give 2.
// This is a fragment count only if the last frame was drawn with kCountFragments.
double Renderer::ShadedFragmentsPerPixel() {
  const render::PresentPass& p = impl_->present;
  if (!p.haveFrame) return 0;
  // The world pass's own pixels: the counts are exact there (a scaled world pass is counted before scaling).
  const int w = p.worldSeparate ? p.worldW : impl_->width, h = p.worldSeparate ? p.worldH : impl_->height;
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  // glReadPixels cannot read a multisampled framebuffer, so then the resolved frame is read; it
  // has the same size, since only an unscaled world pass is multisampled.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, p.worldSeparate && p.worldSamples == 0 ? p.worldFbo : p.finalFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  double sum = 0;
  for (size_t i = 0; i < px.size(); i += 4) sum += px[i];
  return sum / (static_cast<double>(w) * h);
}

void Renderer::SetFonts(std::filesystem::path regular, std::filesystem::path bold) {
  impl_->ui.painter->SetFonts(std::move(regular), std::move(bold));
}

void Renderer::RenderFrame() {
  // Checked before the suspended test, so a quality change rebuilds the targets even while nothing
  // is drawn.
  if (unsigned g = Device::qualityGeneration(); g != impl_->qualityGeneration) {
    impl_->qualityGeneration = g;
    SetQualityLevel(Device::qualityLevel());
  }
  if (impl_->suspended) return;
  impl_->Frame();
}

int Renderer::AddOverlay(std::function<void(UiPainter&)> draw, int order) {
  using Overlay = render::InterfacePass::Overlay;
  int id = impl_->ui.nextOverlay++;
  auto& list = impl_->ui.overlays;
  // Inserts before the first overlay of higher order, so equal orders keep the order they were
  // added in: a new 5 among 0, 5, 10 lands between 5 and 10. DrawInterface draws in list order, so
  // later ones lie on top.
  auto at = std::find_if(list.begin(), list.end(), [order](const Overlay& o) { return o.order > order; });
  list.insert(at, Overlay{id, order, std::move(draw)});
  return id;
}

// An unknown id removes nothing. DrawInterface walks this same list, so overlays must not be added
// or removed from inside a draw call.
void Renderer::RemoveOverlay(int id) {
  using Overlay = render::InterfacePass::Overlay;
  auto& list = impl_->ui.overlays;
  list.erase(std::remove_if(list.begin(), list.end(), [id](const Overlay& o) { return o.id == id; }), list.end());
}

// Draws at once, outside the frame's order, so it gathers the scene itself and never lets the
// picture wait.
void Renderer::RenderCameraToTexture(Camera& camera) {
  if (!camera.targetTexture) return;
  impl_->Gather();
  impl_->RenderCamera(camera, camera.targetTexture->Framebuffer(), camera.targetTexture->width(),
                      camera.targetTexture->height());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Fits the reference rectangle into the window: the smaller ratio is the scale, size is the whole
// window in canvas units and offset centres the rectangle in pixels. A window twice the reference
// width at its exact height has scale 1, a size of two reference widths, and an x offset of half a
// reference width.
CanvasTransform CanvasTransform::ForWindow(int width, int height) {
  CanvasTransform t;
  const float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
  t.scale = std::min(w / kReferenceWidth, h / kReferenceHeight);
  t.size = Vec2(w, h) / t.scale;
  t.offset = Vec2((w - kReferenceWidth * t.scale) * 0.5f, (h - kReferenceHeight * t.scale) * 0.5f);
  return t;
}

}  // namespace k9
