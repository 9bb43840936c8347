// Drawing the interface model of platform/ui: every entry of UI::BuildDrawList, back to front, in the game's
// style (ui_style.h). The Renderer installs this as its first overlay; nothing else calls it.
//
// Sprites: an Image's sprite name picks its look.
//   ""              a plain rectangle (rounded like a panel unless it covers the whole canvas: fades, scrims)
//   "panel"         the style's raised panel          "button" the style's pill (and any Image with a Button)
//   "round"         a disc                             "ring"   a circle outline
//   "icon_<name>"   an icon drawn in code: icon_bark, icon_attack, icon_pickbag, icon_pause, icon_play,
//                   icon_home, icon_restart, icon_next, icon_back, icon_close, icon_settings, icon_sound,
//                   icon_music, icon_lock, icon_coin, icon_star, icon_check, icon_timer, icon_shop, icon_video,
//                   icon_paw, icon_dog, icon_person, icon_bag, icon_flag, icon_arrow, icon_info
//   "minimap_player", "minimap_target"  the minimap's markers
//   anything else   content/ui/sprites/<name>.png (a missing file logs its path once and shows the checker)
#pragma once

namespace k9 {
class UiPainter;
// Draws the current UI draw list with `painter` (inside an overlay).
void DrawUserInterface(UiPainter& painter);
}  // namespace k9
