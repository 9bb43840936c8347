#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"

namespace k9 {
namespace detail {

namespace {

// A sum of float frame deltas lands a hair off round figures (50 frames of 1/50 s add up to a little under 1 s);
// a tween this close to the end of a loop has reached it, so a one-second tween at 50 fps ends on frame 50, not 51.
constexpr double kEndSlack = 1e-6;

uint32_t NextSerial() {
  // One counter for the whole run, so a handle kept from an earlier engine never matches a tween of a later one.
  static uint32_t next = 0;
  if (++next == 0) ++next;  // 0 means "no tween"
  return next;
}

}  // namespace

// What a tween writes to.
enum class TweenChannel : uint8_t { Scale, LocalPosition, LocalAxis, Value, ShakeScale };

// The jitter of a shake: a chain of waypoints, each a random offset roughly opposite the one before; the frame's
// offset lies on the straight line between the two waypoints around it. The first and last waypoints of every
// loop are zero, so each loop starts and ends on the rest value. Waypoints are drawn as they are reached, from the
// engine's seeded generator, so a run with the same seed and frame rate shakes the same way.
struct TweenShake {
  Vec3 strength{0};
  int segments = 2;       // per loop
  float randomness = 90;  // degrees
  bool fadeOut = true;
  int loop = -1;  // the loop the waypoints below belong to
  int segment = 0;
  Vec3 from{0};
  Vec3 to{0};
  Vec3 direction{0};  // of the last waypoint drawn
};

struct TweenRecord {
  uint32_t serial = 0;  // 0: free in the pool
  bool live = false;    // false: ended or killed; the record goes back to the pool at the end of the next pass
  uint64_t bornInPass = 0;
  TweenChannel channel = TweenChannel::Value;
  int axis = 0;
  bool hasTarget = false;  // writes to the transform of `target`, and dies with it
  Ref<GameObject> target;
  bool hasLink = false;  // dies with `link` too (SetLink)
  Ref<GameObject> link;
  std::function<void(float)> setter;
  Vec3 from{0};
  Vec3 to{0};
  bool fromGiven = false;
  double duration = 0;  // seconds of one loop
  double delayLeft = 0;
  double elapsed = 0;  // seconds since the tween began, all loops
  bool begun = false;
  int loops = 1;  // < 0: endless
  int loopsDone = 0;
  LoopType loopType = LoopType::Restart;
  EaseType ease = EaseType::Linear;
  bool realTime = false;
  bool snapping = false;
  bool hasIntId = false;
  int intId = 0;
  bool hasStringId = false;
  std::string stringId;
  std::function<void()> onComplete;
  std::function<void()> onUpdate;
  std::function<void()> onStepComplete;
  TweenShake shake;
};

// What a tween starts with; the fluent setters fill in the rest.
struct TweenDef {
  TweenChannel channel = TweenChannel::Value;
  GameObject* target = nullptr;
  int axis = 0;
  Vec3 to{0};
  float seconds = 0;
  std::optional<Vec3> from;
  std::function<void(float)> setter;
  std::optional<TweenShake> shake;
};

class TweenSystem {
 public:
  TweenHandle Start(TweenDef def);
  // The live tween `handle` refers to, in the installed system; nullptr when there is none.
  static TweenRecord* Lookup(const TweenHandle& handle);
  void Advance(float gameDelta);
  void Kill(TweenRecord& tw, bool complete);
  template <class Pred>
  int KillWhere(Pred pred) {
    int count = 0;
    for (auto& slot : slots_)
      if (slot->live && pred(*slot)) {
        slot->live = false;
        ++count;
      }
    return count;
  }
  int ActiveCount() const {
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](auto& s) { return s->live; }));
  }
  int PoolSize() const { return static_cast<int>(slots_.size()); }

 private:
  TweenRecord* Find(uint32_t slot, uint32_t serial) const {
    if (serial == 0 || slot >= slots_.size()) return nullptr;
    TweenRecord* tw = slots_[slot].get();
    return tw->serial == serial && tw->live ? tw : nullptr;
  }
  uint32_t Acquire();
  void Recycle();
  void Step(TweenRecord& tw, double dt);
  void Finish(TweenRecord& tw);
  void Begin(TweenRecord& tw);
  bool Apply(TweenRecord& tw, Vec3 value);
  static Vec3 ValueAt(TweenRecord& tw, int loop, float progress);
  static Vec3 EndValue(const TweenRecord& tw);
  static bool Notify(TweenRecord& tw, std::function<void()> TweenRecord::*callback);

  // Records live on the heap so that a callback starting new tweens (and growing the vector) cannot move the
  // record whose callback is running.
  std::vector<std::unique_ptr<TweenRecord>> slots_;
  std::vector<uint32_t> free_;
  uint64_t pass_ = 0;
};

