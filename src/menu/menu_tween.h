// The main menu's animations on the engine's tween module: panel slides (local y), pop-ups (uniform scale) and
// the endless scale shake of the newest mission's button. The one thing added over plain Tweens:: calls is
// bookkeeping per object, so that a new slide, pop or shake of an object replaces the one running on it instead
// of fighting it; a replaced shake first puts the button back to its rest scale.
//
// One MenuTweener lives on the menu controller's object. The tweens themselves belong to the engine's tween
// system (game time; the menu runs at time scale 1) and hold their objects by handle.
#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

namespace k9 {

class GameObject;

class MenuTweener : public Component {
 public:
  enum class Kind { MoveY, Scale, Shake };

  // Moves `target`'s local y to `to` over `seconds` of game time; `snap` rounds every value to whole units.
  void MoveY(GameObject* target, float to, float seconds, EaseType ease, bool snap);
  // Scales `target` uniformly (x, y, z) to `to` over `seconds`.
  void ScaleTo(GameObject* target, float to, float seconds, EaseType ease);
  // Shakes `target`'s scale around its rest scale without end, in cycles of `cycleSeconds` that fade out and
  // end on the rest scale. A shake already running on `target` is stopped and its rest scale put back first,
  // so shakes never pile up on one object.
  void ShakeScaleForever(GameObject* target, float cycleSeconds, float strength, int vibrato, float randomness);
  // Number of running tweens of that kind on `target` (tests and diagnostics).
  int RunningCount(const GameObject* target, Kind kind) const;

  void OnDestroy() override;

 private:
  struct Running {
    Ref<GameObject> target;
    Kind kind = Kind::MoveY;
    TweenHandle handle;
    Vec3 rest{1, 1, 1};  // shakes: the scale to put back when replaced
  };
  // Stops the running tween of that kind on `target` (a shake puts its rest scale back) and forgets ended ones.
  void Replace(GameObject* target, Kind kind);
  std::vector<Running> running_;
};

}  // namespace k9
