#include "platform/render/ui_painter_gl.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>

#include "platform/core/paths.h"
#include "platform/log/log.h"
#include "platform/render/gl_internal.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_easy_font.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace k9 {
namespace {

// The interface programs share these bodies; "#version 300 es" and the defines TEXTURED, SHAPE and RADIAL (0/1)
// go in front. Mesa's software rasteriser pays for both sides of a branch on every pixel, so glyphs (a texture
// times a colour), plain rounded shapes and radial fills each get a program with only their own arithmetic.
constexpr const char* kVertex = R"(
layout(location = 0) in vec4 aPosUv;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec4 aFrame;
layout(location = 3) in vec4 aShape;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec2 vHalf;
out vec4 vShape;
void main() {
  vUv = aPosUv.zw;
  vColor = aColor;
  vLocal = aFrame.xy;
  vHalf = aFrame.zw;
  vShape = aShape;
  gl_Position = vec4(aPosUv.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosUv.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec2 vHalf;
in vec4 vShape;
uniform sampler2D uTex;
out vec4 fragColor;
float RoundBox(vec2 p, vec2 b, float r) {
  vec2 q = abs(p) - b + vec2(r);
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
#if TEXTURED
  vec4 c = vColor * texture(uTex, vUv);
#else
  vec4 c = vColor;
#endif
#if SHAPE
  float soft = max(vShape.z, 0.65);
  float d = RoundBox(vLocal, vHalf, vShape.x);
  float a = 1.0 - smoothstep(-soft, soft, d);
  a *= mix(1.0, smoothstep(-soft, soft, d + vShape.y), step(1e-6, vShape.y));
#if RADIAL
  float ang = atan(vLocal.x, -vLocal.y) / 6.2831853;
  ang += 1.0 - step(0.0, ang);
  a *= step(ang, vShape.w);
#endif
  fragColor = vec4(c.rgb, c.a * a);
#else
  fragColor = c;
#endif
}
)";

// The defines of each GlPainter::Kind, in its order.
constexpr const char* kKindDefines[] = {
    "#version 300 es\n#define TEXTURED 1\n#define SHAPE 0\n#define RADIAL 0\n",
    "#version 300 es\n#define TEXTURED 0\n#define SHAPE 1\n#define RADIAL 0\n",
    "#version 300 es\n#define TEXTURED 1\n#define SHAPE 1\n#define RADIAL 0\n",
    "#version 300 es\n#define TEXTURED 1\n#define SHAPE 1\n#define RADIAL 1\n",
};

constexpr int kBuckets[] = {10, 12, 14, 16, 18, 20, 22, 24, 28, 32, 36, 40, 44, 48, 56, 64, 72, 80, 96};
constexpr uint32_t kExtraGlyphs[] = {
    0x2026, 0x2019, 0x2018, 0x201C, 0x201D, 0x2013, 0x2014,
    0x20AC, 0x2022, 0x00D7, 0x25CB, 0x25A1, 0x25B3};  // and the pad prompts' circle, square, triangle

// Decodes one UTF-8 sequence at `i`, advancing it; U+FFFD for a broken sequence.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
  auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size()) return 0xFFFD;
    auto n = static_cast<unsigned char>(s[i]);
    if ((n & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (n & 0x3F);
    ++i;
  }
  return cp;
}

// The triangles of an n-sided band round the origin between the polygons of radius `inner` and `outer` (a fan
// when inner is 0), each corner made by `vertex` from its offset.
template <typename Vertex, typename MakeVertex>
void PolygonBand(std::vector<Vertex>& out, int n, float outer, float inner, MakeVertex vertex) {
  const float step = 6.2831853f / static_cast<float>(n);
  for (int i = 0; i < n; ++i) {
    const float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
    const Vec2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
    const Vertex o0 = vertex(d0 * outer), o1 = vertex(d1 * outer);
    if (inner <= 0) {
      out.insert(out.end(), {vertex({0, 0}), o0, o1});
      continue;
    }
    const Vertex i0 = vertex(d0 * inner), i1 = vertex(d1 * inner);
    out.insert(out.end(), {i0, o0, o1, i0, o1, i1});
  }
}
}  // namespace

const GlPainter::Glyph* GlPainter::Atlas::Find(uint32_t cp) const {
  if (cp < 256) return latin[cp].present ? &latin[cp] : nullptr;
  for (auto& [code, g] : extra)
    if (code == cp) return &g;
  return nullptr;
}

