/*
 * Starts the menu's tweens and keeps a list entry for each, identified by object and kind. A start
 * drops a null target, lets Replace stop the running tween of that kind, then creates the new
 * tween and appends its handle. Entries of ended tweens stay listed until the next Replace or
 * OnDestroy, so code that reads the list has to ask IsActive.
 */
#include "menu/menu_tween.h"

#include <algorithm>

#include "platform/core/game_object.h"

namespace k9 {

// Needs a non-null target: a null one would match entries whose object is already gone.
void MenuTweener::Replace(GameObject* target, Kind kind) {
  for (auto& r : running_) {
    if (r.kind != kind || r.target.get() != target || !r.handle.IsActive()) continue;
    r.handle.Kill();
    if (kind == Kind::Shake) target->transform().SetLocalScale(r.rest);
  }
  // Sweeps the whole list, not just this target's entries, so finished tweens of other objects
  // leave here too.
  std::erase_if(running_, [](const Running& r) { return !r.handle.IsActive() || !r.target; });
}

void MenuTweener::MoveY(GameObject* target, float to, float seconds, EaseType ease, bool snap) {
  if (!target) return;
  Replace(target, Kind::MoveY);
  TweenHandle h = Tweens::MoveLocalY(target->transform(), to, seconds);
  h.SetEase(ease).SetSnapping(snap);
  running_.push_back({Ref<GameObject>(target), Kind::MoveY, h, {}});
}

void MenuTweener::ScaleTo(GameObject* target, float to, float seconds, EaseType ease) {
  if (!target) return;
  Replace(target, Kind::Scale);
  TweenHandle h = Tweens::Scale(target->transform(), Vec3(to), seconds);
  h.SetEase(ease);
  running_.push_back({Ref<GameObject>(target), Kind::Scale, h, {}});
}

void MenuTweener::ShakeScaleForever(GameObject* target, float cycleSeconds, float strength, int vibrato,
                                    float randomness) {
  if (!target) return;
  Replace(target, Kind::Shake);  // puts the rest scale back before the new shake reads it
  Vec3 rest = target->transform().localScale();
  TweenHandle h = Tweens::ShakeScale(target->transform(), cycleSeconds, strength, vibrato, randomness, true);
  h.SetLoops(-1, LoopType::Restart);
  running_.push_back({Ref<GameObject>(target), Kind::Shake, h, rest});
}

int MenuTweener::RunningCount(const GameObject* target, Kind kind) const {
  return static_cast<int>(std::count_if(running_.begin(), running_.end(), [&](const Running& r) {
    return r.kind == kind && r.target.get() == target && r.handle.IsActive();
  }));
}

void MenuTweener::OnDestroy() {
  // The engine's tween system owns the tweens, so clearing the list alone would not stop them.
  for (auto& r : running_) r.handle.Kill();
  running_.clear();
}

}  // namespace k9
