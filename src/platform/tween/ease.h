// Easing curves: how a tween's progress (0 at its start, 1 at its end) bends on the way. Written once here and
// shared by the tweens, the UI and anything else that wants a curve.
//
// Pure functions without state. The curves are the classic ones: sine, quad, cubic, back (overshoot 1.70158,
// 1.525 times more for in-out), elastic (period 0.3, 0.45 for in-out, amplitude 1) and bounce, each as In, Out
// and InOut; Out is In mirrored, InOut is In for the first half and Out for the second.
#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace k9 {

enum class EaseType {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

// Every curve, in declaration order (for content validation and tests that walk them all).
inline constexpr std::array kAllEaseTypes{
    EaseType::Linear,       EaseType::InSine,    EaseType::OutSine,   EaseType::InOutSine,   EaseType::InQuad,
    EaseType::OutQuad,      EaseType::InOutQuad, EaseType::InCubic,   EaseType::OutCubic,    EaseType::InOutCubic,
    EaseType::InBack,       EaseType::OutBack,   EaseType::InOutBack, EaseType::InElastic,   EaseType::OutElastic,
    EaseType::InOutElastic, EaseType::InBounce,  EaseType::OutBounce, EaseType::InOutBounce,
};

// The eased progress for linear progress `t`; t is clamped to [0, 1], and 0 and 1 map exactly to 0 and 1.
// Back and elastic curves leave [0, 1] in between (that is their overshoot).
float Ease(EaseType type, float t);

// The curve's name as scene content writes it: "Linear", "InSine", ..., "InOutBounce".
std::string_view EaseName(EaseType type);
// The curve named `name` (as EaseName writes it); nullopt for an unknown name, so the loader can log and fall back.
std::optional<EaseType> EaseFromName(std::string_view name);

}  // namespace k9
