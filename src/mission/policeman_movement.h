// PolicemanMovement: an officer who trails the dog. After every frame's updates (LateUpdate) he moves straight
// toward Target at `speed` (ignoring the navigation mesh), running while one whole unit or more away; standing at
// his point once the suspect is busted, he aims at LevelsData::Instance()->CriminalTarget. Flags "Run", "Aim".
// He keeps working after the mission has ended. Target is given by the set-up (LevelManager::PoliceManTargets).
#pragma once
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/singleton.h"

namespace k9 {

class Animator;

class PolicemanMovement : public Component {
 public:
  Ref<GameObject> Target;          // the point to walk to; none: he stands
  float speed = 6.0f;              // units per second
  Ref<Animator> PoliceAnimator;    // flags "Run" and "Aim"
  int32_t DistanceFromTarget = 0;  // whole units to Target, rounded down

  // The follower created last and still alive; nullptr when none.
  static PolicemanMovement* Instance() { return instance_.get(); }

  void Awake() override { instance_.Claim(this, SingletonRule::TakeLast); }
  void Start() override;
  void LateUpdate() override;

 private:
  static inline SingletonSlot<PolicemanMovement> instance_;
};

}  // namespace k9
