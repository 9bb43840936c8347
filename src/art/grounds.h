// Private to src/art: the land round the mission airport, as the visual kind "Grounds" draws it.
#pragma once
#include "platform/core/game_object.h"

namespace k9::art {

// Under `parent` (whose origin is the scene's): grass to the horizon; beyond the street's railings the car park,
// its hedge and the forecourt road; beyond the apron's fences the taxiway and the runway; a control tower,
// hangars and trees round about, and a stand of concrete under the cabin. A look only: nothing here has a body
// (the play area's railings and fences keep the dog out), and nothing lies where the play area is.
void BuildGrounds(Transform* parent);

}  // namespace k9::art
