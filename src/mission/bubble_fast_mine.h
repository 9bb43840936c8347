// BubbleFastMine: a UI element that breathes. While enabled its local scale shrinks to 98 % over 0.2 s and grows
// back (× 1.0204082) over 0.2 s, ease in-out sine, on real time (it also pulses while the game is paused).
// Disabled, it stops where it is; enabled again it pulses around that scale. id1 / id2 tag the two tweens.
#pragma once
#include <cstdint>

#include "platform/core/component.h"

namespace k9 {

class BubbleFastMine : public Component {
 public:
  int32_t id1 = 0;  // tag of the running shrink tween
  int32_t id2 = 0;  // tag of the running grow tween

  static constexpr float kShrink = 0.98f;
  static constexpr float kGrow = 1.0204082f;
  static constexpr float kStepSeconds = 0.2f;  // real seconds a step

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Shrink();
  void Grow();
};

}  // namespace k9
