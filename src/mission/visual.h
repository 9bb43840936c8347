// Visual: what an object looks like, for the renderer. Mission content gives every visible object one
// {"type": "Visual", "kind": ..., "size": [x, y, z], "color": "#rrggbb"}; the renderer reads these fields and
// draws the kind (a CheckInDesk, a Wall, Dog1, an Airliner, ...) at the object's transform, scaled to `size`
// (metres, full extents, centred on the object's origin unless the kind stands on the floor).
// Game logic never reads it.
#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/element.h"

namespace k9 {

class Visual : public Component {
 public:
  std::string kind;          // "Floor", "Wall", "CheckInDesk", "Dog1", "Criminal", "Arrow", ...
  Vec3 size{1, 1, 1};        // metres
  Color color = Color::White();
};

// Registers the content types of the mission folder: "Visual", the mission behaviours ("LevelManager",
// "LevelsData", "Player", "Patrol", "PolicemanMovement", "ArrowFollowTarget", "LookAt", "MoveDog",
// "BubbleFastMine", "imageonoff", "IntrectableOff") and the engine pieces the airport is built of.
void RegisterMissionContent();

}  // namespace k9
