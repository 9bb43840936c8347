// The character controllers: the stick-driven runner on a rigid body, and the walker to a target point.
#include "platform/character/character.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/physics.h"

namespace k9 {
namespace {

// Turns `from` toward `to` about the vertical by at most `maxDegrees`.
Quat TurnToward(Quat from, Quat to, float maxDegrees) {
  float angle = glm::degrees(glm::angle(glm::normalize(glm::inverse(from) * to)));
  if (angle <= maxDegrees || angle < 1e-3f) return to;
  return glm::normalize(glm::slerp(from, to, maxDegrees / angle));
}

Vec3 Flatten(Vec3 v) {
  v.y = 0;
  float len = glm::length(v);
  return len > 1e-6f ? v / len : Vec3{0, 0, 0};
}

}  // namespace

void ThirdPersonController::Awake() {
  GameObject* go = gameObject();
  if (!go->GetComponent<CapsuleCollider>()) {
    // A dog-sized capsule lying along its body: 0.3 m radius, 1.1 m nose to tail, standing on the ground.
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.3f);
    capsule->SetHeight(1.1f);
    capsule->SetDirection(2);
    capsule->SetCenter({0, 0.3f, 0});
  }
  if (auto* capsule = go->GetComponent<CapsuleCollider>()) capsule->SetFriction(0);  // walls slide, floors don't brake
  RigidBody* body = go->GetComponent<RigidBody>();
  if (!body) body = go->AddComponent<RigidBody>();
  body->mass = std::max(body->mass, 1.0f);
  // The controller turns the character itself; the simulation must not tip it over.
  body->constraints = body->constraints | FreezeRotation;
}

void ThirdPersonController::FixedUpdate() {
  // The object's first rigid body, as GetComponent finds it; kept while it lives (looked up again once it is gone).
  if (!body_) body_ = GetComponent<RigidBody>();
  RigidBody* body = body_.get();
  if (!body) return;
  Vec2 axes = axisSource ? axisSource() : Vec2{horizontal, vertical};
  axes = glm::clamp(axes, Vec2{-1, -1}, Vec2{1, 1});
  const float stick = glm::length(axes);
  if (stick < deadZone) {
    held_ = false;
  } else {
    const Vec2 way = axes / stick;
    if (!held_ || glm::dot(way, latchedStick_) < std::cos(glm::radians(kRelatchDegrees))) {
      held_ = true;
      latchedStick_ = way;
      latchedDrift_ = cameraDrift ? cameraDrift() : 0.0f;
    }
  }
  const Vec3 forward = inputForward();
  const Vec3 right{forward.z, 0, -forward.x};
  Vec3 move = forward * axes.y + right * axes.x;
  float amount = std::min(1.0f, glm::length(move));
  if (amount < deadZone) amount = 0;
  move_ = amount > 0 ? glm::normalize(move) * amount : Vec3{0, 0, 0};

  const float dt = Time::fixedDeltaTime;
  Transform& t = *transform();
  if (amount > 0) t.SetRotation(TurnToward(t.rotation(), LookRotation(move_), turnSpeed * dt));
  // Ground speed follows the stick along where the character faces, so it runs the way it has turned.
  float target = runSpeed * amount;
  drive_ =
      drive_ < target ? std::min(target, drive_ + acceleration * dt) : std::max(target, drive_ - acceleration * dt);
  Vec3 v = body->velocity();  // after the last step: what the body really managed (walls stop it)
  speed_ = std::sqrt(v.x * v.x + v.z * v.z);
  Vec3 ground = Flatten(t.forward()) * drive_;
  body->SetVelocity({ground.x, v.y, ground.z});
}

float ThirdPersonController::CameraYaw() const {
  Transform* cam = camera();
  if (!cam) return 0;
  Vec3 forward = Flatten(cam->forward());
  if (forward == Vec3{0, 0, 0}) forward = Flatten(cam->up());  // a camera looking straight down
  return forward == Vec3{0, 0, 0} ? 0.0f : std::atan2(forward.x, forward.z);
}

float ThirdPersonController::FrameYaw() const {
  if (!camera()) return 0;
  // The camera's heading less what it has turned by itself since the latch: the latched heading plus only the
  // player's own turns of the view.
  if (held_ && cameraDrift) return CameraYaw() - (cameraDrift() - latchedDrift_);
  return CameraYaw();
}

Vec3 ThirdPersonController::inputForward() const {
  const float yaw = FrameYaw();
  return {std::sin(yaw), 0, std::cos(yaw)};
}

void WalkToTarget::Awake() {
  NavAgent* a = GetComponent<NavAgent>();
  if (!a) a = gameObject()->AddComponent<NavAgent>();
  agent_ = a;
}

void WalkToTarget::OnEnable() { asked_ = false; }

void WalkToTarget::SetTarget(Transform* target) {
  target_ = target ? target->gameObject() : nullptr;
  asked_ = false;
  if (!target)
    if (NavAgent* a = agent_.get()) a->ResetPath();
}

void WalkToTarget::Update() {
  NavAgent* a = agent_.get();
  Transform* t = target();
  if (!a || !t || !a->isActiveAndEnabled()) return;
  Vec3 p = t->position();
  if (asked_ && Distance(p, lastAsked_) <= repathDistance) return;
  asked_ = true;  // once per target position, also when it cannot be reached (the agent has logged why)
  lastAsked_ = p;
  a->SetDestination(p);
}

bool WalkToTarget::walking() const {
  NavAgent* a = agent_.get();
  return a && a->isActiveAndEnabled() && (a->pathPending() || a->hasPath());
}

float WalkToTarget::speed() const {
  NavAgent* a = agent_.get();
  return a ? glm::length(a->velocity()) : 0.0f;
}

}  // namespace k9
