// imageonoff: a blinker. From its first run it toggles its own object every 0.3 s of game time, starting shown:
// shown at once, hidden at 0.3 s, shown at 0.6 s, ... The repeating call belongs to the component and keeps
// running while the object is hidden; it stands still while the game is paused.
#pragma once
#include "platform/core/component.h"

namespace k9 {

class imageonoff : public Component {
 public:
  bool awi = true;  // true: the next OnOff shows the object

  static constexpr float kPeriod = 0.3f;  // game seconds between toggles

  void Start() override;
  void OnOff();
};

}  // namespace k9
