/*
 * Draws the interface's widgets by stacking UiPainter calls, with colours mostly taken from one
 * shared palette. Within each function the later calls paint over the earlier ones, so their order
 * runs from shadow and backdrop to face, then icon or text. Nothing but the palette is kept
 * between calls: the caller passes position, state and value on each draw. Most proportions derive
 * from the rectangle's height or the radius, while borders and lifts are fixed canvas lengths.
 */
#include "platform/render/ui_style.h"

#include <algorithm>
#include <cmath>

namespace k9::ui_style {
namespace {
// Moves each channel the fraction k of its way to 1 and keeps alpha: 0.5 with k = 0.2 gives 0.6,
// where Darker gives 0.4.
Vec4 Lighter(Vec4 c, float k) { return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a}; }
Vec4 Darker(Vec4 c, float k) { return {c.r * (1 - k), c.g * (1 - k), c.b * (1 - k), c.a}; }
}  // namespace

const Palette& Colors() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const Palette palette;
  return palette;
}

void Panel(UiPainter& p, UiRect r, float radius) {
  const Palette& c = Colors();
  // Popup insets its title band by this border width of 3; change the two together.
  p.Panel(r, c.panelTop, c.panelBottom, radius, c.panelBorder, 3, 16);
}

void Popup(UiPainter& p, UiRect r, std::string_view title, Vec4 band) {
  const Palette& c = Colors();
  const Vec2 size = p.canvas().size;
  const Vec2 origin = p.canvas().ToCanvas({0, 0});
  // The scrim starts at the canvas point under pixel (0, 0), which need not be canvas (0, 0).
  p.Rect({origin.x, origin.y, size.x, size.y}, c.scrim, 0);
  Panel(p, r, 26);
  // Inside the panel's border of 3, so the corner radius drops from 26 to 23 to stay concentric.
  // The square strip below is 24 high, enough to cover those lower corners.
  UiRect head{r.x + 3, r.y + 3, r.w - 6, 64};
  p.Panel(head, Lighter(band, 0.12f), band, 23, {0, 0, 0, 0}, 0, 0);
  p.Rect({head.x, head.y + head.h - 24, head.w, 24}, band, 0);  // square off the band's lower corners
  p.Text(title, head, 30, c.onPrimary, HAlign::Center, VAlign::Middle, FontStyle::Bold);
}

void Button(UiPainter& p, UiRect r, std::string_view label, State s, Vec4 base, const Icon* icon) {
  const Palette& c = Colors();
  Vec4 face = s == State::Disabled ? c.disabled : base;
  const float radius = r.h * 0.5f;
  // Face and lip are both 6 shorter than r, the face at its top and the lip at its bottom.
  // Unpressed, 6 of the lip shows below the face; pressing moves the face down 4 and leaves 2.
  UiRect top = r;
  top.h -= 6;
  if (s == State::Pressed) top.y += 4;
  const UiRect lip{r.x, r.y + 6, r.w, r.h - 6};
  // The area left unfilled follows the face as it moves. For a button 60 high the inset is 30 *
  // 0.3 + 3 = 12, which keeps its square corners under the face's rounded ones.
  const float lipShadow = s == State::Disabled ? 0.0f : 10.0f;
  // The face covers most of the lip under it: where it is opaque, the middle of the lip is not filled.
  if (face.a >= 0.9f)
    p.PanelAround(lip, Darker(face, 0.3f), Darker(face, 0.35f), radius, lipShadow, top.Inset(radius * 0.3f + 3));
  else
    p.Panel(lip, Darker(face, 0.3f), Darker(face, 0.35f), radius, {0, 0, 0, 0}, 0, lipShadow);
  p.Panel(top, Lighter(face, s == State::Pressed ? 0.0f : 0.18f), s == State::Pressed ? Darker(face, 0.1f) : face,
          radius, {1, 1, 1, s == State::Disabled ? 0.25f : 0.5f}, 2, 0);
  Vec4 ink = s == State::Disabled ? Vec4(1, 1, 1, 0.8f) : c.onPrimary;
  UiRect text = top;
  if (icon) {
    float is = top.h * 0.56f;
    p.DrawIcon(*icon, {top.x + top.h * 0.45f, top.y + (top.h - is) * 0.5f, is, is}, ink);
    // The right edge stays put, so the centred label moves right by a quarter of the face height.
    text.x += top.h * 0.5f;
    text.w -= top.h * 0.5f;
  }
  p.Text(label, text, std::min(top.h * 0.42f, 30.0f), ink, HAlign::Center, VAlign::Middle, FontStyle::Bold);
}

void RoundButton(UiPainter& p, Vec2 center, float radius, Icon icon, State s, Vec4 base, bool withIcon) {
  const Palette& c = Colors();
  Vec4 face = s == State::Disabled ? c.disabled : base;
  // Unpressed, the lip sits 3 below the centre and the face 2 above it; pressed, the gap shrinks
  // to 0.6.
  float lift = s == State::Pressed ? 1.0f : 5.0f;
  p.Circle(center + Vec2(0, 4), radius + 4, {0.03f, 0.06f, 0.12f, 0.28f});
  p.Circle(center + Vec2(0, lift * 0.6f), radius, Darker(face, 0.32f));
  Vec2 top = center - Vec2(0, s == State::Pressed ? 0.0f : lift * 0.4f);
  p.Circle(top, radius, {1, 1, 1, s == State::Disabled ? 0.4f : 0.9f});
  // Leaves a white rim 4 wide, so the radius must be above 4.
  p.Circle(top, radius - 4, s == State::Pressed ? Darker(face, 0.08f) : face);
  p.Circle(top - Vec2(0, radius * 0.18f), radius * 0.62f, Lighter(face, 0.1f));
  if (!withIcon) return;
  float is = radius * 1.0f;
  p.DrawIcon(icon, {top.x - is * 0.5f, top.y - is * 0.5f, is, is},
             s == State::Disabled ? Vec4(1, 1, 1, 0.7f) : c.onPrimary);
}

