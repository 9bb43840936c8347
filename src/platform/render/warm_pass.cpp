// Readying the software rasteriser's code for the materials of a scene before they are seen. The rasteriser
// turns each program into machine code anew for every target format and pass state it is first drawn with (the
// blending, the depth test and writes, the textures bound), inside the draw call that first needs it: tens of
// milliseconds in the frame a material first comes into view, or in the frame the automatic quality steps down
// to the low level, whose world is drawn into a target of its own formats, without shadows, and then scaled.
// So each material is drawn once when its mesh renderer first shows up (all of a mission's in its first frame),
// with an instance of no size that reaches no pixel, in each pass's state, into each target a frame of play
// may draw it into.
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer_impl.h"

namespace k9 {

using render::DrawItem;

namespace {

// What the rasteriser's code of a world target depends on: the target's formats and the shadow lookups.
int TargetKind(bool separate, int samples, bool shadows, bool soft) {
  return (separate ? 1 : 0) | (shadows ? 2 : 0) | (soft ? 4 : 0) | (samples << 3);
}

// The low level's world pass: a target apart, not multisampled, no shadows.
const int kLowTarget = TargetKind(true, 0, false, false);

}  // namespace

void Renderer::Impl::WarmNewMaterials() {
  if (shading != Renderer::Shading::kFull) return;  // the bench's other shadings draw with programs of their own
  const int here = TargetKind(present.worldSeparate, present.worldSamples, shadow.size > 0, quality.softShadows);
  const bool low = warmLowLevel && here != kLowTarget;
  std::unordered_set<uint64_t>& seenHere = warm.seen[here];
  std::unordered_set<uint64_t>* seenLow = low ? &warm.seen[kLowTarget] : nullptr;
  render::WarmKinds kinds, lowKinds;
  for (const DrawItem& d : draw.items) {
    const Material& m = *d.material;
    const auto kind = std::make_tuple(static_cast<int>(m.pattern), m.unlit, m.transparent,
                                      static_cast<const void*>(m.texture.get()), d.glow);
    if (seenHere.insert(d.materialKey).second) kinds.emplace(kind, d);
    if (seenLow && seenLow->insert(d.materialKey).second) lowKinds.emplace(kind, d);
  }
  if (kinds.empty() && lowKinds.empty()) return;
  const RenderStats counted = stats;
  MakeShadowTargets();
  const GLuint frame = present.drawToWindow ? 0 : present.finalFbo;
  if (!kinds.empty()) WarmTarget(kinds, present.worldSeparate ? present.worldFbo : frame, shadow.size > 0);
  if (!lowKinds.empty()) {
    // A target of the world pass's formats, of sides that are not powers of two as the world's are not (the
    // rasteriser reads such a texture with other code), scaled into the frame as the world pass is.
    GLuint fbo = 0, color = 0, depth = 0;
    render::MakeFbo(fbo, color, depth, 3, 3, 0, "warming");
    WarmTarget(lowKinds, fbo, false);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame);
    // Into the frame's corner, before this frame draws over every pixel of it.
    glBlitFramebuffer(0, 0, 3, 3, 0, 0, 5, 5, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gl::CheckDraw("glBlitFramebuffer", "warming the world to frame");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    GLuint rbs[] = {color, depth};
    glDeleteRenderbuffers(2, rbs);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // What the draws counted is not this frame's drawing.
  stats = counted;
  gl::Counters() = {};
}

void Renderer::Impl::WarmTarget(const render::WarmKinds& kinds, GLuint fbo, bool shadows) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, 1, 1);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  // The camera's values of no view, and one instance of no size: every vertex lands on one point past the far
  // plane.
  lit.camera = render::CameraUniforms{};
  lit.camera.shadows = shadows;
  ++lit.cameraStamp;
  lit.boundProgram = 0;
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? shadow.tex : 0);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);
  Mat4 nowhere(0.0f);
  nowhere[3] = Vec4(0, 0, 2, 1);
  draw.instances.assign(1, render::Instance{nowhere, Vec4(1)});
  UploadInstances();
  // The opaque pass, then the transparent one (blended, no depth writes), as DrawOpaque and DrawTransparent.
  bool glowing = false;
  for (const bool transparent : {false, true}) {
    if (transparent) {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
    } else {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    }
    for (const auto& [kind, d] : kinds) {
      glowing = glowing || d.glow;
      if (d.material->transparent != transparent) continue;
      // Glass takes no shadow lookup; opaque meshes take it, and go without outside the shadow map.
      DrawBatch(d, false, 0, 1, false);
      if (shadows && !transparent) DrawBatch(d, true, 0, 1, false);
    }
  }
  // The sky in one band of no height, in DrawSky's state.
  glDisable(GL_BLEND);
  gl::UseProgram(sky.program);
  lit.boundProgram = 0;
  const Vec4 noBand(0, 0, 0, 0);
  glUniform4fv(sky.bands, 1, &noBand.x);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(draw.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  // The glow through walls, in DrawGlow's state.
  if (glowing) {
    gl::UseProgram(glow.program);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthFunc(GL_GREATER);
    glEnable(GL_CULL_FACE);
    for (const auto& [kind, d] : kinds)
      if (d.glow) {
        DrawBatch(d, false, 0, 1, true);
        break;
      }
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
  }
  gl::CheckDraw("warming draws", "world pass");
  glDepthMask(GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
  glFrontFace(GL_CCW);
  glBindVertexArray(0);
  draw.unflushedTriangles = 0;
}

}  // namespace k9
