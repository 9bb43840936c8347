// The interface's icons, drawn from the painter's shapes in a unit square (0..1, y down) fitted into the rect.
// One stroke weight for all of them so that they read as one set.
#include <cmath>

#include "platform/render/ui_painter_gl.h"

namespace k9 {
namespace {
constexpr float kPi = 3.14159265f;
}

// Fits the largest centred square into `r` and draws there in unit coordinates; the lambdas turn
// these into canvas units, which Line, Rect, Circle and Triangle map to pixels. Shapes blend in
// call order, so within a case the details in `dark` must follow the shape they sit on. The switch
// has no default: an Icon added without a case draws nothing.
void GlPainter::DrawIcon(Icon icon, UiRect r, Vec4 color) {
  // A 200×100 rect gives s = 100 and an origin 50 units right of r.x.
  float s = std::min(r.w, r.h);
  Vec2 o(r.x + (r.w - s) * 0.5f, r.y + (r.h - s) * 0.5f);
  auto U = [&](float x, float y) { return o + Vec2(x, y) * s; };
  const float w = s * 0.11f;  // stroke
  Vec4 dark(color.r * 0.72f, color.g * 0.72f, color.b * 0.72f, color.a);
  // A negative width picks the common stroke; otherwise it is a fraction of the square. Round caps
  // reach half a width past both ends.
  auto L = [&](float x0, float y0, float x1, float y1, float width = -1) {
    Line(U(x0, y0), U(x1, y1), width < 0 ? w : width * s, color);
  };
  // Angles are in radians from the right and, as y points down, grow clockwise. Ten chords
  // approximate the arc, their round caps closing the joints.
  auto Arc = [&](float cx, float cy, float rad, float a0, float a1, float width = -1) {
    const int n = 10;
    for (int i = 0; i < n; ++i) {
      float t0 = a0 + (a1 - a0) * static_cast<float>(i) / n, t1 = a0 + (a1 - a0) * static_cast<float>(i + 1) / n;
      L(cx + std::cos(t0) * rad, cy + std::sin(t0) * rad, cx + std::cos(t1) * rad, cy + std::sin(t1) * rad, width);
    }
  };
  // Takes two opposite corners, not a corner and a size.
  auto Box = [&](float x0, float y0, float x1, float y1, float rad, Vec4 c) {
    Rect({o.x + x0 * s, o.y + y0 * s, (x1 - x0) * s, (y1 - y0) * s}, c, rad * s);
  };
  auto Dot = [&](float x, float y, float rad, Vec4 c) { Circle(U(x, y), rad * s, c); };
  auto Tri = [&](float ax, float ay, float bx, float by, float cx, float cy) {
    Triangle(U(ax, ay), U(bx, by), U(cx, cy), color);
  };
  switch (icon) {
    case Icon::Bark:
      Dot(0.28f, 0.5f, 0.16f, color);
      Arc(0.3f, 0.5f, 0.3f, -0.6f, 0.6f);
      Arc(0.3f, 0.5f, 0.45f, -0.55f, 0.55f);
      Arc(0.3f, 0.5f, 0.6f, -0.5f, 0.5f);
      break;
    case Icon::Attack:
      L(0.25f, 0.2f, 0.55f, 0.8f);
      L(0.45f, 0.15f, 0.75f, 0.75f);
      L(0.65f, 0.15f, 0.85f, 0.58f);
      break;
    case Icon::PickBag:
    case Icon::Bag:
      // From pi to 2 pi is the upper half with y down; the handle's ends at y 0.36 are hidden by
      // the body, which starts at 0.34.
      Arc(0.5f, 0.36f, 0.16f, kPi, 2 * kPi, 0.08f);
      Box(0.14f, 0.34f, 0.86f, 0.86f, 0.1f, color);
      Box(0.14f, 0.52f, 0.86f, 0.58f, 0.0f, dark);
      break;
    case Icon::Pause:
      Box(0.24f, 0.18f, 0.42f, 0.82f, 0.06f, color);
      Box(0.58f, 0.18f, 0.76f, 0.82f, 0.06f, color);
      break;
    case Icon::Play:
      Tri(0.3f, 0.18f, 0.82f, 0.5f, 0.3f, 0.82f);
      break;
    case Icon::Home:
      Tri(0.5f, 0.12f, 0.92f, 0.5f, 0.08f, 0.5f);
      Box(0.2f, 0.46f, 0.8f, 0.88f, 0.04f, color);
      Box(0.42f, 0.62f, 0.58f, 0.88f, 0.02f, dark);
      break;
    case Icon::Restart:
      // Sweeps from -63 to 243 degrees, leaving a 54 degree gap centred on the top; the arrowhead
      // sits on the end at -63.
      Arc(0.5f, 0.52f, 0.3f, -kPi * 0.35f, kPi * 1.35f);
      Tri(0.62f, 0.08f, 0.86f, 0.3f, 0.56f, 0.4f);
      break;
    case Icon::Next:
      Tri(0.14f, 0.2f, 0.52f, 0.5f, 0.14f, 0.8f);
      Tri(0.48f, 0.2f, 0.86f, 0.5f, 0.48f, 0.8f);
      break;
    case Icon::Back:
      L(0.22f, 0.5f, 0.8f, 0.5f);
      L(0.22f, 0.5f, 0.46f, 0.26f);
      L(0.22f, 0.5f, 0.46f, 0.74f);
      break;
    case Icon::Arrow:
      // The outline is notched at the bottom, so it takes two triangles sharing the middle edge.
      Tri(0.5f, 0.08f, 0.86f, 0.86f, 0.5f, 0.68f);
      Tri(0.5f, 0.08f, 0.5f, 0.68f, 0.14f, 0.86f);
      break;
    case Icon::Close:
      L(0.24f, 0.24f, 0.76f, 0.76f);
      L(0.76f, 0.24f, 0.24f, 0.76f);
      break;
    case Icon::Settings:
      for (int i = 0; i < 8; ++i) {
        float a = static_cast<float>(i) * kPi / 4;
        L(0.5f + std::cos(a) * 0.22f, 0.5f + std::sin(a) * 0.22f, 0.5f + std::cos(a) * 0.38f,
          0.5f + std::sin(a) * 0.38f, 0.14f);
      }
      // The ring spans radii 0.15 to 0.27. The teeth start at 0.22 with caps of 0.07, so they
      // reach just to the hole without filling it.
      Circle(U(0.5f, 0.5f), 0.27f * s, color, 0.12f * s);
      break;
    case Icon::Sound:
      Box(0.12f, 0.38f, 0.3f, 0.62f, 0.03f, color);
      Tri(0.22f, 0.5f, 0.52f, 0.16f, 0.52f, 0.84f);
      Arc(0.52f, 0.5f, 0.16f, -0.8f, 0.8f, 0.08f);
      Arc(0.52f, 0.5f, 0.32f, -0.8f, 0.8f, 0.08f);
      break;
    case Icon::Music:
      Dot(0.3f, 0.74f, 0.13f, color);
      Dot(0.72f, 0.64f, 0.13f, color);
      L(0.41f, 0.74f, 0.41f, 0.2f, 0.08f);
      L(0.83f, 0.64f, 0.83f, 0.12f, 0.08f);
      L(0.41f, 0.22f, 0.83f, 0.12f, 0.12f);
      break;
    case Icon::Lock:
      Arc(0.5f, 0.42f, 0.19f, kPi, 2 * kPi, 0.1f);
      // Straight legs carry the arc's ends (0.5 ± 0.19) down into the body, which starts at 0.46.
      L(0.31f, 0.42f, 0.31f, 0.5f, 0.1f);
      L(0.69f, 0.42f, 0.69f, 0.5f, 0.1f);
      Box(0.18f, 0.46f, 0.82f, 0.9f, 0.08f, color);
      Dot(0.5f, 0.66f, 0.06f, dark);
      break;
    case Icon::Coin:
      Dot(0.5f, 0.5f, 0.42f, dark);
      // Smaller and 0.04 higher than the dark disc, so a rim shows, thickest at the bottom: 0.92
      // against 0.86.
      Dot(0.5f, 0.46f, 0.4f, color);
      Circle(U(0.5f, 0.46f), 0.29f * s, dark, 0.05f * s);
      Box(0.44f, 0.3f, 0.56f, 0.62f, 0.05f, dark);
      break;
    case Icon::Star: {
      Vec2 c(0.5f, 0.54f);
      Vec2 p[10];
      for (int i = 0; i < 10; ++i) {
        float a = -kPi / 2 + static_cast<float>(i) * kPi / 5;
        // Even points are the tips, odd ones the inner corners; point 0 is straight up.
        float rad = i % 2 == 0 ? 0.46f : 0.2f;
        p[i] = c + Vec2(std::cos(a), std::sin(a)) * rad;
      }
      // A fan round the centre, since the outline is concave; `% 10` joins point 9 back to point
      // 0.
      for (int i = 0; i < 10; ++i) Tri(c.x, c.y, p[i].x, p[i].y, p[(i + 1) % 10].x, p[(i + 1) % 10].y);
      break;
    }
    case Icon::Check:
      L(0.18f, 0.52f, 0.4f, 0.74f, 0.13f);
      L(0.4f, 0.74f, 0.82f, 0.28f, 0.13f);
      break;
    case Icon::Timer:
      Circle(U(0.5f, 0.56f), 0.34f * s, color, 0.1f * s);
      // Length 0.2 plus a cap of 0.04 just meets the ring's inner edge at 0.24.
      L(0.5f, 0.56f, 0.5f, 0.36f, 0.08f);
      L(0.5f, 0.56f, 0.64f, 0.64f, 0.08f);
      Box(0.42f, 0.06f, 0.58f, 0.16f, 0.03f, color);
      break;
    case Icon::Shop:
      L(0.08f, 0.2f, 0.22f, 0.2f, 0.08f);
      L(0.22f, 0.2f, 0.32f, 0.64f, 0.08f);
      Box(0.26f, 0.3f, 0.88f, 0.6f, 0.05f, color);
      L(0.32f, 0.66f, 0.82f, 0.66f, 0.08f);
      Dot(0.38f, 0.82f, 0.08f, color);
      Dot(0.76f, 0.82f, 0.08f, color);
      break;
    case Icon::Video:
      Box(0.08f, 0.24f, 0.66f, 0.76f, 0.08f, color);
      Tri(0.62f, 0.5f, 0.92f, 0.26f, 0.92f, 0.74f);
      break;
    case Icon::Paw:
      Circle(U(0.5f, 0.66f), 0.22f * s, color);
      Dot(0.22f, 0.42f, 0.1f, color);
      Dot(0.38f, 0.24f, 0.1f, color);
      Dot(0.62f, 0.24f, 0.1f, color);
      Dot(0.78f, 0.42f, 0.1f, color);
      break;
    case Icon::Dog:
      Tri(0.2f, 0.1f, 0.42f, 0.3f, 0.16f, 0.5f);
      Tri(0.8f, 0.1f, 0.84f, 0.5f, 0.58f, 0.3f);
      Dot(0.5f, 0.5f, 0.3f, color);
      Dot(0.5f, 0.7f, 0.18f, dark);
      // The nose keeps its own near-black whatever the tint, but takes its alpha so that it fades
      // with the icon.
      Dot(0.5f, 0.62f, 0.07f, Vec4(0.1f, 0.1f, 0.1f, color.a));
      break;
    case Icon::Person:
      Dot(0.5f, 0.28f, 0.17f, color);
      Box(0.22f, 0.5f, 0.78f, 0.94f, 0.2f, color);
      break;
    case Icon::Flag:
      L(0.24f, 0.1f, 0.24f, 0.92f, 0.08f);
      // Starts at 0.26, inside the pole (0.2 to 0.28), so no gap shows.
      Tri(0.26f, 0.12f, 0.86f, 0.3f, 0.26f, 0.5f);
      break;
    case Icon::Info:
      Circle(U(0.5f, 0.5f), 0.42f * s, color, 0.08f * s);
      Dot(0.5f, 0.3f, 0.06f, color);
      L(0.5f, 0.46f, 0.5f, 0.72f, 0.1f);
      break;
  }
}

}  // namespace k9