namespace {

std::weak_ptr<TweenSystem>& Installed() {
  // Weak, because the engine's hook owns the system: when the engine goes, so does the system, and this expires.
  static std::weak_ptr<TweenSystem> installed;
  return installed;
}

std::shared_ptr<TweenSystem> InstallOn(Engine& engine) {
  if (auto system = Installed().lock()) return system;  // one engine at a time: a live system is this engine's
  auto system = std::make_shared<TweenSystem>();
  engine.AddHook(Stage::Tweens, [system](float dt) { system->Advance(dt); });
  Installed() = system;
  return system;
}

std::shared_ptr<TweenSystem> Require() {
  if (auto system = Installed().lock()) return system;
  if (!Engine::HasCurrent()) {
    LogWarning("a tween was started with no engine running; it is ignored");
    return nullptr;
  }
  return InstallOn(Engine::Current());
}

Transform* TransformOf(const TweenRecord& tw) {
  GameObject* object = tw.target.get();
  return object ? &object->transform() : nullptr;
}

bool TargetGone(const TweenRecord& tw) { return (tw.hasTarget && !tw.target) || (tw.hasLink && !tw.link); }

// Exact at both ends (k = 0 gives a, k = 1 gives b), unlike a + (b - a) * k.
Vec3 Mix(Vec3 a, Vec3 b, float k) { return a * (1.0f - k) + b * k; }

Vec3 RandomDirection() {
  // Uniform over the sphere: an even height, then an even angle around the vertical.
  float z = Random::Range(-1.0f, 1.0f);
  float angle = Random::Range(0.0f, 2.0f * std::numbers::pi_v<float>);
  float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(angle), r * std::sin(angle), z};
}

// `direction` turned by up to `degrees` about a random axis across it.
Vec3 Stray(Vec3 direction, float degrees) {
  if (degrees <= 0.0f) return direction;
  Vec3 axis = glm::cross(direction, RandomDirection());
  if (glm::dot(axis, axis) < 1e-8f) axis = glm::cross(direction, std::abs(direction.x) < 0.9f ? kRight : kUp);
  float angle = glm::radians(Random::Range(-degrees, degrees));
  return glm::normalize(glm::angleAxis(angle, glm::normalize(axis)) * direction);
}

// `direction` kept to the axes that have a strength, so that a shake of X alone spends all of itself on X.
Vec3 OnShakenAxes(Vec3 direction, Vec3 strength) {
  Vec3 axes(strength.x != 0 ? 1.0f : 0.0f, strength.y != 0 ? 1.0f : 0.0f, strength.z != 0 ? 1.0f : 0.0f);
  Vec3 kept = direction * axes;
  float length = glm::length(kept);
  if (length > 1e-4f) return kept / length;
  float count = glm::dot(axes, axes);
  return count > 0 ? axes / std::sqrt(count) : Vec3(0);
}

