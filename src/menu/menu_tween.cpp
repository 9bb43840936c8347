#include "menu/menu_tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"

namespace k9 {
namespace {

constexpr float kPi = 3.14159265f;

struct EaseName {
  const char* name;
  MenuEase ease;
};
constexpr EaseName kEaseNames[] = {{"Linear", MenuEase::Linear},   {"InQuad", MenuEase::InQuad},
                                   {"OutQuad", MenuEase::OutQuad}, {"InOutQuad", MenuEase::InOutQuad},
                                   {"InCubic", MenuEase::InCubic}, {"OutCubic", MenuEase::OutCubic},
                                   {"InBack", MenuEase::InBack},   {"OutBack", MenuEase::OutBack}};

}  // namespace

MenuEase MenuEaseFromName(std::string_view name, MenuEase fallback) {
  for (const auto& e : kEaseNames)
    if (name == e.name) return e.ease;
  return fallback;
}

float MenuEaseApply(MenuEase ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float s = 1.70158f;  // the usual Back overshoot
  switch (ease) {
    case MenuEase::Linear: return t;
    case MenuEase::InQuad: return t * t;
    case MenuEase::OutQuad: return t * (2 - t);
    case MenuEase::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case MenuEase::InCubic: return t * t * t;
    case MenuEase::OutCubic: {
      float u = t - 1;
      return u * u * u + 1;
    }
    case MenuEase::InBack: return t * t * ((s + 1) * t - s);
    case MenuEase::OutBack: {
      float u = t - 1;
      return u * u * ((s + 1) * u + s) + 1;
    }
  }
  return t;
}

void MenuTweener::Remove(GameObject* target, Kind kind) {
  for (auto& t : tweens_) {
    if (t.done || t.kind != kind || t.target.get() != target) continue;
    if (kind == Kind::Shake && t.target) t.target->transform().localScale = t.rest;
    t.done = true;
  }
}

void MenuTweener::MoveY(GameObject* target, float to, float seconds, MenuEase ease, bool snap) {
  if (!target) return;
  Remove(target, Kind::MoveY);
  Tween t;
  t.kind = Kind::MoveY;
  t.target = Ref<GameObject>(target);
  t.from = target->transform().localPosition.y;
  t.to = to;
  t.duration = seconds;
  t.ease = ease;
  t.snap = snap;
  tweens_.push_back(t);
}

void MenuTweener::ScaleTo(GameObject* target, float to, float seconds, MenuEase ease) {
  if (!target) return;
  Remove(target, Kind::Scale);
  Tween t;
  t.kind = Kind::Scale;
  t.target = Ref<GameObject>(target);
  t.from = target->transform().localScale.x;
  t.to = to;
  t.duration = seconds;
  t.ease = ease;
  tweens_.push_back(t);
}

void MenuTweener::ShakeScaleForever(GameObject* target, float cycleSeconds, float strength, int vibrato,
                                    float randomness) {
  if (!target) return;
  Remove(target, Kind::Shake);  // puts the rest scale back before the new shake reads it
  Tween t;
  t.kind = Kind::Shake;
  t.target = Ref<GameObject>(target);
  t.rest = target->transform().localScale;
  t.duration = std::max(cycleSeconds, 0.01f);
  t.strength = strength;
  t.vibrato = std::max(1, static_cast<int>(std::lround(static_cast<float>(vibrato) * t.duration)));
  t.randomness = randomness;
  t.lastAngle = Random::Range(0.0f, 360.0f);
  PickNextShakePoint(t);
  tweens_.push_back(t);
}

void MenuTweener::Kill(GameObject* target) {
  Remove(target, Kind::MoveY);
  Remove(target, Kind::Scale);
  Remove(target, Kind::Shake);
}

int MenuTweener::RunningCount(const GameObject* target, Kind kind) const {
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [&](const Tween& t) {
    return !t.done && t.kind == kind && t.target.get() == target;
  }));
}

// The shake moves between points: point k of a cycle has strength × (1 − k / n), so the cycle fades out and its
// last point is the rest scale. Each direction turns about half a circle from the last, give or take
// `randomness` degrees, which is what makes it read as a shake rather than a drift.
void MenuTweener::PickNextShakePoint(Tween& t) {
  t.prevOffset = t.nextOffset;
  int k = t.step + 1;
  if (k >= t.vibrato) {
    t.nextOffset = {0, 0};
    return;
  }
  float fade = 1.0f - static_cast<float>(k) / static_cast<float>(t.vibrato);
  t.lastAngle = t.lastAngle - 180.0f + Random::Range(-t.randomness, t.randomness);
  float a = t.lastAngle * kPi / 180.0f;
  t.nextOffset = {std::cos(a) * t.strength * fade, std::sin(a) * t.strength * fade};
}

void MenuTweener::Apply(Tween& t) {
  Transform& tr = t.target->transform();
  switch (t.kind) {
    case Kind::MoveY: {
      float f = MenuEaseApply(t.ease, t.duration > 0 ? t.elapsed / t.duration : 1.0f);
      float y = t.from + (t.to - t.from) * f;
      tr.localPosition.y = t.snap ? std::round(y) : y;
      break;
    }
    case Kind::Scale: {
      float f = MenuEaseApply(t.ease, t.duration > 0 ? t.elapsed / t.duration : 1.0f);
      tr.localScale = Vec3(t.from + (t.to - t.from) * f);
      break;
    }
    case Kind::Shake: {
      float segment = t.duration / static_cast<float>(t.vibrato);
      float f = std::clamp((t.elapsed - segment * static_cast<float>(t.step)) / segment, 0.0f, 1.0f);
      Vec2 o{t.prevOffset.x + (t.nextOffset.x - t.prevOffset.x) * f,
             t.prevOffset.y + (t.nextOffset.y - t.prevOffset.y) * f};
      tr.localScale = Vec3{t.rest.x + o.x, t.rest.y + o.y, t.rest.z};
      break;
    }
  }
}

void MenuTweener::Update() {
  float dt = Time::deltaTime;
  // Index loop: a completion never adds tweens here, but the vector is compacted only after the pass.
  for (size_t i = 0; i < tweens_.size(); ++i) {
    Tween& t = tweens_[i];
    if (t.done) continue;
    if (!t.target) {
      t.done = true;
      continue;
    }
    t.elapsed += dt;
    if (t.kind == Kind::Shake) {
      float segment = t.duration / static_cast<float>(t.vibrato);
      while (t.elapsed >= segment * static_cast<float>(t.step + 1)) {
        ++t.step;
        if (t.step >= t.vibrato) {  // the cycle ends on the rest scale; the next starts at once
          t.elapsed -= t.duration;
          t.step = 0;
          t.nextOffset = {0, 0};
        }
        PickNextShakePoint(t);
      }
      Apply(t);
      continue;
    }
    if (t.elapsed >= t.duration) {
      t.elapsed = t.duration;
      t.done = true;
    }
    Apply(t);
  }
  std::erase_if(tweens_, [](const Tween& t) { return t.done; });
}

void MenuTweener::OnDestroy() { tweens_.clear(); }

}  // namespace k9
