// Reading a character's animation for the visual rigs (dog, person, menu camera): the one place where rendering
// meets the animation module. The pose comes from the Animator on the object or its nearest parent.
#pragma once
#include <optional>
#include <string_view>

#include "platform/anim/animator.h"

namespace k9 {
class GameObject;
// The pose of the Animator that drives `object`; nullptr when there is none. Valid until the next animation step.
const Pose* FindPose(const GameObject& object);
// The boolean flag `name` of that Animator; nullopt when there is no Animator.
std::optional<bool> ReadAnimationFlag(const GameObject& object, std::string_view name);
}  // namespace k9