Vec3 ShakeWaypoint(TweenShake& s, int index) {
  if (index >= s.segments) return Vec3(0);  // the rest value closes every loop
  Vec3 drawn = index == 1 ? RandomDirection() : Stray(-s.direction, s.randomness);
  s.direction = OnShakenAxes(drawn, s.strength);
  float fade = s.fadeOut ? 1.0f - static_cast<float>(index) / static_cast<float>(s.segments) : 1.0f;
  return s.direction * s.strength * fade;
}

Vec3 ShakeOffset(TweenShake& s, int loop, float progress) {
  if (s.loop != loop) {
    s.loop = loop;
    s.segment = 0;
    s.from = Vec3(0);
    s.to = ShakeWaypoint(s, 1);
  }
  float position = progress * static_cast<float>(s.segments);
  int segment = std::min(s.segments - 1, static_cast<int>(position));
  while (s.segment < segment) {
    s.from = s.to;
    ++s.segment;
    s.to = ShakeWaypoint(s, s.segment + 1);
  }
  return Mix(s.from, s.to, std::clamp(position - static_cast<float>(s.segment), 0.0f, 1.0f));
}

}  // namespace

TweenHandle TweenSystem::Start(TweenDef def) {
  uint32_t slot = Acquire();
  TweenRecord& tw = *slots_[slot];
  tw.serial = NextSerial();
  tw.live = true;
  tw.bornInPass = pass_;  // a tween started during a pass waits for the next one
  tw.channel = def.channel;
  tw.axis = def.axis;
  tw.to = def.to;
  tw.duration = std::max(0.0, static_cast<double>(def.seconds));  // also turns NaN into 0
  if (def.target) {
    tw.hasTarget = true;
    tw.target = def.target;
  }
  if (def.from) {
    tw.from = *def.from;
    tw.fromGiven = true;
  }
  tw.setter = std::move(def.setter);
  if (def.shake) tw.shake = *def.shake;
  return TweenHandle(slot, tw.serial);
}

TweenRecord* TweenSystem::Lookup(const TweenHandle& handle) {
  // The system outlives this call: the engine's hook holds it, and no engine goes away inside a tween call.
  auto system = Installed().lock();
  return system ? system->Find(handle.slot_, handle.serial_) : nullptr;
}

uint32_t TweenSystem::Acquire() {
  if (!free_.empty()) {
    uint32_t slot = free_.back();
    free_.pop_back();
    return slot;
  }
  slots_.push_back(std::make_unique<TweenRecord>());
  free_.reserve(slots_.size());  // so that recycling never allocates
  return static_cast<uint32_t>(slots_.size() - 1);
}

void TweenSystem::Recycle() {
  for (size_t i = 0; i < slots_.size(); ++i) {
    TweenRecord& tw = *slots_[i];
    if (tw.live || tw.serial == 0) continue;
    // The old callbacks die after the record is back in the pool, so whatever their captures do on the way out
    // (start or kill tweens) finds the pool in order.
    TweenRecord old = std::move(tw);
    tw = TweenRecord{};
    free_.push_back(static_cast<uint32_t>(i));
  }
}

void TweenSystem::Advance(float gameDelta) {
  ++pass_;
  const float realDelta = Time::unscaledDeltaTime;
  const size_t count = slots_.size();  // records added by callbacks of this pass wait for the next
  for (size_t i = 0; i < count; ++i) {
    TweenRecord& tw = *slots_[i];
    if (!tw.live || tw.bornInPass == pass_) continue;
    Step(tw, tw.realTime ? realDelta : gameDelta);
  }
  Recycle();
}

