#include "mission/arrow_follow_target.h"

#include "mission/levels_data.h"
#include "mission/player.h"

namespace k9 {

void ArrowFollowTarget::Start() {
  if (LevelsData* level = LevelsData::Instance(); level && level->ArrowTarget)
    Target = &level->ArrowTarget->transform();
  if (Player* dog = Player::Instance()) PositionToFollow = dog->gameObject();
}

void ArrowFollowTarget::Update() {
  // Facing first, from where the arrow stood the frame before; then it takes its place over the followed object.
  if (Target) transform()->LookAt(*Target);
  if (PositionToFollow) transform()->SetPosition(PositionToFollow->transform().position() + Vec3{0, kHoverHeight, 0});
}

}  // namespace k9
