// Tweens: a scale, a local position or a plain value that moves from where it is to a target over a number of
// seconds along an easing curve — the panel pop-ins, the menu slides, the breathing buttons, the shake on the
// newest mission's button.
//
// Who owns what: the tween system belongs to the engine it is installed on. It lives inside that engine's
// Stage::Tweens hook (frame step 6), is made by Tweens::Install or by the first tween started, and goes with the
// engine, so a test's new Engine starts with no tweens. A tween holds its object through Ref<GameObject>: when the
// object is destroyed the tween is dropped at its next step, without touching the object and without its
// completion. A tween whose object is inactive keeps advancing, so that a panel hidden in the middle of a pop is
// in its resting pose when it is shown again.
//
// Time: game time by default (it stands still while the time scale is 0); SetRealTime(true) moves it by the real
// delta, for menus that live on while the game is paused. Delays run on the same clock as the tween.
//
// Handles: every start returns a TweenHandle, a small value that stays safe to keep and to use after its tween
// has ended, been killed, lost its object or outlived its engine: IsActive() is then false, and every setter and
// Kill() do nothing. Setters take effect at once; the start value is read when the tween begins (after its delay).
//
// Everything runs on the main thread. A steady frame does not allocate: finished tweens go back to a pool.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/core/math.h"
#include "platform/tween/ease.h"

namespace k9 {

class Engine;
class GameObject;
class Transform;

namespace detail {
class TweenSystem;
}

// How a tween with several loops plays each one after the first.
enum class LoopType {
  Restart,  // every loop runs from the start value to the target
  Yoyo,     // odd loops run back from the target to the start value
};

class TweenHandle {
 public:
  // A handle to no tween: inactive, every call does nothing.
  TweenHandle() = default;

  // True from the start until the tween ends, is killed, loses its object or its engine goes.
  bool IsActive() const;
  // Stops the tween where it is; with `complete`, first sets its end value and runs its completion.
  // Does nothing when inactive.
  void Kill(bool complete = false);

  // The easing curve (default Linear). Shakes ignore it: their jitter has its own rhythm.
  TweenHandle& SetEase(EaseType ease);
  // Plays `count` loops (1 by default; -1 or less: endless; 0 is taken as 1).
  TweenHandle& SetLoops(int count, LoopType type = LoopType::Restart);
  // Waits `seconds` (of the tween's own clock, game or real) before it begins. Only before it has begun.
  TweenHandle& SetDelay(float seconds);
  // Tags the tween, so that Tweens::Kill(id) stops it with every other tween of that tag.
  TweenHandle& SetId(int id);
  TweenHandle& SetId(std::string_view id);
  // Real time: advances by the unscaled delta, also while the game is paused.
  TweenHandle& SetRealTime(bool realTime = true);
  // Rounds every value it applies to whole units, the end value included.
  TweenHandle& SetSnapping(bool snapping = true);
  // Starts from `from` instead of the current value (a one-axis move uses its axis of `from`).
  TweenHandle& SetFrom(Vec3 from);
  // Starts from `from` on every axis.
  TweenHandle& SetFrom(float from);
  // Ties the tween to `object` as well: it dies with it, like a transform's tween with its object (for value
  // tweens that write into a component). KillTarget(object) finds it too.
  TweenHandle& SetLink(GameObject& object);
  // Runs once after the last loop, the end value set (or on Kill(true)); not on a plain kill or when the object goes.
  TweenHandle& OnComplete(std::function<void()> fn);
  // Runs every frame after the tween has applied its value (also on its last frame).
  TweenHandle& OnUpdate(std::function<void()> fn);
  // Runs at the end of every loop, the last one included, before the completion.
  TweenHandle& OnStepComplete(std::function<void()> fn);

 private:
  friend class detail::TweenSystem;
  TweenHandle(uint32_t slot, uint32_t serial) : slot_(slot), serial_(serial) {}
  uint32_t slot_ = 0;
  uint32_t serial_ = 0;  // unique over the whole run; 0 for no tween
};

namespace Tweens {

// Installs the tween system on `engine` (its Stage::Tweens hook). Idempotent; the first tween installs it too.
void Install(Engine& engine);

// Tweens the local scale of `transform` to `to` over `seconds`.
TweenHandle Scale(Transform& transform, Vec3 to, float seconds);
// Tweens the local position of `transform` to `to` (metres, or UI units) over `seconds`.
TweenHandle MoveLocal(Transform& transform, Vec3 to, float seconds);
// Tweens one axis of the local position; the other two stay free for other code and tweens.
TweenHandle MoveLocalX(Transform& transform, float to, float seconds);
TweenHandle MoveLocalY(Transform& transform, float to, float seconds);
TweenHandle MoveLocalZ(Transform& transform, float to, float seconds);
// Tweens a value from `from` to `to` over `seconds`, handing each value to `setter`.
TweenHandle Value(float from, float to, float seconds, std::function<void(float)> setter);
// Jitters the local scale around its value at the start for `seconds`, then puts it back exactly.
// `strength`: largest offset per axis; `vibrato`: changes of direction per second; `randomness`: degrees (0..180)
// by which each change may stray from straight back; `fadeOut`: the offsets shrink towards the end.
TweenHandle ShakeScale(Transform& transform, float seconds, Vec3 strength, int vibrato = 10, float randomness = 90,
                       bool fadeOut = true);
TweenHandle ShakeScale(Transform& transform, float seconds, float strength, int vibrato = 10, float randomness = 90,
                       bool fadeOut = true);

// Kills every tween tagged `id`, without completion; returns how many.
int Kill(int id);
int Kill(std::string_view id);
// Kills every tween of `object` (its transform's and those linked to it), without completion; returns how many.
int KillTarget(const GameObject& object);
int KillTarget(const Transform& transform);
// Kills every tween, without completion; returns how many.
int KillAll();

// Tweens waiting or running now.
int ActiveCount();
// Tween records held by the pool, running or free (it grows to the most tweens alive at once).
int PoolSize();

}  // namespace Tweens

}  // namespace k9
