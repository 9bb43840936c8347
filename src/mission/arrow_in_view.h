// ArrowInView: keeps the guidance arrow's drawn model where the player's camera sees it. In the airplane
// missions the set-up makes the cabin's follow camera the arrow's PositionToFollow, so the arrow itself hovers
// over that camera, out of its view. This leaves the arrow object alone (ArrowFollowTarget places and turns it)
// and moves only its look (the Visual's child), after the arrow has moved: ahead of the camera along its
// flattened view and below it, just past the dog, smaller, turned flat toward the arrow's target. In the ground
// missions the look stays where the Visual made it, its face turned to the camera about the way it points.
#pragma once
#include "platform/core/component.h"

namespace k9 {

class ArrowInView : public Component {
 public:
  float ahead = 4.4f;  // metres in front of the cabin camera, along its flattened view (past the dog)
  float below = 0.6f;  // metres under the cabin camera
  float scale = 0.6f;  // of the look: the cabin's camera is close, and the aisle must stay in view

  void LateUpdate() override;
};

}  // namespace k9
