// The four playable dogs, built from smooth primitives under a rig of named parts that DogRig poses:
//   <root> / "Model" / "Body" (pivot at the withers), "Neck" / "Head" / "Jaw", "Tail", "LegFL" "LegFR" "LegBL"
//   "LegBR" (pivots at the shoulders and hips) each with its lower leg "PawFL" ... "PawBR" (pivots at the carpus
//   and the hock), and "Mouth" (an empty under "Jaw" where a carried bag sits). Every joint is covered by a ball
//   as wide as the parts it joins, centred on the pivot, so that the model stays one continuous shape in every
//   pose.
// Dog 1 a tan-and-black shepherd-like all-rounder, dog 2 a lean dark-masked fawn Malinois-like, dog 3 a big
// black-and-rust, dog 4 a large grey-and-white husky-like (the dearer dogs bigger and longer-legged).
// The model faces +Z with its paws at y = 0.
#pragma once
#include <string_view>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"

namespace k9::art {

// The dog model of catalogue dog `dogId` (1..4; others clamp) as a new object under `parent`, with a DogRig.
GameObject* BuildDog(int dogId, Transform* parent, std::string_view name);

// Poses a dog model every LateUpdate from its flags: idle (breathing, looking about, panting), a trot that turns
// into a gallop with the speed, "Bark" (head snapping up with each bark), "Attack" (lunge and shake), "PickBag"
// (head down), then carrying (head up, the bag held by its handle) while the mission's "CarriedBag" is shown.
// The model is kept standing on its lowest paw. When the object (or a parent) has an
// Animator its Pose drives the rig (speed, gait phase, bark/attack/pick amounts); otherwise the public fields.
class DogRig : public Component {
 public:
  float speed = 0;  // m/s; measured from the movement of the rig's root when `measureSpeed`
  bool measureSpeed = true;
  float runSpeed = 7.0f;  // m/s at which the cycle is a full gallop
  bool bark = false;
  bool attack = false;
  bool pickBag = false;
  float poseTime = -1;      // >= 0: freeze the cycles at this phase time (the showcase)
  Ref<GameObject> carried;  // an object held in the mouth while pickBag (reparented to "Mouth")

  // 0 trotting or standing .. 1 galloping; 0 .. 1 how far the carrying pose has come in.
  float gallop() const { return gallop_; }
  float carrying() const { return carryT_; }

  void Start() override;
  void LateUpdate() override;

 private:
  void Apply(float dt, const Pose* pose);
  Transform *body_ = nullptr, *neck_ = nullptr, *head_ = nullptr, *jaw_ = nullptr, *tail_ = nullptr;
  Transform* legs_[4] = {};
  Transform* paws_[4] = {};
  std::vector<Vec3> soles_[4];  // the points of each paw that can touch the ground, in its own space
  bool followCarried_ = false;  // `carried` is the mission's own bag, followed in place rather than reparented
  Ref<Transform> model_;
  Vec3 lastPos_{0};
  bool hasLast_ = false;
  float phase_ = 0, barkT_ = 0, attackT_ = 0, pickT_ = 0, smoothSpeed_ = 0, time_ = 0, carryT_ = 0, gallop_ = 0;
};

}  // namespace k9::art
