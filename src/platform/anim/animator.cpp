/*
 * Turns named flags and a speed input into a Pose for each enabled Animator. Once a frame the hook
 * set up by AnimSystem walks the shared list that OnEnable and OnDisable maintain and calls
 * Advance: Select derives the wanted state, Enter starts it if it differs, then time, blend and
 * overlay weights move on. ScalePulse stands apart, scaling its own object from Update.
 * RegisterAnimContent builds both components from JSON and runs when an AnimSystem is constructed.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/log/log.h"

namespace k9 {
namespace {

// Animators that are enabled and active, in enabling order; AnimSystem advances them.
std::vector<Animator*>& Live() {
  static std::vector<Animator*> live;
  return live;
}

// The flag names here serve HasFlag and its warning only. Select spells out the flags it tests, so
// a new flag has to be added in both places.
struct KindInfo {
  AnimKind kind;
  const char* name;
  std::array<const char*, 3> flags;  // nullptr-terminated
};
// Generic stays first: Info falls back to this row for a kind not in the table.
constexpr KindInfo kKinds[] = {
    {AnimKind::Generic, "Generic", {nullptr, nullptr, nullptr}},
    {AnimKind::Dog, "Dog", {"Bark", "Attack", "PickBag"}},
    {AnimKind::Suspect, "Suspect", {"Run", "Busted", nullptr}},
    {AnimKind::Officer, "Officer", {"Run", "Aim", nullptr}},
    {AnimKind::CameraRig, "CameraRig", {"DogCamera", nullptr, nullptr}},
};

const KindInfo& Info(AnimKind kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return k;
  return kKinds[0];
}

// Seconds of one cycle of each state, and whether it loops (a non-looping state holds its last pose).
struct StateInfo {
  float length;
  bool loops;
};
// Advance divides by the length, so it must stay above zero.
StateInfo StateTiming(AnimState s) {
  switch (s) {
    case AnimState::Idle:
      return {2.0f, true};
    case AnimState::Walk:
      return {1.0f, true};
    case AnimState::Run:
      return {0.6f, true};
    case AnimState::Bark:
      return {0.6f, false};
    case AnimState::Attack:
      return {1.0f, false};
    case AnimState::PickBag:
      return {3.0f, false};
    case AnimState::Busted:
      return {1.0f, false};
    case AnimState::Aim:
      return {0.5f, false};
    case AnimState::Main:
      return {1.0f, false};
    case AnimState::DogCamera:
      return {1.0f, false};
  }
  return {1.0f, true};
}

// Moves `v` toward `target` by at most `step`.
float Approach(float v, float target, float step) {
  // The min and max stop the value at the target instead of overshooting: 0.9 toward 1 with a step
  // of 0.2 gives 1.
  return v < target ? std::min(target, v + step) : std::max(target, v - step);
}

constexpr float kStandStill = 0.1f;      // metres per second below which a character stands
constexpr float kCameraMoveTime = 1.0f;  // seconds for the menu camera to swing between its two views

}  // namespace

const char* AnimStateName(AnimState state) {
  switch (state) {
    case AnimState::Idle:
      return "Idle";
    case AnimState::Walk:
      return "Walk";
    case AnimState::Run:
      return "Run";
    case AnimState::Bark:
      return "Bark";
    case AnimState::Attack:
      return "Attack";
    case AnimState::PickBag:
      return "PickBag";
    case AnimState::Busted:
      return "Busted";
    case AnimState::Aim:
      return "Aim";
    case AnimState::Main:
      return "Main";
    case AnimState::DogCamera:
      return "DogCamera";
  }
  return "Idle";
}

const char* AnimKindName(AnimKind kind) { return Info(kind).name; }

AnimKind AnimKindFromName(std::string_view name) {
  for (const auto& k : kKinds)
    if (name == k.name) return k.kind;
  return AnimKind::Generic;
}

bool Animator::HasFlag(std::string_view name) const {
  for (const char* f : Info(kind).flags)
    if (f && name == f) return true;
  return false;
}

void Animator::SetBool(std::string_view name, bool value) {
  for (int i = 0; i < flagCount_; ++i)
    if (flags_[static_cast<size_t>(i)].name == name) {
      flags_[static_cast<size_t>(i)].value = value;
      return;
    }
  // Generic has no flags of its own and is exempt. The mark belongs to the Animator, not the name,
  // so a second unknown name is not logged.
  if (kind != AnimKind::Generic && !HasFlag(name) && !warned_) {
    warned_ = true;
    LogWarning(std::string("Animator on ") + (gameObject() ? gameObject()->name : "?") + ": \"" + std::string(name) +
               "\" is not a flag of a " + AnimKindName(kind) + " controller; it changes nothing");
  }
  // There is room for six distinct names; after that a new one is not stored and GetBool returns
  // false for it.
  if (flagCount_ == static_cast<int>(flags_.size())) return;
  Flag& f = flags_[static_cast<size_t>(flagCount_++)];
  f.name = std::string(name);
  f.value = value;
}

bool Animator::GetBool(std::string_view name) const {
  for (int i = 0; i < flagCount_; ++i)
    if (flags_[static_cast<size_t>(i)].name == name) return flags_[static_cast<size_t>(i)].value;
  return false;
}

// The order of the tests is the priority: the first flag that is true wins, and speed matters only
// when none is.
AnimState Animator::Select() const {
  const bool moving = speedInput_ >= kStandStill;
  switch (kind) {
    case AnimKind::Dog:
      if (GetBool("Attack")) return AnimState::Attack;
      if (GetBool("PickBag")) return AnimState::PickBag;
      if (GetBool("Bark")) return AnimState::Bark;
      return moving ? AnimState::Run : AnimState::Idle;
    case AnimKind::Suspect:
      if (GetBool("Busted")) return AnimState::Busted;
      if (GetBool("Run")) return AnimState::Run;
      return moving ? AnimState::Walk : AnimState::Idle;
    case AnimKind::Officer:
      if (GetBool("Aim")) return AnimState::Aim;
      if (GetBool("Run")) return AnimState::Run;
      return moving ? AnimState::Walk : AnimState::Idle;
    case AnimKind::CameraRig:
      return GetBool("DogCamera") ? AnimState::DogCamera : AnimState::Main;
    case AnimKind::Generic:
      break;
  }
  return AnimState::Idle;
}

// Entering during a fade drops the older state: the one just fading in becomes `previous` and the
// blend starts again from 0.
void Animator::Enter(AnimState next, bool fade) {
  pose_.previous = fade ? pose_.state : next;
  pose_.state = next;
  pose_.stateTime = 0;
  pose_.normalizedTime = 0;
  pose_.blend = fade && crossFade > 0 ? 0.0f : 1.0f;
}

// Sets the overlay weights straight to 0 or 1, since Enter leaves them alone and Advance would
// ease them. The gait phase is kept.
void Animator::Rebind() {
  Enter(Select(), false);
  const AnimState s = pose_.state;
  pose_.barkAmount = s == AnimState::Bark;
  pose_.attackAmount = s == AnimState::Attack;
  pose_.pickAmount = s == AnimState::PickBag;
  pose_.handsUp = s == AnimState::Busted;
  pose_.aim = s == AnimState::Aim;
  pose_.cameraAmount = s == AnimState::DogCamera;
}

void Animator::Advance(float dt) {
  // A negative playback speed holds the pose still; it does not play backwards.
  dt = std::max(0.0f, dt * playbackSpeed);
  // A state never ends by its own time: a finished Attack holds its last pose until its flag goes
  // false or, for other kinds, their own flags choose again.
  AnimState next = Select();
  if (next != pose_.state) Enter(next, true);

  Pose& p = pose_;
  p.stateTime += dt;
  StateInfo timing = StateTiming(p.state);
  float n = p.stateTime / timing.length;
  // Run at 1.5 s is 2.5 cycles and reads 0.5; Attack at 1.5 s stays at 1.
  p.normalizedTime = timing.loops ? n - std::floor(n) : std::min(n, 1.0f);
  p.blend = crossFade > 0 ? std::min(1.0f, p.blend + dt / crossFade) : 1.0f;

  // Locomotion: 0 standing, 1 at walking speed, 2 at running speed; the gait phase follows distance.
  p.speed = speedInput_;
  float s = std::max(0.0f, speedInput_);
  // With the default speeds, 0.6 m/s gives 0.5 and 2.6 m/s gives 1 + 1.4 / 2.8 = 1.5. The 1e-3
  // floors avoid dividing by zero when walkSpeed is 0 or both speeds are equal.
  float loco =
      s <= walkSpeed ? s / std::max(walkSpeed, 1e-3f) : 1.0f + (s - walkSpeed) / std::max(runSpeed - walkSpeed, 1e-3f);
  // A Run state never reads below walking: a dog at 0.6 m/s is already in Run, so its 0.5 is
  // raised to 1.
  if (p.state == AnimState::Run) loco = std::max(loco, 1.0f);
  p.locomotion = std::clamp(loco, 0.0f, 2.0f);
  if (strideLength > 0) {
    // At 4 m/s for 0.1 s the character covers 0.4 m, a quarter of a 1.6 m stride, so the phase
    // grows by 0.25.
    float phase = p.runPhase + s * dt / strideLength;
    p.runPhase = phase - std::floor(phase);
  }

  // Overlay amounts ease in and out at the cross-fade rate.
  float step = crossFade > 0 ? dt / crossFade : 1.0f;
  p.barkAmount = Approach(p.barkAmount, p.state == AnimState::Bark ? 1.0f : 0.0f, step);
  p.attackAmount = Approach(p.attackAmount, p.state == AnimState::Attack ? 1.0f : 0.0f, step);
  p.pickAmount = Approach(p.pickAmount, p.state == AnimState::PickBag ? 1.0f : 0.0f, step);
  p.handsUp = Approach(p.handsUp, p.state == AnimState::Busted ? 1.0f : 0.0f, step);
  p.aim = Approach(p.aim, p.state == AnimState::Aim ? 1.0f : 0.0f, step);
  // The camera has its own duration, so its swing continues after `blend` has reached 1.
  p.cameraAmount = Approach(p.cameraAmount, p.state == AnimState::DogCamera ? 1.0f : 0.0f, dt / kCameraMoveTime);
}

void Animator::OnEnable() { Live().push_back(this); }
// The list holds raw pointers, so an Animator has to leave it before it is destroyed.
void Animator::OnDisable() { std::erase(Live(), this); }

AnimSystem::AnimSystem(Engine& engine) : engine_(engine) {
  RegisterAnimContent();
  hook_ = engine_.AddHook(Stage::AfterLateUpdate, [](float dt) {
    // Advance must not enable or disable an Animator: changing the vector here would invalidate
    // the loop's iterators.
    for (Animator* a : Live()) a->Advance(dt);
  });
}

// The engine is held by reference and must outlive this object.
AnimSystem::~AnimSystem() { engine_.RemoveHook(hook_); }

// The scale found here is the base for every later frame, so a scale set by other code while the
// pulse runs is overwritten by Update.
void ScalePulse::OnEnable() {
  Vec3 s = transform()->localScale();
  baseX_ = s.x, baseY_ = s.y, baseZ_ = s.z;
  phase_ = 0;
}

void ScalePulse::OnDisable() { transform()->SetLocalScale(Vec3{baseX_, baseY_, baseZ_}); }

void ScalePulse::Update() {
  phase_ += Time::unscaledDeltaTime * frequency;
  phase_ -= std::floor(phase_);
  // The cosine starts and ends each cycle at rest: with amount 0.15, phase 0 gives 1, 0.25 gives
  // 1.075 and 0.5 gives the peak of 1.15. Working from the base keeps the factor from compounding.
  float k = 1.0f + amount * 0.5f * (1.0f - std::cos(phase_ * 6.2831853f));
  transform()->SetLocalScale(Vec3{baseX_ * k, baseY_ * k, baseZ_});
}

void RegisterAnimContent() {
  Content::RegisterComponent("Animator", [](GameObject& go, const nlohmann::json& f, ContentContext&) {
    auto* a = go.AddComponent<Animator>();
    a->kind = AnimKindFromName(f.value("kind", "Generic"));
    // The current member value is the fallback, so a missing key keeps the class default; a value
    // of the wrong type makes the JSON library throw.
    a->crossFade = f.value("crossFade", a->crossFade);
    a->walkSpeed = f.value("walkSpeed", a->walkSpeed);
    a->runSpeed = f.value("runSpeed", a->runSpeed);
    a->strideLength = f.value("strideLength", a->strideLength);
    // Comes after `kind` is set, so that a CameraRig starts in Main instead of fading there from
    // Idle.
    a->Rebind();
  });
  Content::RegisterComponent("ScalePulse", [](GameObject& go, const nlohmann::json& f, ContentContext&) {
    auto* p = go.AddComponent<ScalePulse>();
    p->amount = f.value("amount", p->amount);
    p->frequency = f.value("frequency", p->frequency);
    p->SetEnabled(f.value("enabled", true));
  });
}

}  // namespace k9
