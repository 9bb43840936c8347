#include "platform/render/pose.h"

#include "platform/core/game_object.h"

namespace k9 {

std::optional<bool> ReadAnimationFlag(const GameObject& object, std::string_view name) {
  // Until the animation module lands there is no Animator to read: the rigs use their own fields.
  (void)object;
  (void)name;
  return std::nullopt;
}

}  // namespace k9
