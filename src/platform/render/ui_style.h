// The interface's one visual style: the palette and how each kind of element looks (buttons with their normal,
// pressed and disabled looks, sliders, fill bars, panels, pop-ups, labels). Everything that draws interface goes
// through these so the game reads as one piece. Sizes are canvas units (1280×720 reference).
#pragma once
#include <span>
#include <string_view>

#include "platform/render/ui_painter.h"

namespace k9::ui_style {

struct Palette {
  Vec4 primary{0.18f, 0.44f, 0.78f, 1};  // the brand blue: main buttons, slider fill
  Vec4 primaryLight{0.36f, 0.62f, 0.93f, 1};
  Vec4 accent{0.98f, 0.74f, 0.16f, 1};  // gold: cash, rewards, highlights
  Vec4 success{0.24f, 0.68f, 0.42f, 1};
  Vec4 danger{0.90f, 0.30f, 0.25f, 1};
  Vec4 panelTop{0.99f, 0.99f, 1.0f, 0.97f};
  Vec4 panelBottom{0.91f, 0.94f, 0.98f, 0.97f};
  Vec4 panelBorder{1, 1, 1, 1};
  Vec4 ink{0.11f, 0.16f, 0.25f, 1};  // text on light panels
  Vec4 inkSoft{0.38f, 0.44f, 0.54f, 1};
  Vec4 onPrimary{1, 1, 1, 1};          // text on coloured buttons
  Vec4 track{0.80f, 0.85f, 0.91f, 1};  // slider and bar tracks
  Vec4 disabled{0.70f, 0.73f, 0.78f, 1};
  Vec4 scrim{0.04f, 0.07f, 0.13f, 0.55f};   // behind pop-ups
  Vec4 hudDark{0.08f, 0.12f, 0.2f, 0.72f};  // translucent HUD plates over the world
};
const Palette& Colors();

enum class State { Normal, Pressed, Disabled };

// A rounded panel with a soft shadow and a white rim.
void Panel(UiPainter& p, UiRect r, float radius = 22);
// A pop-up: a dimmed screen behind a panel with a coloured title band.
void Popup(UiPainter& p, UiRect r, std::string_view title, Vec4 band);
// A pill button with a label (and an icon at its left when `icon` is given).
void Button(UiPainter& p, UiRect r, std::string_view label, State s, Vec4 base, const Icon* icon = nullptr);
// A round action button with an icon (the HUD's Bark, Attack, Pick bag); `withIcon` false leaves the face
// empty for an icon drawn over it.
void RoundButton(UiPainter& p, Vec2 center, float radius, Icon icon, State s, Vec4 base, bool withIcon = true);
// A slider: track, fill up to `value` (0..1) and a round handle.
void Slider(UiPainter& p, UiRect r, float value, State s);
// A fill bar (dog stats, progress): rounded track and fill of `amount` (0..1).
void FillBar(UiPainter& p, UiRect r, float amount, Vec4 color);
// A dark translucent label plate for HUD text over the world (the countdown).
void HudPlate(UiPainter& p, UiRect r, std::string_view text, float size, const Icon* icon = nullptr);

// The round minimap: the map texture (GL rows bottom-up) in a disc with a white rim and the player's arrow.
// `route` (pairs of points, each a segment a, b in canvas units, already inside the disc) is the way to the
// target, drawn over the picture and under the player's arrow.
void MinimapDisc(UiPainter& p, UiRect r, const Texture* map, std::span<const Vec2> route = {});
// A marker on the map at `offset` from the disc's centre, canvas units (y down).
void MinimapMarkerDot(UiPainter& p, Vec2 at, Vec4 color, Icon icon, float size = 26);

}  // namespace k9::ui_style
