// LookAt: turns its object every frame to face the chosen dog of the ground set
// (LevelManager::Instance()->Dogs[CurrentDog], also in the cabin missions), taken once at start.
#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace k9 {

class LookAt : public Component {
 public:
  Ref<Transform> Target;  // the transform faced; set at start

  void Start() override;
  void Update() override;
};

}  // namespace k9
