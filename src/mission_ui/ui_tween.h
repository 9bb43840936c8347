// Pop-in, pop-out and slide animations of the mission interface: a scale or a local horizontal position eased to
// a target over a duration of REAL seconds, so that panels keep animating while the game is paused (the tutorial
// hints of mission 1 go on during a pause). A new tween of the same property of the same object replaces the
// running one, so a pop-out that follows a pop-in still ends at scale zero. The tweens run as routines of the
// component that starts them ("UITween") and end with it; an object destroyed meanwhile is skipped.
#pragma once
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace k9 {

class GameObject;

// Easing curves by name, as the scene gives them ("OutBack", "InBack", ...).
enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InBack, OutBack };

// The eased share of the way at `t` (0..1); OutBack and InBack overshoot a little.
float EaseValue(Ease ease, float t);
// "Linear", "InQuad", ...; `fallback` for any other name.
Ease EaseFromName(std::string_view name, Ease fallback);

namespace UITween {
// Eases `target`'s local scale to `to` over `seconds` real seconds (at once when seconds ≤ 0).
void Scale(Component& owner, GameObject* target, Vec3 to, float seconds, Ease ease);
// Eases `target`'s local x to `x` over `seconds` real seconds; `snap` rounds every step to whole units.
void LocalX(Component& owner, GameObject* target, float x, float seconds, Ease ease, bool snap);
}  // namespace UITween

}  // namespace k9
