/*
 * Animates an object's scale or local x in real time. Scale and LocalX capture the starting value
 * and hand an apply function to Start, which raises the generation number of that object and
 * property and launches the Run coroutine on the owner. Run applies one eased step a frame and
 * ends early when the stored number is no longer its own. Scale and x have separate numbers, so
 * they can run together.
 */
#include "mission_ui/ui_tween.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"

namespace k9 {

float EaseValue(Ease ease, float t) {
  // The last frame usually overshoots: 0.41 s of a 0.4 s tween gives 1.025. Clamping to 1 makes
  // the tween end on its target.
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float kBack = 1.70158f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - (1 - t) * (1 - t) * (1 - t);
    // Dips below 0 at first: t = 0.5 gives 0.25 × (1.351 − 1.702), about −0.088. OutBack mirrors
    // it and gives about 1.088 there.
    case Ease::InBack: return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack: {
      float u = t - 1;
      return 1 + u * u * ((kBack + 1) * u + kBack);
    }
  }
  return t;
}

Ease EaseFromName(std::string_view name, Ease fallback) {
  struct Entry {
    const char* name;
    Ease ease;
  };
  static const Entry entries[] = {{"Linear", Ease::Linear},       {"InQuad", Ease::InQuad},
                                  {"OutQuad", Ease::OutQuad},     {"InOutQuad", Ease::InOutQuad},
                                  {"InCubic", Ease::InCubic},     {"OutCubic", Ease::OutCubic},
                                  {"InBack", Ease::InBack},       {"OutBack", Ease::OutBack}};
  for (const Entry& e : entries)
    if (name == e.name) return e.ease;
  return fallback;
}

namespace {

// The latest tween of each (object, property): an older tween sees a newer generation and stops.
enum class Property { Scale, LocalX };
// The pointer serves only as an identity and is not dereferenced; Run reaches the object through
// its Ref.
struct Key {
  const GameObject* object;
  Property property;
  bool operator==(const Key&) const = default;
};
struct KeyHash {
  size_t operator()(const Key& k) const { return std::hash<const void*>()(k.object) ^ static_cast<size_t>(k.property); }
};
std::unordered_map<Key, unsigned, KeyHash>& Generations() {
  static std::unordered_map<Key, unsigned, KeyHash> map;
  return map;
}

template <class Apply>
Routine Run(Ref<GameObject> target, Key key, unsigned generation, float seconds, Ease ease, Apply apply) {
  float elapsed = 0;
  while (elapsed < seconds) {
    co_await NextFrame{};
    // The object may have been destroyed while the routine was suspended, so the handle is
    // resolved again after every wait.
    GameObject* go = target.get();
    if (!go || Generations()[key] != generation) co_return;
    elapsed += Time::unscaledDeltaTime;
    apply(*go, EaseValue(ease, elapsed / seconds));
  }
  // Removes the finished entry so the map does not keep it, but only if the number is still this
  // tween's; otherwise a newer tween would lose its own.
  if (Generations()[key] == generation) Generations().erase(key);
}

template <class Apply>
void Start(Component& owner, GameObject* target, Property property, float seconds, Ease ease, Apply apply) {
  if (!target) return;
  Key key{target, property};
  unsigned generation = ++Generations()[key];
  // Applying the end value here also keeps Run from dividing by a zero duration.
  if (seconds <= 0) {
    apply(*target, 1.0f);
    Generations().erase(key);
    return;
  }
  owner.StartRoutine("UITween", Run(Ref<GameObject>(target), key, generation, seconds, ease, std::move(apply)));
}

}  // namespace

namespace UITween {

void Scale(Component& owner, GameObject* target, Vec3 to, float seconds, Ease ease) {
  if (!target) return;
  // Read at the call, so a pop-out that interrupts a pop-in continues from the current size. From
  // 1 to 0 with InBack, the halfway scale is about 1.088: the panel swells before it shrinks.
  Vec3 from = target->transform().localScale;
  Start(owner, target, Property::Scale, seconds, ease,
        [from, to](GameObject& go, float k) { go.transform().localScale = from + (to - from) * k; });
}

void LocalX(Component& owner, GameObject* target, float x, float seconds, Ease ease, bool snap) {
  if (!target) return;
  float from = target->transform().localPosition.x;
  Start(owner, target, Property::LocalX, seconds, ease, [from, x, snap](GameObject& go, float k) {
    // Each step is computed from the unrounded start, so rounding errors do not add up. With snap,
    // a fractional target also ends rounded.
    float v = from + (x - from) * k;
    go.transform().localPosition.x = snap ? std::round(v) : v;
  });
}

}  // namespace UITween
}  // namespace k9
