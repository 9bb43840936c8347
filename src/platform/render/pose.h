// Reading a character's animation flags for the visual rigs (dog, person, menu camera): the one place where
// rendering meets the animation module. The flags are looked up on the object's Animator, or its nearest
// parent's; nullopt when there is no Animator or it has no such flag.
#pragma once
#include <optional>
#include <string_view>

namespace k9 {
class GameObject;
// The boolean flag `name` ("Bark", "Run", "DogCamera", ...) of the animator that drives `object`.
std::optional<bool> ReadAnimationFlag(const GameObject& object, std::string_view name);
}  // namespace k9
