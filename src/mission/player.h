// Player: the game logic of the playable dog. It sits on each playable dog object and comes to life when the
// set-up activates the chosen dog (5 s into the mission). It does not move the dog (ThirdPersonController on the
// same object does that from the axes); it measures the distance to its Target every physics step, runs the
// three actions Bark (1.5 s), Attack (1 s) and Pick bag (3 s) with their animation flags and button locks,
// arrests the suspect when an attack's ray meets a "SuspeciousMan" collider, runs the bag pick-up (1.5 s in the
// bag's trigger), and completes the mission on contact with a "PoliceMan" trigger.
//
// Tags tested: "CriminalArea", "PoliceMan", "Bag", "SuspeciousMan". Dog flags: "Bark", "Attack", "PickBag".
// A locked button is visible but unresponsive (click handling off). All delays are game seconds.
// Scene references belong to the scene; Target and DisableObject are re-aimed at run time.
#pragma once
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/singleton.h"

namespace k9 {

class Animator;
class Button;
class Collider;
class Text;

class Player : public Component {
 public:
  Ref<Animator> DogAnimatior;      // the dog's animations (flags "Bark", "Attack", "PickBag")
  Ref<Button> AttackButton;        // shown near the suspect; locked while an attack runs
  Ref<Button> BarkButton;          // locked while a bark runs
  Ref<Button> PickBagButton;       // shown in a bag's trigger; locked while a pick runs
  Ref<GameObject> Bag;             // the bag the dog carries; inactive until picked up
  Ref<GameObject> Target;          // what the distance read-out measures to; none: no read-out
  Ref<Text> DistanceText;          // the HUD's distance label (taken from the MissionHud at start)
  int32_t DistanceFromTarget = 0;  // whole metres to Target, rounded down
  bool IsAttacking = false;
  bool IsPickingBag = false;
  bool IsBarking = false;
  Ref<GameObject> DisableObject;  // the bag lying in the scene, remembered when the pick-up starts

  // The active dog's controller; nullptr when none.
  static Player* Instance() { return instance_.get(); }

  // Refused while attacking or picking, or while both axes read non-zero; else "Bark" for 1.5 s.
  void Bark();
  // Refused while barking or picking; else "Attack" for 1 s, during which every physics step may arrest.
  void Attack();
  // Refused while barking or attacking; else "PickBag" for 3 s.
  void PickBag();
  void DisableBarkAnimation();
  void DisableAttackAnimation();
  void DisablePickBagAnimation();
  // The pick-up completes: bag off the floor and onto the dog, officer shown, arrow and read-out re-aimed.
  void BagPickWait();
  // Reports the completion to the MissionHud (scheduled 2 s after an arrest).
  void MissionComplete();

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  void TryArrest();
  void HideLeftBagButton();
  void ShowDistance();
  // A paw fall every stride the dog covers on the ground (the stride grows with the speed), on the floor under it.
  void StepSounds();
  Vec3 lastStepAt_{0, 0, 0};
  bool stepTracked_ = false;
  float strideLeft_ = 0;               // metres to the next paw fall
  Ref<GameObject> leftBag_;            // the bag whose trigger the dog left while still beside it (its button stays)
  int64_t shownDistance_ = INT64_MIN;  // what DistanceText says, in metres; INT64_MIN before it is first written
  static inline SingletonSlot<Player> instance_;
};

}  // namespace k9
