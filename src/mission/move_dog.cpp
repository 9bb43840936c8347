/*
 * Recomputes the position from both points on each active frame, storing no progress: 0 to 10 at
 * Speed 3 gives 3.
 */
#include "mission/move_dog.h"

namespace k9 {

void MoveDog::Update() {
  if (!Move || !StartPoint || !End) return;
  Vec3 from = StartPoint->position();
  Vec3 to = End->position();
  float length = Distance(from, to);
  transform()->SetPosition(length <= Speed || length <= 0 ? to : from + (to - from) * (Speed / length));
}

}  // namespace k9