GlPainter::GlPainter() {
  generation_ = gl::Generation();
  for (int k = 0; k < kKinds; ++k) {
    const std::string vs = std::string(kKindDefines[k]) + kVertex, fs = std::string(kKindDefines[k]) + kFragment;
    programs_[k] = gl::BuildProgram("interface", vs.c_str(), fs.c_str());
    if (!programs_[k]) return;
    uScreen_[k] = glGetUniformLocation(programs_[k], "uScreen");
    uTex_[k] = glGetUniformLocation(programs_[k], "uTex");
  }
  program_ = programs_[0];
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const auto stride = static_cast<GLsizei>(sizeof(Vtx));
  for (int i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(static_cast<GLuint>(i));
    glVertexAttribPointer(static_cast<GLuint>(i), 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(static_cast<uintptr_t>(i * 16)));
  }
  glBindVertexArray(0);
  vertices_.reserve(16384);
  clips_.reserve(16);
  ttfReady_ = TTF_WasInit() || TTF_Init() == 0;
  if (!ttfReady_)
    LogWarning(std::string("render: SDL2_ttf does not start (") + TTF_GetError() + "); using the built-in font");
  SetFonts("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
}

GlPainter::~GlPainter() {
  if (generation_ == gl::Generation()) {
    for (unsigned p : programs_)
      if (p) glDeleteProgram(p);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
  }
}

void GlPainter::SetFonts(std::filesystem::path regular, std::filesystem::path bold) {
  fontFiles_[0] = std::move(regular);
  fontFiles_[1] = std::move(bold);
  fontMissing_[0] = fontMissing_[1] = false;
  atlases_.clear();
}

void GlPainter::Begin(int width, int height, const CanvasTransform& canvas) {
  width_ = width;
  height_ = height;
  canvas_ = canvas;
  vertices_.clear();
  clips_.clear();
  texture_ = 0;
  kind_ = Kind::Plain;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Uniforms stay with their program: sent again only when the size changes.
  if (width != sentWidth_ || height != sentHeight_) {
    for (int k = 0; k < kKinds; ++k) {
      gl::UseProgram(programs_[k]);
      glUniform2f(uScreen_[k], static_cast<float>(width), static_cast<float>(height));
      glUniform1i(uTex_[k], 0);
    }
    sentWidth_ = width;
    sentHeight_ = height;
  }
  bound_ = 0;
  glActiveTexture(GL_TEXTURE0);
}

void GlPainter::End() {
  Flush();
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

void GlPainter::SetBatch(unsigned texture, Kind kind) {
  if (texture == texture_ && kind == kind_) return;
  Flush();
  texture_ = texture;
  kind_ = kind;
}

void GlPainter::Flush() {
  if (vertices_.empty()) return;
  const unsigned program = programs_[static_cast<int>(kind_)];
  if (program != bound_) {
    gl::UseProgram(program);
    bound_ = program;
  }
  // The screen the interface covers, for the frame's stats: each triangle's area times the share of its bounding
  // box on screen (exact for the quads of panels and glyphs half off the edge; scissor clips are not counted).
  double area = 0;
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  for (size_t i = 0; i + 2 < vertices_.size(); i += 3) {
    const Vtx &a = vertices_[i], &b = vertices_[i + 1], &c = vertices_[i + 2];
    const float x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
    const float y0 = std::min({a.y, b.y, c.y}), y1 = std::max({a.y, b.y, c.y});
    const float box = (x1 - x0) * (y1 - y0);
    if (box <= 0) continue;
    const float shown =
        std::max(0.0f, std::min(x1, w) - std::max(x0, 0.0f)) * std::max(0.0f, std::min(y1, h) - std::max(y0, 0.0f));
    area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5 * (shown / box);
  }
  gl::Counters().interfacePixels += area;
  glBindTexture(GL_TEXTURE_2D, texture_ ? texture_ : Texture::White()->Id());
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vtx)), vertices_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  gl::CheckDraw("glDrawArrays", "interface");
  glBindVertexArray(0);
  vertices_.clear();
}

// A quad as two triangles, left out when it lies wholly off the screen (a panel slid out of view, its text).
void GlPainter::PushQuad(const Vtx& a, const Vtx& b, const Vtx& d, const Vtx& f) {
  const float x0 = std::min({a.x, b.x, d.x, f.x}), x1 = std::max({a.x, b.x, d.x, f.x});
  const float y0 = std::min({a.y, b.y, d.y, f.y}), y1 = std::max({a.y, b.y, d.y, f.y});
  if (x1 <= 0 || y1 <= 0 || x0 >= static_cast<float>(width_) || y0 >= static_cast<float>(height_)) return;
  vertices_.push_back(a);
  vertices_.push_back(b);
  vertices_.push_back(d);
  vertices_.push_back(a);
  vertices_.push_back(d);
  vertices_.push_back(f);
}

