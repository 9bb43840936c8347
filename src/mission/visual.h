// Visual: what an object looks like, for the renderer. Mission content gives every visible object one
// {"type": "Visual", "kind": ..., "size": [x, y, z], "color": "#rrggbb"}; the renderer reads these fields and
// draws the kind (a CheckInDesk, a Wall, Dog1, an Airliner, ...) at the object's transform, scaled to `size`
// (metres, full extents, centred on the object's origin unless the kind stands on the floor).
// Game logic never reads it. When a Renderer exists (window mode, --render) the component builds its drawable
// once, on Awake, through the art module's bridge (art/visual_bridge.h); headless runs without rendering build
// no meshes at all.
#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/element.h"

namespace k9 {

class Visual : public Component {
 public:
  std::string kind;    // "Floor", "Wall", "CheckInDesk", "Dog1", "Criminal", "Arrow", ...
  Vec3 size{1, 1, 1};  // metres
  Color color = Color::White();
  int variant = -1;  // people: which of the looks (0 or more); -1: one picked from the object's name

  void Awake() override;
  // The drawable's root object ("Look"), nullptr until built (or when nothing renders).
  GameObject* look() const { return look_.get(); }

 private:
  Ref<GameObject> look_;
};

// Registers the content types of the mission folder: "Visual", the mission behaviours ("LevelManager",
// "LevelsData", "Player", "Patrol", "Traveller", "PolicemanMovement", "ArrowFollowTarget", "LookAt", "MoveDog",
// "BubbleFastMine", "imageonoff", "IntrectableOff", "ScentTrail", "ArrowInView") and the engine pieces the
// airport is built of.
void RegisterMissionContent();

}  // namespace k9
