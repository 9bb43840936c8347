/*
 * Restarts its clock on each enable and writes the alpha at once, so the last fade's end value is
 * not left standing until the next Update.
 */
#include "mission/fade_overlay.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/ui/widgets.h"

namespace k9 {

void FadeOverlay::OnEnable() {
  elapsed_ = 0;
  Apply();
}

void FadeOverlay::Update() {
  elapsed_ += Time::deltaTime;
  Apply();
}

float FadeOverlay::alpha() const {
  if (duration <= 0) return to;
  float t = std::clamp(elapsed_ / duration, 0.0f, 1.0f);
  // Smoothstep, level at both ends: 0.25 becomes about 0.156.
  t = t * t * (3 - 2 * t);
  return from + (to - from) * t;
}

void FadeOverlay::Apply() {
  if (auto* image = gameObject()->GetComponent<Image>()) image->color.a = alpha();
}

}  // namespace k9