void GlPainter::Shape(Vec2 c, Vec2 half, Vec2 ax, Vec2 ay, Vec4 top, Vec4 bottom, float radius, float ring, float soft,
                      float fill, unsigned texture, Vec4 uv, Vec4 hole) {
  SetBatch(texture, fill < 1.0f ? Kind::Radial : (texture ? Kind::ShapeTextured : Kind::Shape));
  // The quad reaches one pixel (or the softness) past the shape so that the antialiased edge is not cut.
  float pad = std::max(1.5f, soft * 1.5f);
  Vec2 e(half.x + pad, half.y + pad);
  Vec2 du = Vec2(uv.z - uv.x, uv.w - uv.y) / (2.0f * glm::max(half, Vec2(1e-4f)));
  Vec2 uvc((uv.x + uv.z) * 0.5f, (uv.y + uv.w) * 0.5f);
  const float v0radius = std::min(radius, std::min(half.x, half.y));
  auto L = [&](Vec2 local) {
    Vtx v;
    Vec2 p = c + ax * local.x + ay * local.y;
    Vec4 col = glm::mix(top, bottom, std::clamp(local.y / e.y * 0.5f + 0.5f, 0.0f, 1.0f));
    v.x = p.x;
    v.y = p.y;
    v.u = uvc.x + local.x * du.x;
    v.v = uvc.y + local.y * du.y;
    v.r = col.r;
    v.g = col.g;
    v.b = col.b;
    v.a = col.a;
    v.lx = local.x;
    v.ly = local.y;
    v.hx = half.x;
    v.hy = half.y;
    v.radius = std::min(radius, std::min(half.x, half.y));
    v.ring = ring;
    v.soft = soft;
    v.fill = fill;
    return v;
  };
  auto Q = [&](float x0, float y0, float x1, float y1) {
    if (x1 > x0 && y1 > y0) PushQuad(L({x0, y0}), L({x1, y0}), L({x1, y1}), L({x0, y1}));
  };
  // A hole (centre, half size in the shape's frame) that something opaque drawn over it hides: the frame round
  // it as four strips, so that its pixels are not filled twice.
  const float hx0 = std::max(hole.x - hole.z, -e.x), hx1 = std::min(hole.x + hole.z, e.x);
  const float hy0 = std::max(hole.y - hole.w, -e.y), hy1 = std::min(hole.y + hole.w, e.y);
  if (hole.z <= 0 || hole.w <= 0 || hx1 <= hx0 || hy1 <= hy0) {
    // Round corners (and discs) cut off at 45 degrees, tangent to the rounded outline grown by the pad: an
    // octagon whose corners the shape leaves empty anyway are not filled (a sixth of a disc's square).
    const float cut = std::min((v0radius + pad) * (2.0f - std::sqrt(2.0f)), std::min(e.x, e.y));
    if (cut < 4.0f) {
      Q(-e.x, -e.y, e.x, e.y);
      return;
    }
    const Vtx o[8] = {L({-e.x + cut, -e.y}), L({e.x - cut, -e.y}), L({e.x, -e.y + cut}), L({e.x, e.y - cut}),
                      L({e.x - cut, e.y}),   L({-e.x + cut, e.y}), L({-e.x, e.y - cut}), L({-e.x, -e.y + cut})};
    PushQuad(o[0], o[1], o[2], o[3]);
    PushQuad(o[0], o[3], o[4], o[5]);
    PushQuad(o[0], o[5], o[6], o[7]);
    return;
  }
  Q(-e.x, -e.y, e.x, hy0);
  Q(-e.x, hy1, e.x, e.y);
  Q(-e.x, hy0, hx0, hy1);
  Q(hx1, hy0, e.x, hy1);
}

void GlPainter::Rect(UiRect r, Vec4 color, float radius) {
  if (r.w <= 0 || r.h <= 0 || color.a <= 0) return;
  Vec2 c = P(r.center());
  Shape(c, Vec2(S(r.w), S(r.h)) * 0.5f, {1, 0}, {0, 1}, color, color, S(radius), 0, 0, 1, 0, {0, 0, 1, 1});
}

void GlPainter::Panel(UiRect r, Vec4 top, Vec4 bottom, float radius, Vec4 border, float bw, float shadow) {
  if (r.w <= 0 || r.h <= 0) return;
  Vec2 c = P(r.center());
  Vec2 half = Vec2(S(r.w), S(r.h)) * 0.5f;
  // What the body hides of the layers under it: the largest rectangle inside its rounded outline, less a pixel.
  // A body of 90 % alpha or more counts: the little of a shadow that shows through it is not missed.
  const bool opaque = top.a >= 0.9f && bottom.a >= 0.9f;
  const float ib = bw > 0 && border.a > 0 ? S(bw) : 0;
  const float bodyRadius = std::min(std::max(S(radius) - ib, 0.0f), std::min(half.x, half.y) - ib);
  const Vec2 hidden = glm::max(half - Vec2(ib + bodyRadius * (1.0f - std::sqrt(0.5f)) + 1.0f), Vec2(0));
  if (shadow > 0) {
    float s = S(shadow);
    Vec4 sc(0.05f, 0.08f, 0.15f, 0.28f * std::min(top.a, 1.0f));
    const Vec4 hole = opaque ? Vec4(0, -s * 0.45f, hidden.x, hidden.y) : Vec4(0);
    Shape(c + Vec2(0, s * 0.45f), half, {1, 0}, {0, 1}, sc, sc, S(radius) + s * 0.3f, 0, s, 1, 0, {0, 0, 1, 1}, hole);
  }
  if (ib > 0) {
    const Vec4 hole = opaque ? Vec4(0, 0, hidden.x, hidden.y) : Vec4(0);
    Shape(c, half, {1, 0}, {0, 1}, border, border, S(radius), 0, 0, 1, 0, {0, 0, 1, 1}, hole);
  }
  Shape(c, half - Vec2(ib), {1, 0}, {0, 1}, top, bottom, std::max(S(radius) - ib, 0.0f), 0, 0, 1, 0, {0, 0, 1, 1});
}

