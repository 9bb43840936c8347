// MoveDog: while Move is true, every frame places its object Speed units from StartPoint toward End, never past
// End. The step is per frame, not per second: with its own transform as StartPoint the object advances Speed
// units a frame until it reaches End; with another StartPoint it holds one fixed point.
#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace k9 {

class MoveDog : public Component {
 public:
  Ref<Transform> StartPoint;  // where the step is measured from
  Ref<Transform> End;         // where the movement goes
  float Speed = 0;            // units per frame
  bool Move = false;          // works only while true

  void Update() override;
};

}  // namespace k9
