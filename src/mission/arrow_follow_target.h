// ArrowFollowTarget: the guidance arrow (LevelManager::Arrow). Every frame it first turns to face Target (from
// where it stood the frame before), then hovers 1.3 units above PositionToFollow. At start it points at the
// mission's ArrowTarget and hovers over the active dog; the set-up and the dog controller re-aim it later.
#pragma once
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/singleton.h"
#include "platform/core/transform.h"

namespace k9 {

class ArrowFollowTarget : public Component {
 public:
  Ref<Transform> Target;             // what the arrow points at
  Ref<GameObject> PositionToFollow;  // what the arrow hovers over

  static constexpr float kHoverHeight = 1.3f;  // units above PositionToFollow

  // The arrow registered last and still alive; nullptr when none.
  static ArrowFollowTarget* Instance() { return instance_.get(); }

  void Awake() override { instance_.Claim(this, SingletonRule::TakeLast); }
  void Start() override;
  void Update() override;

 private:
  static inline SingletonSlot<ArrowFollowTarget> instance_;
};

}  // namespace k9