void GlPainter::PanelAround(UiRect r, Vec4 top, Vec4 bottom, float radius, float shadow, UiRect covered) {
  if (r.w <= 0 || r.h <= 0) return;
  const Vec2 c = P(r.center()), half = Vec2(S(r.w), S(r.h)) * 0.5f;
  // The covered rectangle in the panel's frame, a pixel in from each side.
  const Vec2 hc = P(covered.center()) - c, hh = glm::max(Vec2(S(covered.w), S(covered.h)) * 0.5f - Vec2(1), Vec2(0));
  if (shadow > 0) {
    const float s = S(shadow);
    const Vec4 sc(0.05f, 0.08f, 0.15f, 0.28f * std::min(top.a, 1.0f));
    Shape(c + Vec2(0, s * 0.45f), half, {1, 0}, {0, 1}, sc, sc, S(radius) + s * 0.3f, 0, s, 1, 0, {0, 0, 1, 1},
          Vec4(hc.x, hc.y - s * 0.45f, hh.x, hh.y));
  }
  Shape(c, half, {1, 0}, {0, 1}, top, bottom, std::min(S(radius), std::min(half.x, half.y)), 0, 0, 1, 0, {0, 0, 1, 1},
        Vec4(hc.x, hc.y, hh.x, hh.y));
}

void GlPainter::DiscAround(Vec2 center, float radius, Vec4 top, Vec4 bottom, float shadow, float coveredRadius) {
  if (radius <= 0) return;
  const Vec2 c = P(center);
  const float r = S(radius), covered = S(coveredRadius);
  if (shadow > 0) {
    // As PanelAround's shadow; what the disc's body hides of it (within a pixel and a half of its rim) is left.
    const float s = S(shadow);
    const Vec4 sc(0.05f, 0.08f, 0.15f, 0.28f * std::min(top.a, 1.0f));
    DiscBand(c + Vec2(0, s * 0.45f), r, s, sc, sc, r - 1.5f - s * 0.45f);
  }
  DiscBand(c, r, 0, top, bottom, covered - 1.5f);
}

void GlPainter::DiscBand(Vec2 c, float r, float soft, Vec4 top, Vec4 bottom, float inner) {
  SetBatch(0, Kind::Shape);
  const float pad = std::max(1.5f, soft * 1.5f);  // as Shape: the soft edge reaches past the disc
  const int n = r >= 64.0f ? 32 : 20;
  const float step = 6.2831853f / static_cast<float>(n);
  const float outer = (r + pad) / std::cos(step * 0.5f);
  inner = std::clamp(inner, 0.0f, r);
  // The gradient as Shape spreads it, over the padded height; linear in y, so the vertices carry it exactly.
  auto V = [&](Vec2 local) {
    const Vec4 col = glm::mix(top, bottom, std::clamp(local.y / (r + pad) * 0.5f + 0.5f, 0.0f, 1.0f));
    return Vtx{c.x + local.x, c.y + local.y, 0.5f, 0.5f, col.r, col.g, col.b, col.a,
               local.x,       local.y,       r,    r,    r,     0,     soft,  1};
  };
  PolygonBand(vertices_, n, outer, inner, V);
}

void GlPainter::Circle(Vec2 center, float radius, Vec4 color, float ring) {
  float r = S(radius), w = S(ring);
  // Large discs and rings are drawn as a polygon round the circle (a ring as a band) rather than a square, so
  // that the pixels the shape leaves empty (a fifth of a disc's square, nearly all of a ring's) are not shaded
  // and blended. Small ones stay a square: fewer triangles to set up.
  if (r >= 32.0f || (w > 0 && r >= 16.0f)) {
    CircleBand(P(center), r, w, color);
    return;
  }
  Shape(P(center), {r, r}, {1, 0}, {0, 1}, color, color, r, w, 0, 1, 0, {0, 0, 1, 1});
}

void GlPainter::CircleBand(Vec2 c, float r, float ring, Vec4 color) {
  SetBatch(0, Kind::Shape);
  const float pad = 1.5f;  // as Shape: the antialiased edge reaches past the circle
  const int n = r >= 64.0f ? 32 : 20;
  const float step = 6.2831853f / static_cast<float>(n);
  // The outer polygon holds the padded circle; the inner one lies inside the ring's padded inner edge.
  const float outer = (r + pad) / std::cos(step * 0.5f);
  const float inner = ring > 0 ? std::max(r - ring - pad, 0.0f) : 0.0f;
  auto V = [&](Vec2 local) {
    return Vtx{c.x + local.x, c.y + local.y, 0.5f, 0.5f, color.r, color.g, color.b, color.a,
               local.x,       local.y,       r,    r,    r,       ring,    0,       1};
  };
  PolygonBand(vertices_, n, outer, inner, V);
}

void GlPainter::Line(Vec2 a, Vec2 b, float width, Vec4 color) {
  Vec2 pa = P(a), pb = P(b);
  Vec2 d = pb - pa;
  float len = glm::length(d);
  Vec2 ax = len > 1e-4f ? d / len : Vec2(1, 0);
  Vec2 ay(-ax.y, ax.x);
  float w = std::max(S(width), 1.0f) * 0.5f;
  Shape((pa + pb) * 0.5f, {len * 0.5f + w, w}, ax, ay, color, color, w, 0, 0, 1, 0, {0, 0, 1, 1});
}

