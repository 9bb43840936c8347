// LevelsData: the data holder on each mission root object of the "GamePlay" scene. It names the mission's key
// objects and says, through five flags, what kind of mission it is. Every mission behaviour reads the running
// mission through LevelsData::Instance().
//
// All fields are scene data (content/missions/*.json); nothing here writes them after the build. The objects
// belong to the scene and live as long as it. The holder registers itself when its root object is activated
// (Awake), so the last mission activated is the current one.
#pragma once
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/singleton.h"

namespace k9 {

class LevelsData : public Component {
 public:
  Ref<GameObject> CriminalTarget;        // the suspect (Patrol, NavAgent, Animator "Run"/"Busted"); may be none
  Ref<GameObject> ArrowTarget;           // what the guidance arrow points at; carries a MinimapMarker
  Ref<GameObject> PoliceMan;             // the officer the bag is brought to (inactive until the pick-up)
  Ref<GameObject> StartCamera;           // the opening camera, switched off at the swap to play
  Ref<GameObject> DogStartPoint;         // where (position and rotation) the dog starts
  bool IsPoliceManMoving = false;        // an officer follows the dog
  bool IsSuspiciousManGetLevel = false;  // suspect mission: catch CriminalTarget
  bool IsBagPickLevel = false;           // bag mission: find ArrowTarget, bring it to PoliceMan
  bool IsHitLevel = false;               // the suspect starts running when play begins
  bool IsAirplaneLevel = false;  // the cabin: airplane dogs and cameras; the walker keeps walking after an arrest

  // The holder registered last and still alive; nullptr when none.
  static LevelsData* Instance() { return instance_.get(); }

  void Awake() override { instance_.Claim(this, SingletonRule::TakeLast); }

 private:
  static inline SingletonSlot<LevelsData> instance_;
};

}  // namespace k9
