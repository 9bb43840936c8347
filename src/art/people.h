// People: the criminal (dark hoodie), the hijacker (balaclava, dark jacket), police officers (uniform, cap, vest)
// and travellers in varied colours. Each is a rig of named parts that PersonRig poses:
//   <root> / "Model" / "Hips" / "Torso" / "Head", "ArmL" "ArmR" (pivots at the shoulders), "LegL" "LegR"
//   (pivots at the hips) / "ShinL" "ShinR" (pivots at the knees, each covered by a ball at the thigh's end), and for
//   some travellers "Model" / "Roller", a wheeled case. About 1.75 m tall, facing +Z, feet at y = 0.
#pragma once
#include <array>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace k9::art {

enum class PersonKind { Criminal, Hijacker, Officer, Traveller };

// A person of `kind` under `parent`; `variant` picks clothes, skin and hair for travellers (any int).
GameObject* BuildPerson(PersonKind kind, int variant, Transform* parent, std::string_view name);

// Poses a person every LateUpdate: walk or run cycle from the speed, "Busted" (hands up), "Aim" (arms forward,
// pistol out). With an Animator on the object or a parent its Pose drives the rig (speed, gait phase,
// hands up, aim); otherwise the public fields.
class PersonRig : public Component {
 public:
  float speed = 0;  // m/s; measured from the root's movement when `measureSpeed`
  bool measureSpeed = true;
  bool run = false;
  bool busted = false;
  bool aim = false;
  float poseTime = -1;     // >= 0: freeze the cycle at this time (the showcase)
  float forcedSpeed = -1;  // >= 0: pose as if moving at this speed (the showcase)

  void Start() override;
  void LateUpdate() override;

 private:
  Transform *hips_ = nullptr, *torso_ = nullptr, *head_ = nullptr, *armL_ = nullptr, *armR_ = nullptr;
  Transform *legL_ = nullptr, *legR_ = nullptr, *shinL_ = nullptr, *shinR_ = nullptr, *gun_ = nullptr;
  std::array<Vec3, 2> sole_{Vec3(0, -0.49f, -0.06f), Vec3(0, -0.49f, 0.13f)};  // heel and toe, in the shin's space
  bool pulling_ = false;                                                       // a wheeled case in the right hand
  float idleClock_ = 0;
  Vec3 lastPos_{0};
  bool hasLast_ = false;
  float phase_ = 0, bustedT_ = 0, aimT_ = 0, smoothSpeed_ = 0;
};

}  // namespace k9::art