void GlPainter::Triangle(Vec2 a, Vec2 b, Vec2 c, Vec4 color) {
  SetBatch(0, Kind::Plain);
  // Solid triangles: the frame is far larger than the shape so the distance test keeps every pixel.
  auto V = [&](Vec2 p) {
    Vec2 q = P(p);
    Vtx v{q.x, q.y, 0.5f, 0.5f, color.r, color.g, color.b, color.a, 0, 0, 1e5f, 1e5f, 0, 0, 0, 1};
    return v;
  };
  vertices_.push_back(V(a));
  vertices_.push_back(V(b));
  vertices_.push_back(V(c));
}

void GlPainter::Image(const Texture& texture, UiRect r, Vec4 tint, Vec4 uv, float radius) {
  if (r.w <= 0 || r.h <= 0) return;
  Shape(P(r.center()), Vec2(S(r.w), S(r.h)) * 0.5f, {1, 0}, {0, 1}, tint, tint, S(radius), 0, 0, 1, texture.Id(), uv);
}

void GlPainter::FilledImage(const Texture* texture, UiRect r, Vec4 tint, float amount, FillShape method, float radius) {
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (amount <= 0 || r.w <= 0 || r.h <= 0) return;
  unsigned id = texture ? texture->Id() : 0;
  if (method == FillShape::Radial) {
    Shape(P(r.center()), Vec2(S(r.w), S(r.h)) * 0.5f, {1, 0}, {0, 1}, tint, tint, S(radius), 0, 0, amount, id,
          {0, 0, 1, 1});
    return;
  }
  // Horizontal fills grow from the left, vertical ones from the bottom; the texture is cut, not squeezed.
  UiRect f = r;
  Vec4 uv{0, 0, 1, 1};
  if (method == FillShape::Horizontal) {
    f.w = r.w * amount;
    uv.z = amount;
  } else {
    f.h = r.h * amount;
    f.y = r.y + r.h - f.h;
    uv.y = 1 - amount;
  }
  float rad = std::min(radius, std::min(f.w, f.h) * 0.5f);
  Shape(P(f.center()), Vec2(S(f.w), S(f.h)) * 0.5f, {1, 0}, {0, 1}, tint, tint, S(rad), 0, 0, 1, id, uv);
}