void TweenSystem::Step(TweenRecord& tw, double dt) {
  if (TargetGone(tw)) {
    tw.live = false;  // its object was destroyed: dropped quietly, no completion
    return;
  }
  if (tw.delayLeft > 0) {
    tw.delayLeft -= dt;
    if (tw.delayLeft > kEndSlack) return;
    dt = std::max(0.0, -tw.delayLeft);  // the part of the frame after the delay counts towards the tween
    tw.delayLeft = 0;
  }
  if (!tw.begun) Begin(tw);
  tw.elapsed += dt;
  if (tw.duration <= 0 || (tw.loops > 0 && tw.elapsed >= tw.duration * tw.loops - kEndSlack)) {
    Finish(tw);
    return;
  }
  int loop = static_cast<int>(std::floor((tw.elapsed + kEndSlack) / tw.duration));
  while (tw.loopsDone < loop) {
    ++tw.loopsDone;
    if (!Notify(tw, &TweenRecord::onStepComplete)) return;
  }
  double progress = std::clamp((tw.elapsed - loop * tw.duration) / tw.duration, 0.0, 1.0);
  if (!Apply(tw, ValueAt(tw, loop, static_cast<float>(progress)))) return;
  Notify(tw, &TweenRecord::onUpdate);
}

void TweenSystem::Finish(TweenRecord& tw) {
  if (!Apply(tw, EndValue(tw))) return;
  if (!Notify(tw, &TweenRecord::onUpdate)) return;
  int loops = std::max(1, tw.loops);  // an endless tween of no length ends at once
  while (tw.loopsDone < loops) {
    ++tw.loopsDone;
    if (!Notify(tw, &TweenRecord::onStepComplete)) return;
  }
  tw.live = false;  // before the completion, so that it may start a new tween on the same object
  std::function<void()> done = std::move(tw.onComplete);
  tw.onComplete = nullptr;
  if (done) done();
}

void TweenSystem::Kill(TweenRecord& tw, bool complete) {
  if (!tw.live) return;
  if (!complete) {
    tw.live = false;
    return;
  }
  if (!tw.begun) Begin(tw);
  if (!Apply(tw, EndValue(tw))) return;
  tw.live = false;
  std::function<void()> done = std::move(tw.onComplete);
  tw.onComplete = nullptr;
  if (done) done();
}

void TweenSystem::Begin(TweenRecord& tw) {
  tw.begun = true;
  if (tw.fromGiven) return;
  // Read the start value now rather than at creation, so that a delayed tween starts where the one before it left.
  Transform* t = TransformOf(tw);
  if (!t) return;
  switch (tw.channel) {
    case TweenChannel::Scale:
    case TweenChannel::ShakeScale:
      tw.from = t->localScale();
      break;
    case TweenChannel::LocalPosition:
      tw.from = t->localPosition();
      break;
    case TweenChannel::LocalAxis:
      tw.from[tw.axis] = t->localPosition()[tw.axis];
      break;
    case TweenChannel::Value:
      break;
  }
}

bool TweenSystem::Apply(TweenRecord& tw, Vec3 value) {
  if (TargetGone(tw)) {
    tw.live = false;
    return false;
  }
  if (tw.snapping) value = glm::round(value);
  switch (tw.channel) {
    case TweenChannel::Scale:
    case TweenChannel::ShakeScale:
      TransformOf(tw)->SetLocalScale(value);
      break;
    case TweenChannel::LocalPosition:
      TransformOf(tw)->SetLocalPosition(value);
      break;
    case TweenChannel::LocalAxis: {
      Transform* t = TransformOf(tw);
      Vec3 at = t->localPosition();
      at[tw.axis] = value[tw.axis];
      t->SetLocalPosition(at);
      break;
    }
    case TweenChannel::Value:
      if (tw.setter) tw.setter(value.x);
      break;
  }
  return tw.live;  // a setter may have killed its own tween
}

Vec3 TweenSystem::ValueAt(TweenRecord& tw, int loop, float progress) {
  if (tw.channel == TweenChannel::ShakeScale) return tw.from + ShakeOffset(tw.shake, loop, progress);
  bool backwards = tw.loopType == LoopType::Yoyo && loop % 2 == 1;
  return Mix(tw.from, tw.to, Ease(tw.ease, backwards ? 1.0f - progress : progress));
}