void Slider(UiPainter& p, UiRect r, float value, State s) {
  const Palette& c = Colors();
  // Without the clamp, the fill and knob would leave the track.
  value = std::clamp(value, 0.0f, 1.0f);
  const float th = std::max(r.h * 0.32f, 6.0f);
  UiRect track{r.x, r.y + (r.h - th) * 0.5f, r.w, th};
  p.Rect(track, c.track, th * 0.5f);
  p.Rect({track.x, track.y, track.w * value, track.h}, s == State::Disabled ? c.disabled : c.primary, th * 0.5f);
  // The knob's centre runs the full track, so at 0 and 1 half of the knob hangs past the end.
  Vec2 knob(track.x + track.w * value, r.y + r.h * 0.5f);
  float kr = r.h * 0.5f;
  p.Circle(knob + Vec2(0, 2), kr + 1, {0.03f, 0.06f, 0.12f, 0.25f});
  p.Circle(knob, kr, {1, 1, 1, 1});
  p.Circle(knob, kr * 0.45f, s == State::Pressed ? c.accent : (s == State::Disabled ? c.disabled : c.primary));
}

void FillBar(UiPainter& p, UiRect r, float amount, Vec4 color) {
  const Palette& c = Colors();
  p.Rect(r, c.track, r.h * 0.5f);
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (amount > 0) {
    // At least as wide as high, so the rounded ends keep their shape: a 200 by 20 bar at 0.05
    // fills 20, not 10. An amount of 0 shows the bare track.
    UiRect f{r.x, r.y, std::max(r.w * amount, r.h), r.h};
    p.Panel(f, Lighter(color, 0.2f), color, r.h * 0.5f, {0, 0, 0, 0}, 0, 0);
    p.Rect({f.x + r.h * 0.3f, f.y + r.h * 0.18f, f.w - r.h * 0.6f, r.h * 0.22f}, {1, 1, 1, 0.28f}, r.h * 0.11f);
  }
}

void HudPlate(UiPainter& p, UiRect r, std::string_view text, float size, const Icon* icon) {
  const Palette& c = Colors();
  p.Panel(r, c.hudDark, Darker(c.hudDark, 0.2f), r.h * 0.5f, {1, 1, 1, 0.25f}, 2, 8);
  UiRect t = r;
  if (icon) {
    float is = r.h * 0.6f;
    p.DrawIcon(*icon, {r.x + r.h * 0.3f, r.y + (r.h - is) * 0.5f, is, is}, c.accent);
    t.x += r.h * 0.6f;
    t.w -= r.h * 0.6f;
  }
  p.Text(text, t, size, {1, 1, 1, 1}, HAlign::Center, VAlign::Middle, FontStyle::Bold);
}

void MinimapDisc(UiPainter& p, UiRect r, const Texture* map, std::span<const Vec2> route) {
  // Only the width sets the radius, so r is expected to be square.
  const float radius = r.w * 0.5f;
  const Vec2 c = r.center();
  if (map) {
    // The picture covers the backdrop's middle: only the band round it is filled.
    p.DiscAround(c, radius + 6, {1, 1, 1, 0.96f}, {0.9f, 0.93f, 0.97f, 0.96f}, 10, radius);
  } else {
    p.Panel(r.Inset(-6), {1, 1, 1, 0.96f}, {0.9f, 0.93f, 0.97f, 0.96f}, radius + 6, {0, 0, 0, 0}, 0, 10);
  }
  if (map)
    p.Image(*map, r, {1, 1, 1, 1}, {0, 1, 1, 0}, radius);
  else
    p.Rect(r, {0.36f, 0.42f, 0.38f, 1}, radius);
  // The route: a bright line on a dark casing, so that it reads over floors and walls alike.
  for (int layer = 0; layer < 2; ++layer) {
    const float width = layer == 0 ? 7.0f : 3.5f;
    const Vec4 color = layer == 0 ? Vec4{0.04f, 0.23f, 0.2f, 0.85f} : Vec4{0.42f, 1.0f, 0.82f, 1.0f};
    // Points are read in pairs as separate segments, so an unpaired last point is ignored. The
    // whole casing goes down before the bright pass; otherwise one segment's casing could cover
    // its neighbour's bright line.
    for (size_t i = 1; i < route.size(); i += 2) p.Line(route[i - 1], route[i], width, color);
  }
  p.Circle(c, radius, {0.12f, 0.2f, 0.33f, 0.35f}, 2.0f);
  p.Circle(c, 13, {1, 1, 1, 1});
  p.Circle(c, 11, Colors().primary);
  p.DrawIcon(Icon::Arrow, {c.x - 8, c.y - 9, 16, 16}, {1, 1, 1, 1});
}

void MinimapMarkerDot(UiPainter& p, Vec2 at, Vec4 color, Icon icon, float size) {
  // The outline adds 2 all round, so a marker of size 20 covers 24.
  p.Circle(at, size * 0.5f + 2, {1, 1, 1, 1});
  p.Circle(at, size * 0.5f, color);
  const float is = size * 0.62f;
  p.DrawIcon(icon, {at.x - is * 0.5f, at.y - is * 0.5f, is, is}, {1, 1, 1, 1});
}

}  // namespace k9::ui_style
