// Renderer: draws the frame into the current GL context (OpenGL ES 3.0): per screen camera the sun's shadow map,
// the sky, opaque meshes (instanced by mesh and material), transparent meshes, fog; then the interface overlays.
// The frame is kept in an offscreen buffer the size of the window, so a screenshot can be taken between frames,
// unless it is drawn straight into the window's buffer (SetDrawToWindow).
// One Renderer is current at a time (Renderer::Current()); the application owns it and must destroy it before
// the GL context. It draws in the engine's Stage::Render hook; game code never calls it directly.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/light.h"
#include "platform/render/quality.h"
#include "platform/render/ui_painter.h"

namespace k9 {

class Engine;
class Camera;
class MeshRenderer;

struct RenderStats {
  int drawCalls = 0;  // instanced calls of the last frame, all passes
  int objects = 0;    // mesh renderers drawn in the main pass
  int culled = 0;     // mesh renderers skipped (outside the view or the draw distance)
  int occluded = 0;   // mesh renderers in view but wholly behind walls in the main pass, not drawn
  int occluders = 0;  // solid boxes drawn into the occlusion buffer
  int triangles = 0;
  int programBinds = 0;         // glUseProgram calls, interface included
  int textureUploads = 0;       // textures given image data (glyph atlases, pictures): a steady frame makes none
  float interfaceCoverage = 0;  // the interface triangles' area over the window's (overlaps counted each time)
  bool drewToWindow = false;    // the frame went straight into the window's buffer (no offscreen copy)
  // Wall milliseconds of each pass of the last frame, filled only while SetPassTiming is on (each pass then
  // ends with glFinish, which slows the frame: for benchmarks, not for play).
  enum Pass { kShadow, kTextures, kOpaque, kSky, kTransparent, kInterface, kPresent, kPassCount };
  float passMs[kPassCount] = {};
  float passCpuMs[kPassCount] = {};       // of those, processor time of the calling thread (setting up the drawing)
  float passOtherCpuMs[kPassCount] = {};  // and of the process's other threads (the software rasteriser's)
  int passTriangles[kPassCount] = {};     // triangles drawn in each pass of the last frame
};

class Scene;

class Renderer {
 public:
  // Makes the renderer on the current GL context and hooks it to `engine`'s Render stage (`engine` may be
  // nullptr: then RenderFrame is called by hand). nullptr and `error` when the context lacks GLES 3.
  static std::unique_ptr<Renderer> Create(Engine* engine, int width, int height, std::string* error);
  static Renderer* Current();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The window's drawable size in pixels; takes effect from the next frame.
  void SetSurfaceSize(int width, int height);
  int width() const;
  int height() const;
  const CanvasTransform& canvas() const;

  // Applies a quality level (0..2, clamped) at once: render targets and the shadow map are remade. The renderer
  // also follows Device::SetQualityLevel (checked at the start of every frame); this call is for tests and tools.
  void SetQualityLevel(int level);
  // Occlusion culling of the main pass (on by default): meshes wholly behind solid boxes are not drawn. Off
  // draws everything the view holds, the same picture more slowly; for tests and comparisons.
  void SetOcclusionCulling(bool on);
  // The mesh renderers the last frame left out as hidden behind walls (for tests and tools).
  const std::vector<const MeshRenderer*>& occludedLastFrame() const;
  int qualityLevel() const;
  // The largest share of the window's size the world is drawn at (1: the quality level's own scale); the level's
  // scale wins where it is smaller. For the automatic quality's last steps. Targets are remade on a change.
  void SetWorldScaleLimit(float limit);
  // The GL draws on the processor (Mesa's llvmpipe or softpipe, or another software rasteriser).
  bool softwareRasteriser() const;
  const QualitySettings& quality() const;

  Environment& environment();
  // While suspended (a minimised window) frames are not drawn.
  void SetSuspended(bool suspended);
  bool suspended() const;

  // Draws one frame into the offscreen buffer and copies it to the default framebuffer (the caller swaps).
  void RenderFrame();
  // Interface drawing after the world, in ascending `order`. Returns an id for RemoveOverlay.
  int AddOverlay(std::function<void(UiPainter&)> draw, int order = 0);
  void RemoveOverlay(int id);

  // Writes the last drawn frame as a PNG; the error text when it cannot (no frame yet, unwritable path).
  std::optional<std::string> WriteScreenshot(const std::filesystem::path& file);
  // The last drawn frame, RGBA8, top row first; false before the first frame.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
  const RenderStats& stats() const;
  // Programs linked so far in this process, by every renderer (from source or from the binary cache).
  static int programsBuilt();
  // How the meshes are shaded, for benchmarks and tools. kFull: as in play. kFlat: the vertex × material colour
  // (patterns and textures kept), the same geometry and shadow pass: what the lighting costs. kCountFragments:
  // every fragment the world shades (the sky's and the glass's too) adds 1 to the red channel of an offscreen
  // frame without the interface; ShadedFragmentsPerPixel reads it back.
  enum class Shading { kFull, kFlat, kCountFragments };
  void SetShading(Shading shading);
  // The mean of the last kCountFragments frame's counts over the world's pixels; 0 before one was drawn.
  double ShadedFragmentsPerPixel();
  // The frame straight into the window's buffer (on by default in a window; see Window): the offscreen copy is
  // kept only where the world is scaled or multisampled, and a screenshot draws the frame once more offscreen.
  // Off: every frame is kept offscreen and copied to the window (headless runs, tests reading pixels back).
  void SetDrawToWindow(bool on);
  // Bench only: times every pass into stats().passMs (a glFinish after each).
  void SetPassTiming(bool on);
  // The interface fonts (TrueType files); default DejaVu Sans and Sans Bold from the system's font folder.
  // A file that cannot be opened logs its path and text falls back to a built-in bitmap font.
  void SetFonts(std::filesystem::path regular, std::filesystem::path bold);
  // Makes, and puts on the GPU, the glyph sheets that every label of `scene` (shown or not yet) draws with at the
  // current window size, so that none is made while the scene plays: a scene's preparation step, in the
  // loading screen. Returns how many sheets it made.
  int PrepareText(const Scene& scene);
  // The glyph sheets made so far (each one a size and weight of the interface font).
  int glyphSheets() const;
  // Builds the lit programs every mesh of `scene` (shown or not yet) draws with at the current quality and
  // shading, with and without its shadow lookup, so that none is compiled in a frame of play, and makes the
  // shadow maps (else made by the first frame that draws shadows): a scene's preparation step, in the loading
  // screen. Returns how many programs it built.
  int PrepareShaders(const Scene& scene);
  // The software rasteriser makes its code for a program anew for each target format and pass state, in the
  // draw that first needs it: each material is drawn once, reaching no pixel, into the world's target in the
  // frame its mesh renderer first shows up, rather than in the frame it first comes into view. While on (the
  // automatic quality may still step down in play), into the low level's world target too (its own formats,
  // no shadows, scaled into the frame), so that the step shows no long frame.
  void SetWarmLowQuality(bool on);
  // Builds the plain lit programs of every pattern, with and without shadows, that any scene's meshes may
  // draw with. The renderer starts with one of them (to know that they build); the game builds the rest once its
  // first frame is on screen, so that the window shows something sooner. Returns how many it built.
  int PreparePlainShaders();

  // Renders the world as seen by `camera` into its target texture now (the minimap calls this in its overlay).
  void RenderCameraToTexture(Camera& camera);

 private:
  Renderer();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace k9