Vec3 TweenSystem::EndValue(const TweenRecord& tw) {
  if (tw.channel == TweenChannel::ShakeScale) return tw.from;
  bool endsBack = tw.loopType == LoopType::Yoyo && tw.loops > 0 && tw.loops % 2 == 0;
  return endsBack ? tw.from : tw.to;
}

bool TweenSystem::Notify(TweenRecord& tw, std::function<void()> TweenRecord::*callback) {
  // Moved out while it runs, so that a callback which sets a new callback of the same kind does not destroy
  // itself mid-call. Moving a std::function does not allocate.
  if (!(tw.*callback)) return tw.live;
  std::function<void()> fn = std::move(tw.*callback);
  tw.*callback = nullptr;
  fn();
  if (!(tw.*callback)) tw.*callback = std::move(fn);
  return tw.live;
}

}  // namespace detail

// -------------------------------------------------------------------------------------------------------------
// Handles

using detail::TweenRecord;
using detail::TweenSystem;

bool TweenHandle::IsActive() const { return TweenSystem::Lookup(*this) != nullptr; }

void TweenHandle::Kill(bool complete) {
  auto system = detail::Installed().lock();
  if (!system) return;
  if (TweenRecord* tw = TweenSystem::Lookup(*this)) system->Kill(*tw, complete);
}