void GlPainter::PushClip(UiRect r) {
  Flush();
  Vec2 a = P({r.x, r.y}), b = P({r.x + r.w, r.y + r.h});
  Vec4 px(a.x, a.y, b.x - a.x, b.y - a.y);
  if (!clips_.empty()) {
    Vec4 o = clips_.back();
    float x0 = std::max(px.x, o.x), y0 = std::max(px.y, o.y);
    float x1 = std::min(px.x + px.z, o.x + o.z), y1 = std::min(px.y + px.w, o.y + o.w);
    px = {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
  }
  clips_.push_back(px);
  glEnable(GL_SCISSOR_TEST);
  glScissor(static_cast<GLint>(px.x), static_cast<GLint>(static_cast<float>(height_) - px.y - px.w),
            static_cast<GLsizei>(px.z), static_cast<GLsizei>(px.w));
}

void GlPainter::PopClip() {
  Flush();
  if (!clips_.empty()) clips_.pop_back();
  if (clips_.empty()) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  Vec4 px = clips_.back();
  glScissor(static_cast<GLint>(px.x), static_cast<GLint>(static_cast<float>(height_) - px.y - px.w),
            static_cast<GLsizei>(px.z), static_cast<GLsizei>(px.w));
}

// ---- Text ----

namespace {

// A glyph sheet as baked from the font: its coverage and where each glyph lies in it. Baking renders a few
// hundred glyphs through FreeType, tens of milliseconds for the sizes a screen uses; the sheets are kept in the
// cache folder (glyphs/<key>.k9glyphs), keyed by the font file, the size, the glyphs asked for and the font
// libraries, and read back byte for byte at the next start.
struct GlyphRecord {
  uint32_t code = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0, w = 0, h = 0, advance = 0;
};
struct BakedSheet {
  float lineHeight = 0, ascent = 0;
  int width = 0, height = 0;
  std::vector<GlyphRecord> glyphs;
  std::vector<uint8_t> coverage;
};

constexpr uint32_t kSheetFormat = 1;  // raised when the file layout or the baking changes
constexpr char kSheetMagic[8] = {'K', '9', 'G', 'L', 'Y', 'P', 'H', 'S'};
struct SheetHeader {
  char magic[8];
  uint32_t format;
  uint32_t glyphCount;
  uint64_t key;
  float lineHeight, ascent;
  int32_t width, height;
  uint64_t checksum;  // of the glyph records and the coverage
};
static_assert(sizeof(SheetHeader) == 48);

uint64_t Fnv64(const void* bytes, size_t n, uint64_t h = 0xcbf29ce484222325ull) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

// The code points a sheet holds (those the font provides of them).
std::vector<uint32_t> SheetCodes() {
  std::vector<uint32_t> codes;
  for (uint32_t c = 32; c < 127; ++c) codes.push_back(c);
  for (uint32_t c = 160; c < 256; ++c) codes.push_back(c);
  for (uint32_t c : kExtraGlyphs) codes.push_back(c);
  return codes;
}

// The cache file of a sheet; empty when there is no cache folder or the font file cannot be read.
std::filesystem::path SheetFile(const std::filesystem::path& font, int pixelSize, int style, uint64_t* key) {
  const std::filesystem::path& dir = Paths::CacheDir();
  if (dir.empty()) return {};
  std::error_code ec;
  const auto size = std::filesystem::file_size(font, ec);
  if (ec) return {};
  const auto written = std::filesystem::last_write_time(font, ec);
  if (ec) return {};
  const std::string path = std::filesystem::absolute(font, ec).string();
  uint64_t h = Fnv64(&kSheetFormat, sizeof kSheetFormat);
  h = Fnv64(path.data(), path.size(), h);
  const uint64_t fileSize = size;
  const int64_t stamp = written.time_since_epoch().count();
  h = Fnv64(&fileSize, sizeof fileSize, h);
  h = Fnv64(&stamp, sizeof stamp, h);
  h = Fnv64(&pixelSize, sizeof pixelSize, h);
  h = Fnv64(&style, sizeof style, h);
  const std::vector<uint32_t> codes = SheetCodes();
  h = Fnv64(codes.data(), codes.size() * sizeof(uint32_t), h);
  const SDL_version* ttf = TTF_Linked_Version();
  h = Fnv64(ttf, sizeof *ttf, h);
  int ft[3] = {0, 0, 0};
  TTF_GetFreeTypeVersion(&ft[0], &ft[1], &ft[2]);
  h = Fnv64(ft, sizeof ft, h);
  *key = h;
  char name[40];
  std::snprintf(name, sizeof name, "%016llx.k9glyphs", static_cast<unsigned long long>(h));
  return dir / "glyphs" / name;
}

uint64_t SheetChecksum(const BakedSheet& b) {
  uint64_t h = Fnv64(b.glyphs.data(), b.glyphs.size() * sizeof(GlyphRecord));
  return Fnv64(b.coverage.data(), b.coverage.size(), h);
}

std::optional<BakedSheet> ReadSheet(const std::filesystem::path& file, uint64_t key) {
  std::ifstream in(file, std::ios::binary);
  SheetHeader h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return std::nullopt;
  if (std::memcmp(h.magic, kSheetMagic, sizeof kSheetMagic) != 0 || h.format != kSheetFormat || h.key != key ||
      h.width <= 0 || h.width > 4096 || h.height <= 0 || h.height > 4096 || h.glyphCount > 4096)
    return std::nullopt;
  BakedSheet b;
  b.lineHeight = h.lineHeight;
  b.ascent = h.ascent;
  b.width = h.width;
  b.height = h.height;
  b.glyphs.resize(h.glyphCount);
  b.coverage.resize(static_cast<size_t>(h.width) * static_cast<size_t>(h.height));
  if (!in.read(reinterpret_cast<char*>(b.glyphs.data()),
               static_cast<std::streamsize>(b.glyphs.size() * sizeof(GlyphRecord))) ||
      !in.read(reinterpret_cast<char*>(b.coverage.data()), static_cast<std::streamsize>(b.coverage.size())))
    return std::nullopt;
  if (SheetChecksum(b) != h.checksum) return std::nullopt;
  return b;
}

// Written through a temporary file, so that a reader never sees half of one.
void WriteSheet(const std::filesystem::path& file, uint64_t key, const BakedSheet& b) {
  SheetHeader h{};
  std::memcpy(h.magic, kSheetMagic, sizeof kSheetMagic);
  h.format = kSheetFormat;
  h.glyphCount = static_cast<uint32_t>(b.glyphs.size());
  h.key = key;
  h.lineHeight = b.lineHeight;
  h.ascent = b.ascent;
  h.width = b.width;
  h.height = b.height;
  h.checksum = SheetChecksum(b);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%ld.tmp", static_cast<long>(getpid()));
  std::filesystem::path tmp = file;
  tmp += suffix;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(b.glyphs.data()),
              static_cast<std::streamsize>(b.glyphs.size() * sizeof(GlyphRecord)));
    out.write(reinterpret_cast<const char*>(b.coverage.data()), static_cast<std::streamsize>(b.coverage.size()));
    if (!out) {
      out.close();
      std::filesystem::remove(tmp, ec);
      return;
    }
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) std::filesystem::remove(tmp, ec);
}

