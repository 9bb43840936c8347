// The bridge from scene data to art: a scene object that says what it looks like by a kind name, a size and a
// colour (the mission content's Visual) gets its drawable here, as child objects with MeshRenderers, rigs and
// the shared prop meshes. Walls, floors and fences become boxes in the palette's colours; props are fitted into
// the object's box (turned to match it, repeated along long boxes such as desk islands and seat rows); dogs and
// people are the animated rigs of dogs.h and people.h, posed from the Animator on the object.
//
// Sizes are metres, full extents. Kinds that stand on the floor (dogs, people, bags) put their feet on the
// object's origin; every other kind is centred on it. The children belong to the object and go with it.
// Only call this while a Renderer exists: it builds meshes.
#pragma once
#include <string_view>

#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace k9::art {

// Builds the look of `owner` as one child "Look" (and its parts). Returns it; an unknown kind gets a plain box
// in `color` and a warning naming the object and the kind.
GameObject* BuildVisual(GameObject& owner, std::string_view kind, Vec3 size, Vec4 color);

// True when `kind` names something the bridge draws as a model of its own (not the fallback box).
bool IsKnownVisualKind(std::string_view kind);

}  // namespace k9::art