TweenHandle& TweenHandle::SetEase(EaseType ease) {
  if (TweenRecord* tw = TweenSystem::Lookup(*this)) tw->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::SetLoops(int count, LoopType type) {
  if (TweenRecord* tw = TweenSystem::Lookup(*this)) {
    tw->loops = count < 0 ? -1 : std::max(1, count);
    tw->loopType = type;
  }
  return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (TweenRecord* tw = TweenSystem::Lookup(*this); tw && !tw->begun)
    tw->delayLeft = std::max(0.0, static_cast<double>(seconds));
  return *this;
}

TweenHandle& TweenHandle::SetId(int id) {
  if (TweenRecord* tw = TweenSystem::Lookup(*this)) {
    tw->hasIntId = true;
    tw->intId = id;
  }
  return *this;
}

TweenHandle& TweenHandle::SetId(std::string_view id) {
  if (TweenRecord* tw = TweenSystem::Lookup(*this)) {
    tw->hasStringId = true;
    tw->stringId.assign(id);
  }
  return *this;
}

TweenHandle& TweenHandle::SetRealTime(bool realTime) {
  if (TweenRecord* tw = TweenSystem::Lookup(*this)) tw->realTime = realTime;
  return *this;
}

TweenHandle& TweenHandle::SetSnapping(bool snapping) {
  if (TweenRecord* tw = TweenSystem::Lookup(*this)) tw->snapping = snapping;
  return *this;
}

TweenHandle& TweenHandle::SetFrom(Vec3 from) {
  if (TweenRecord* tw = TweenSystem::Lookup(*this)) {
    tw->from = from;
    tw->fromGiven = true;
  }
  return *this;
}

TweenHandle& TweenHandle::SetFrom(float from) { return SetFrom(Vec3(from)); }

TweenHandle& TweenHandle::SetLink(GameObject& object) {
  if (TweenRecord* tw = TweenSystem::Lookup(*this)) {
    tw->hasLink = true;
    tw->link = &object;
  }
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  if (TweenRecord* tw = TweenSystem::Lookup(*this)) tw->onComplete = std::move(fn);
  return *this;
}

TweenHandle& TweenHandle::OnUpdate(std::function<void()> fn) {
  if (TweenRecord* tw = TweenSystem::Lookup(*this)) tw->onUpdate = std::move(fn);
  return *this;
}

TweenHandle& TweenHandle::OnStepComplete(std::function<void()> fn) {
  if (TweenRecord* tw = TweenSystem::Lookup(*this)) tw->onStepComplete = std::move(fn);
  return *this;
}

// -------------------------------------------------------------------------------------------------------------
// Starting and stopping

namespace Tweens {

namespace {

TweenHandle Start(detail::TweenDef def) {
  auto system = detail::Require();
  return system ? system->Start(std::move(def)) : TweenHandle{};
}

TweenHandle MoveAxis(Transform& transform, int axis, float to, float seconds) {
  return Start({.channel = detail::TweenChannel::LocalAxis,
                .target = transform.gameObject(),
                .axis = axis,
                .to = Vec3(to),
                .seconds = seconds});
}

template <class Pred>
int KillWhere(Pred pred) {
  auto system = detail::Installed().lock();
  return system ? system->KillWhere(pred) : 0;
}

}  // namespace

void Install(Engine& engine) { detail::InstallOn(engine); }

TweenHandle Scale(Transform& transform, Vec3 to, float seconds) {
  return Start(
      {.channel = detail::TweenChannel::Scale, .target = transform.gameObject(), .to = to, .seconds = seconds});
}

TweenHandle MoveLocal(Transform& transform, Vec3 to, float seconds) {
  return Start(
      {.channel = detail::TweenChannel::LocalPosition, .target = transform.gameObject(), .to = to, .seconds = seconds});
}

TweenHandle MoveLocalX(Transform& transform, float to, float seconds) { return MoveAxis(transform, 0, to, seconds); }
TweenHandle MoveLocalY(Transform& transform, float to, float seconds) { return MoveAxis(transform, 1, to, seconds); }
TweenHandle MoveLocalZ(Transform& transform, float to, float seconds) { return MoveAxis(transform, 2, to, seconds); }

TweenHandle Value(float from, float to, float seconds, std::function<void(float)> setter) {
  return Start({.channel = detail::TweenChannel::Value,
                .to = Vec3(to),
                .seconds = seconds,
                .from = Vec3(from),
                .setter = std::move(setter)});
}

TweenHandle ShakeScale(Transform& transform, float seconds, Vec3 strength, int vibrato, float randomness,
                       bool fadeOut) {
  detail::TweenShake shake;
  shake.strength = strength;
  // At least one waypoint away from rest, so that even a short or slow shake moves.
  shake.segments = std::max(2, static_cast<int>(std::lround(std::max(0.0f, seconds) * static_cast<float>(vibrato))));
  shake.randomness = std::clamp(randomness, 0.0f, 180.0f);
  shake.fadeOut = fadeOut;
  return Start({.channel = detail::TweenChannel::ShakeScale,
                .target = transform.gameObject(),
                .seconds = seconds,
                .shake = shake});
}

TweenHandle ShakeScale(Transform& transform, float seconds, float strength, int vibrato, float randomness,
                       bool fadeOut) {
  return ShakeScale(transform, seconds, Vec3(strength), vibrato, randomness, fadeOut);
}

int Kill(int id) {
  return KillWhere([id](const TweenRecord& tw) { return tw.hasIntId && tw.intId == id; });
}

int Kill(std::string_view id) {
  return KillWhere([id](const TweenRecord& tw) { return tw.hasStringId && tw.stringId == id; });
}

int KillTarget(const GameObject& object) {
  return KillWhere([&object](const TweenRecord& tw) {
    return (tw.hasTarget && tw.target.get() == &object) || (tw.hasLink && tw.link.get() == &object);
  });
}

int KillTarget(const Transform& transform) { return KillTarget(*transform.gameObject()); }

int KillAll() {
  return KillWhere([](const TweenRecord&) { return true; });
}

int ActiveCount() {
  auto system = detail::Installed().lock();
  return system ? system->ActiveCount() : 0;
}

int PoolSize() {
  auto system = detail::Installed().lock();
  return system ? system->PoolSize() : 0;
}

}  // namespace Tweens

}  // namespace k9