// Renders every glyph of the font at `pixelSize`, then packs them in rows of a 1024-wide sheet.
BakedSheet BakeSheet(TTF_Font* font) {
  BakedSheet sheet;
  sheet.lineHeight = static_cast<float>(TTF_FontHeight(font));
  sheet.ascent = static_cast<float>(TTF_FontAscent(font));
  struct Baked {
    uint32_t code;
    SDL_Surface* surface;
    int advance;
  };
  std::vector<Baked> baked;
  const SDL_Color white{255, 255, 255, 255};
  for (uint32_t c : SheetCodes()) {
    if (!TTF_GlyphIsProvided32(font, c)) continue;
    int minx, maxx, miny, maxy, adv;
    if (TTF_GlyphMetrics32(font, c, &minx, &maxx, &miny, &maxy, &adv) != 0) continue;
    SDL_Surface* s = c == 32 || c == 160 ? nullptr : TTF_RenderGlyph32_Blended(font, c, white);
    if (s && (s->format->BytesPerPixel != 4 || s->format->Amask == 0)) {  // only its coverage is read
      SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
      SDL_FreeSurface(s);
      s = conv;
    }
    baked.push_back({c, s, adv});
  }
  const int sheetW = 1024, pad = 2;
  int x = pad, y = pad, rowH = 0;
  std::vector<Vec4> places(baked.size());
  for (size_t i = 0; i < baked.size(); ++i) {
    int w = baked[i].surface ? baked[i].surface->w : 0, h = baked[i].surface ? baked[i].surface->h : 0;
    if (x + w + pad > sheetW) {
      x = pad;
      y += rowH + pad;
      rowH = 0;
    }
    places[i] = Vec4(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
    x += w + pad;
    rowH = std::max(rowH, h);
  }
  int sheetH = 1;
  while (sheetH < y + rowH + pad) sheetH *= 2;
  sheet.width = sheetW;
  sheet.height = sheetH;
  // The glyph coverage alone: the texture reads it as white with that alpha, so that the tint colours it.
  sheet.coverage.assign(static_cast<size_t>(sheetW * sheetH), 0);
  for (size_t i = 0; i < baked.size(); ++i) {
    GlyphRecord g;
    g.code = baked[i].code;
    g.advance = static_cast<float>(baked[i].advance);
    if (SDL_Surface* s = baked[i].surface) {
      SDL_LockSurface(s);
      const int gx = static_cast<int>(places[i].x), gy = static_cast<int>(places[i].y);
      const Uint32 ashift = s->format->Ashift;  // the alpha's place in a 32-bit pixel, whatever the layout
      for (int row = 0; row < s->h; ++row) {
        const auto* src = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) + row * s->pitch);
        uint8_t* dst = &sheet.coverage[static_cast<size_t>((gy + row) * sheetW + gx)];
        for (int col = 0; col < s->w; ++col) dst[col] = static_cast<uint8_t>(src[col] >> ashift);
      }
      SDL_UnlockSurface(s);
      g.w = static_cast<float>(s->w);
      g.h = static_cast<float>(s->h);
      g.u0 = places[i].x / sheetW;
      g.v0 = places[i].y / static_cast<float>(sheetH);
      g.u1 = (places[i].x + g.w) / sheetW;
      g.v1 = (places[i].y + g.h) / static_cast<float>(sheetH);
      SDL_FreeSurface(s);
    }
    sheet.glyphs.push_back(g);
  }
  return sheet;
}

}  // namespace

GlPainter::Atlas* GlPainter::MakeAtlas(int pixelSize, FontStyle style) {
  const int si = style == FontStyle::Bold ? 1 : 0;
  if (!ttfReady_ || fontMissing_[si]) return nullptr;
  uint64_t key = 0;
  const std::filesystem::path file = SheetFile(fontFiles_[si], pixelSize, si, &key);
  std::optional<BakedSheet> sheet = file.empty() ? std::nullopt : ReadSheet(file, key);
  if (!sheet) {
    TTF_Font* font = TTF_OpenFont(fontFiles_[si].string().c_str(), pixelSize);
    if (!font) {
      fontMissing_[si] = true;
      LogWarning("render: the font " + fontFiles_[si].string() + " cannot be opened (" + TTF_GetError() +
                 "); using the built-in font");
      return nullptr;
    }
    sheet = BakeSheet(font);
    TTF_CloseFont(font);
    if (!file.empty()) WriteSheet(file, key, *sheet);
  }
  auto atlas = std::make_unique<Atlas>();
  atlas->pixelSize = pixelSize;
  atlas->style = style;
  atlas->lineHeight = sheet->lineHeight;
  atlas->ascent = sheet->ascent;
  for (const GlyphRecord& r : sheet->glyphs) {
    Glyph g;
    g.present = true;
    g.advance = r.advance;
    g.w = r.w;
    g.h = r.h;
    g.u0 = r.u0;
    g.v0 = r.v0;
    g.u1 = r.u1;
    g.v1 = r.v1;
    if (r.code < 256)
      atlas->latin[r.code] = g;
    else
      atlas->extra.emplace_back(r.code, g);
  }
  atlas->texture = Texture::FromCoverage(sheet->width, sheet->height, sheet->coverage,
                                         "glyphs " + std::to_string(pixelSize) + (si ? " bold" : ""));
  atlases_.push_back(std::move(atlas));
  return atlases_.back().get();
}

GlPainter::Atlas* GlPainter::AtlasFor(float pixelSize, FontStyle style, float& quadScale) {
  int bucket = kBuckets[std::size(kBuckets) - 1];
  for (int b : kBuckets)
    if (static_cast<float>(b) >= pixelSize * 0.97f) {
      bucket = b;
      break;
    }
  quadScale = pixelSize / static_cast<float>(bucket);
  for (auto& a : atlases_)
    if (a->pixelSize == bucket && a->style == style) return a.get();
  return MakeAtlas(bucket, style);
}

float GlPainter::LineWidthPx(std::string_view text, Atlas* atlas, float quadScale, float fallbackPx) {
  if (!atlas) {
    std::string tmp(text);
    return static_cast<float>(stb_easy_font_width(tmp.data())) * fallbackPx / 12.0f;
  }
  float w = 0;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = NextCodePoint(text, i);
    const Glyph* g = atlas->Find(cp);
    if (!g) g = atlas->Find('?');
    if (g) w += g->advance * quadScale;
  }
  return w;
}

