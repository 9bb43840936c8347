#include "mission/bubble_fast_mine.h"

#include "platform/core/game_object.h"

#if __has_include("platform/tween/tween.h")
#include "platform/tween/tween.h"

namespace k9 {
namespace {
// Tween tags unique to each breathing element, so that disabling one cancels only its own two tweens.
int32_t NextTag() {
  static int32_t next = 0x42460000;
  return ++next;
}
}  // namespace

void BubbleFastMine::OnEnable() {
  if (id1 == 0) id1 = NextTag();
  if (id2 == 0) id2 = NextTag();
  Shrink();
}

void BubbleFastMine::OnDisable() {
  Tweens::Kill(id1);
  Tweens::Kill(id2);
}

void BubbleFastMine::Shrink() {
  Transform& t = *transform();
  Tweens::Scale(t, t.localScale() * kShrink, kStepSeconds)
      .SetEase(EaseType::InOutSine)
      .SetRealTime()
      .SetId(id1)
      .OnComplete([this] { Grow(); });
}

void BubbleFastMine::Grow() {
  Transform& t = *transform();
  Tweens::Scale(t, t.localScale() * kGrow, kStepSeconds)
      .SetEase(EaseType::InOutSine)
      .SetRealTime()
      .SetId(id2)
      .OnComplete([this] { Shrink(); });
}

}  // namespace k9
#else
// Until the tween module is merged: the same two steps run by a routine on real time.
#include <cmath>

#include "platform/core/time.h"

namespace k9 {
namespace {
float InOutSine(float t) { return -(std::cos(3.14159265f * t) - 1) / 2; }

Routine ScaleStep(Transform& t, float factor, float seconds) {
  Vec3 from = t.localScale(), to = t.localScale() * factor;
  for (float elapsed = 0; elapsed < seconds;) {
    co_await NextFrame{};
    elapsed += Time::unscaledDeltaTime;
    t.SetLocalScale(from + (to - from) * InOutSine(std::min(elapsed / seconds, 1.0f)));
  }
}
}  // namespace

void BubbleFastMine::OnEnable() { Shrink(); }
void BubbleFastMine::OnDisable() { StopRoutine("Pulse"); }

void BubbleFastMine::Shrink() {
  struct Loop {
    static Routine Run(BubbleFastMine* self) {
      for (;;) {
        co_await ScaleStep(*self->transform(), kShrink, kStepSeconds);
        co_await ScaleStep(*self->transform(), kGrow, kStepSeconds);
      }
    }
  };
  StartRoutine("Pulse", Loop::Run(this));
}

void BubbleFastMine::Grow() {}

}  // namespace k9
#endif
