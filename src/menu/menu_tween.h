// The main menu's animations: panel slides (local y), pop-ups (uniform scale) and the endless scale shake of the
// newest mission's button. Kept behind this small wrapper so that the menu code reads the same once the
// engine's tween module takes over; switching over means reimplementing these four calls, nothing else.
//
// One MenuTweener lives on the menu controller's object and owns every running menu tween. Tweens advance by
// the game delta (scaled time; the menu runs at time scale 1) in the tweener's Update. Targets are held by
// handle: a target destroyed mid-tween ends its tween quietly.
#pragma once
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace k9 {

class GameObject;

// Easing curves by name ("Linear", "InQuad", "OutQuad", "InOutQuad", "InCubic", "OutCubic", "InBack", "OutBack").
enum class MenuEase { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InBack, OutBack };
// The ease named `name`; `fallback` when the name is unknown.
MenuEase MenuEaseFromName(std::string_view name, MenuEase fallback);
// The eased fraction for t in 0..1 (0 at 0, 1 at 1; the Back curves overshoot in between).
float MenuEaseApply(MenuEase ease, float t);

class MenuTweener : public Component {
 public:
  enum class Kind { MoveY, Scale, Shake };

  // Moves `target`'s local y to `to` over `seconds` of game time; `snap` rounds every step to whole units.
  // A running move of the same object is replaced (it stops where it is).
  void MoveY(GameObject* target, float to, float seconds, MenuEase ease, bool snap);
  // Scales `target` uniformly (x, y, z) to `to` over `seconds`; replaces a running scale tween of that object.
  void ScaleTo(GameObject* target, float to, float seconds, MenuEase ease);
  // Shakes `target`'s scale around its current scale without end: each cycle lasts `cycleSeconds`, makes
  // `vibrato` shakes per second of strength `strength` (scale units) in directions up to `randomness` degrees
  // apart, fades out within the cycle and ends on the rest scale. A running shake of the same object is stopped
  // first and its rest scale put back, so shakes never pile up on one button.
  void ShakeScaleForever(GameObject* target, float cycleSeconds, float strength, int vibrato, float randomness);
  // Stops every tween of `target`; a stopped shake puts the rest scale back.
  void Kill(GameObject* target);
  // Number of running tweens of that kind on `target` (tests and diagnostics).
  int RunningCount(const GameObject* target, Kind kind) const;

  void Update() override;
  void OnDestroy() override;

 private:
  struct Tween {
    Kind kind = Kind::MoveY;
    Ref<GameObject> target;
    float from = 0, to = 0;      // MoveY: y; Scale: uniform scale
    float duration = 0, elapsed = 0;
    MenuEase ease = MenuEase::Linear;
    bool snap = false;
    // Shake: rest scale, the two shake points being blended, and the shake parameters.
    Vec3 rest{1, 1, 1};
    Vec2 prevOffset{0, 0}, nextOffset{0, 0};
    float strength = 0, randomness = 0, lastAngle = 0;
    int vibrato = 0, step = 0;
    bool done = false;
  };
  void Remove(GameObject* target, Kind kind);
  void PickNextShakePoint(Tween& t);
  static void Apply(Tween& t);
  std::vector<Tween> tweens_;
};

}  // namespace k9