void GlPainter::DrawFallbackText(std::string_view text, Vec2 topLeft, float pixelSize, Vec4 color) {
  // stb_easy_font: quads of a small built-in bitmap font (about 12 pixels a line), scaled to the size asked.
  static char buffer[96000];
  std::string tmp(text.substr(0, 400));
  int quads = stb_easy_font_print(0, 0, tmp.data(), nullptr, buffer, sizeof buffer);
  float k = pixelSize / 12.0f;
  const auto* q = reinterpret_cast<const float*>(buffer);
  for (int i = 0; i < quads; ++i) {
    const float* v = q + i * 16;  // 4 vertices of x, y, z, colour
    Vec2 a(v[0], v[1]), c(v[8], v[9]);
    Vec2 center = topLeft + (a + c) * 0.5f * k + Vec2(0, pixelSize * 0.15f);
    Vec2 half = glm::abs(c - a) * 0.5f * k;
    Shape(center, half, {1, 0}, {0, 1}, color, color, 0, 0, 0.3f, 1, 0, {0, 0, 1, 1});
  }
}

void GlPainter::DrawLinePx(std::string_view text, Vec2 topLeft, Atlas* atlas, float quadScale, float fallbackPx,
                           Vec4 color) {
  if (!atlas) {
    DrawFallbackText(text, topLeft, fallbackPx, color);
    return;
  }
  unsigned id = atlas->texture->Id();
  float x = topLeft.x;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = NextCodePoint(text, i);
    const Glyph* g = atlas->Find(cp);
    if (!g) g = atlas->Find('?');
    if (!g) continue;
    if (g->w > 0) {
      Vec2 half(g->w * quadScale * 0.5f, g->h * quadScale * 0.5f);
      // Glyph quads carry no distance shape: the frame is made larger than the quad.
      SetBatch(id, Kind::Plain);
      Vec2 c(x + half.x, topLeft.y + half.y);
      auto V = [&](float sx, float sy, float u, float v) {
        return Vtx{c.x + sx * half.x,
                   c.y + sy * half.y,
                   u,
                   v,
                   color.r,
                   color.g,
                   color.b,
                   color.a,
                   0,
                   0,
                   1e5f,
                   1e5f,
                   0,
                   0,
                   0,
                   1};
      };
      Vtx a = V(-1, -1, g->u0, g->v0), b = V(1, -1, g->u1, g->v0), d = V(1, 1, g->u1, g->v1),
          f = V(-1, 1, g->u0, g->v1);
      PushQuad(a, b, d, f);
    }
    x += g->advance * quadScale;
  }
}

Vec2 GlPainter::MeasureText(std::string_view text, float size, FontStyle style) {
  float px = S(size), qs = 1;
  Atlas* atlas = AtlasFor(px, style, qs);
  float lineH = atlas ? atlas->lineHeight * qs : px * 1.2f;
  return Vec2(LineWidthPx(text, atlas, qs, px), lineH) / canvas_.scale;
}

void GlPainter::PrepareSheet(float pixelSize, FontStyle style) {
  float qs = 1;
  if (Atlas* atlas = AtlasFor(pixelSize, style, qs)) atlas->texture->Id();
}

void GlPainter::Text(std::string_view text, UiRect box, float size, Vec4 color, HAlign align, VAlign valign,
                     FontStyle style, bool wrap, float sheetSize) {
  if (text.empty() || color.a <= 0 || size <= 0) return;
  float px = S(size), qs = 1;
  Atlas* atlas = AtlasFor(sheetSize > 0 ? S(sheetSize) : px, style, qs);
  if (atlas) qs = px / static_cast<float>(atlas->pixelSize);
  float lineH = atlas ? atlas->lineHeight * qs : px * 1.2f;
  Vec2 origin = P({box.x, box.y});
  float boxW = S(box.w), boxH = S(box.h);
  // Lines: split at '\n', and when wrapping at the last space that fits. Views into `text`, no copies.
  std::string_view lines[32];
  int count = 0;
  size_t start = 0;
  while (start <= text.size() && count < 32) {
    size_t nl = text.find('\n', start);
    std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    while (wrap && !para.empty() && LineWidthPx(para, atlas, qs, px) > boxW && count < 31) {
      size_t cut = para.size();
      while (cut > 0) {
        size_t sp = para.rfind(' ', cut - 1);
        if (sp == std::string_view::npos || sp == 0) {
          cut = 0;
          break;
        }
        cut = sp;
        if (LineWidthPx(para.substr(0, cut), atlas, qs, px) <= boxW) break;
      }
      if (cut == 0) break;
      lines[count++] = para.substr(0, cut);
      para = para.substr(cut + 1);
    }
    lines[count++] = para;
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  float totalH = lineH * static_cast<float>(count);
  float y = origin.y;
  if (valign == VAlign::Middle)
    y += (boxH - totalH) * 0.5f;
  else if (valign == VAlign::Bottom)
    y += boxH - totalH;
  for (int i = 0; i < count; ++i) {
    float w = LineWidthPx(lines[i], atlas, qs, px);
    float x = origin.x;
    if (align == HAlign::Center)
      x += (boxW - w) * 0.5f;
    else if (align == HAlign::Right)
      x += boxW - w;
    DrawLinePx(lines[i], {std::round(x), std::round(y)}, atlas, qs, px, color);
    y += lineH;
  }
}

}  // namespace k9
