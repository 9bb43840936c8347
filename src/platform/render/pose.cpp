/*
 * Both lookups walk from the object up through its transform parents to the first enabled
 * Animator; a disabled one on the way is passed over, so an enabled one higher up still answers.
 */
#include "platform/render/pose.h"

#include "platform/core/game_object.h"

namespace k9 {
namespace {
const Animator* FindAnimator(const GameObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent())
    if (const Animator* a = t->gameObject()->GetComponent<Animator>(); a && a->enabled()) return a;
  return nullptr;
}
}  // namespace

const Pose* FindPose(const GameObject& object) {
  const Animator* a = FindAnimator(object);
  return a ? &a->pose() : nullptr;
}

std::optional<bool> ReadAnimationFlag(const GameObject& object, std::string_view name) {
  const Animator* a = FindAnimator(object);
  if (!a) return std::nullopt;
  return a->GetBool(name);
}

}  // namespace k9
