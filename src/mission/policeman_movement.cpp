#include "mission/policeman_movement.h"

#include <algorithm>
#include <cmath>

#include "game/game_manager.h"
#include "mission/levels_data.h"
#include "platform/anim/animator.h"
#include "platform/core/time.h"

namespace k9 {
namespace {

// Turns `self` about the vertical only, so that an officer standing close to a lower point does not tip over.
void FaceFlat(Transform& self, Vec3 point) {
  Vec3 p = self.position();
  Vec3 to{point.x - p.x, 0, point.z - p.z};
  if (glm::dot(to, to) > 1e-8f) self.LookAt(Vec3{point.x, p.y, point.z});
}

}  // namespace

void PolicemanMovement::Start() {
  if (PoliceAnimator) PoliceAnimator->SetBool("Run", false);
}

void PolicemanMovement::LateUpdate() {
  if (!Target) return;
  Transform& self = *transform();
  Vec3 goal = Target->transform().position();
  float distance = Distance(self.position(), goal);
  DistanceFromTarget = static_cast<int32_t>(std::floor(distance));
  if (DistanceFromTarget >= 1) {
    if (PoliceAnimator) PoliceAnimator->SetBool("Run", true);
    float step = speed * Time::deltaTime;
    if (step >= distance)
      self.SetPosition(goal);
    else
      self.SetPosition(self.position() + (goal - self.position()) * (step / distance));
    FaceFlat(self, goal);
    // The speed input drives the legs of the officer's figure (the gait follows the distance covered).
    if (PoliceAnimator && Time::deltaTime > 0) PoliceAnimator->SetSpeed(std::min(step, distance) / Time::deltaTime);
    return;
  }
  if (PoliceAnimator) {
    PoliceAnimator->SetBool("Run", false);
    PoliceAnimator->SetSpeed(0);
  }
  GameManager* gm = GameManager::Instance();
  if (gm && gm->IsBusted) {
    if (PoliceAnimator) PoliceAnimator->SetBool("Aim", true);
    if (LevelsData* level = LevelsData::Instance(); level && level->CriminalTarget)
      FaceFlat(self, level->CriminalTarget->transform().position());
  }
}

}  // namespace k9
