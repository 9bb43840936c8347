#include "platform/tween/ease.h"

#include <cmath>
#include <numbers>

namespace k9 {

namespace {

enum class Family { Linear, Sine, Quad, Cubic, Back, Elastic, Bounce };
enum class Shape { In, Out, InOut };

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackOvershootInOut = kBackOvershoot * 1.525f;  // the in-out curve overshoots a little more
constexpr float kElasticPeriod = 0.3f;
constexpr float kElasticPeriodInOut = 0.3f * 1.5f;  // each half is squeezed in time, so the period is stretched

float OutBounce(float t) {
  // Four parabolic hops, each lower than the one before, the last landing on 1.
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// The "In" half of each family; Out and InOut are built from it. `inOut` picks the in-out variant's constants.
float In(Family family, float t, bool inOut) {
  switch (family) {
    case Family::Linear:
      return t;
    case Family::Sine:
      return 1.0f - std::cos(t * kPi / 2.0f);
    case Family::Quad:
      return t * t;
    case Family::Cubic:
      return t * t * t;
    case Family::Back: {
      float s = inOut ? kBackOvershootInOut : kBackOvershoot;
      return (s + 1.0f) * t * t * t - s * t * t;
    }
    case Family::Elastic: {
      // Amplitude 1, so the phase shift is a quarter period and the curve meets 1 exactly at t = 1.
      float p = inOut ? kElasticPeriodInOut : kElasticPeriod;
      float u = t - 1.0f;
      return -std::exp2(10.0f * u) * std::sin((u - p / 4.0f) * 2.0f * kPi / p);
    }
    case Family::Bounce:
      return 1.0f - OutBounce(1.0f - t);
  }
  return t;
}

struct Curve {
  Family family;
  Shape shape;
};

Curve CurveOf(EaseType type) {
  switch (type) {
    case EaseType::Linear:
      return {Family::Linear, Shape::In};
    case EaseType::InSine:
      return {Family::Sine, Shape::In};
    case EaseType::OutSine:
      return {Family::Sine, Shape::Out};
    case EaseType::InOutSine:
      return {Family::Sine, Shape::InOut};
    case EaseType::InQuad:
      return {Family::Quad, Shape::In};
    case EaseType::OutQuad:
      return {Family::Quad, Shape::Out};
    case EaseType::InOutQuad:
      return {Family::Quad, Shape::InOut};
    case EaseType::InCubic:
      return {Family::Cubic, Shape::In};
    case EaseType::OutCubic:
      return {Family::Cubic, Shape::Out};
    case EaseType::InOutCubic:
      return {Family::Cubic, Shape::InOut};
    case EaseType::InBack:
      return {Family::Back, Shape::In};
    case EaseType::OutBack:
      return {Family::Back, Shape::Out};
    case EaseType::InOutBack:
      return {Family::Back, Shape::InOut};
    case EaseType::InElastic:
      return {Family::Elastic, Shape::In};
    case EaseType::OutElastic:
      return {Family::Elastic, Shape::Out};
    case EaseType::InOutElastic:
      return {Family::Elastic, Shape::InOut};
    case EaseType::InBounce:
      return {Family::Bounce, Shape::In};
    case EaseType::OutBounce:
      return {Family::Bounce, Shape::Out};
    case EaseType::InOutBounce:
      return {Family::Bounce, Shape::InOut};
  }
  return {Family::Linear, Shape::In};
}

constexpr std::array<std::string_view, kAllEaseTypes.size()> kNames{
    "Linear",     "InSine",       "OutSine",    "InOutSine", "InQuad",      "OutQuad",   "InOutQuad",
    "InCubic",    "OutCubic",     "InOutCubic", "InBack",    "OutBack",     "InOutBack", "InElastic",
    "OutElastic", "InOutElastic", "InBounce",   "OutBounce", "InOutBounce",
};

// kNames and CurveOf are indexed by the enum's value, so the list of all curves must follow its order.
constexpr bool ListedInDeclarationOrder() {
  for (size_t i = 0; i < kAllEaseTypes.size(); ++i)
    if (static_cast<size_t>(kAllEaseTypes[i]) != i) return false;
  return static_cast<size_t>(EaseType::InOutBounce) + 1 == kAllEaseTypes.size();
}
static_assert(ListedInDeclarationOrder(), "kAllEaseTypes must list every EaseType in declaration order");

}  // namespace

float Ease(EaseType type, float t) {
  // The ends are pinned so that a finished tween lands exactly on its target, whatever rounding the curve has.
  if (!(t > 0.0f)) return 0.0f;  // also catches NaN
  if (t >= 1.0f) return 1.0f;
  Curve c = CurveOf(type);
  switch (c.shape) {
    case Shape::In:
      return In(c.family, t, false);
    case Shape::Out:
      return 1.0f - In(c.family, 1.0f - t, false);
    case Shape::InOut:
      return t < 0.5f ? In(c.family, 2.0f * t, true) / 2.0f : 1.0f - In(c.family, 2.0f - 2.0f * t, true) / 2.0f;
  }
  return t;
}

std::string_view EaseName(EaseType type) {
  auto index = static_cast<size_t>(type);
  return index < kNames.size() ? kNames[index] : std::string_view{};
}

std::optional<EaseType> EaseFromName(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return kAllEaseTypes[i];
  return std::nullopt;
}

}  // namespace k9
