#include "mission/patrol.h"

#include <cmath>

#include "audio/sound_manager.h"
#include "mission/mission_hud.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collider.h"

namespace k9 {

void Patrol::Start() {
  if (!agent) agent = GetComponent<NavAgent>();
  if (agent) agent->autoBraking = false;  // walk through the way points without slowing down
  GotoNextPoint();
}

void Patrol::GotoNextPoint() {
  if (points.empty()) return;
  if (destPoint < 0 || destPoint >= static_cast<int32_t>(points.size())) destPoint = 0;
  if (agent && points[static_cast<size_t>(destPoint)])
    agent->SetDestination(points[static_cast<size_t>(destPoint)]->position());
  destPoint = (destPoint + 1) % static_cast<int32_t>(points.size());
}

void Patrol::Update() {
  // The figure's legs follow the agent's ground speed (the Animator's speed input; 0 when the agent is off).
  if (!animator_) animator_ = GetComponent<Animator>();
  if (animator_) {
    Vec3 v = agent && agent->isActiveAndEnabled() ? agent->velocity() : Vec3{0, 0, 0};
    animator_->SetSpeed(std::sqrt(v.x * v.x + v.z * v.z));
  }
  // Whatever set him off (the dog in his area, a detector, the chase's start), he shouts as he breaks into a run:
  // faster than any suspect walks.
  if (!shouted_ && agent && agent->isActiveAndEnabled() && gameObject()->CompareTag("SuspeciousMan")) {
    Vec3 v = agent->velocity();
    if (v.x * v.x + v.z * v.z > kShoutSpeed * kShoutSpeed) {
      shouted_ = true;
      Vec3 at = transform()->position();
      if (SoundManager* sound = SoundManager::Instance()) sound->PlaySuspectShout(at);
    }
  }
  // A disabled agent has no path and reads 0 left; it must not spin through the points every frame.
  if (!agent || !agent->isActiveAndEnabled()) return;
  if (!agent->pathPending() && agent->remainingDistance() < kArriveDistance) GotoNextPoint();
}

void Patrol::OnDisable() {
  if (animator_) animator_->SetSpeed(0);
}

void Patrol::Run() {
  NavAgent* a = agent ? agent.get() : GetComponent<NavAgent>();
  if (a) {
    a->SetEnabled(true);
    a->speed = kRunSpeed;
  }
  if (auto* anim = GetComponent<Animator>()) anim->SetBool("Run", true);
}

void Patrol::OnTriggerEnter(Collider& other) {
  if (!gameObject()->CompareTag("SuspeciousMan")) return;
  GameObject* go = other.gameObject();
  if (go->CompareTag("MetalDetector")) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayBeep(go->transform().position());
    if (NavAgent* a = agent ? agent.get() : GetComponent<NavAgent>()) a->speed = kRunSpeed;
    if (auto* anim = GetComponent<Animator>()) anim->SetBool("Run", true);
    LogInfo("Metal");
  }
  if (go->CompareTag("HiddenPoint")) {
    if (MissionHud* hud = MissionHud::Instance()) hud->MissionFailed();
    gameObject()->SetActive(false);
  }
}

}  // namespace k9
