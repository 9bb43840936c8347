// IntrectableOff: at its first run, makes the Button on its object non-interactive when the int stored under
// `prefname` (default 0) is exactly 1. It never makes the button interactive again.
#pragma once
#include <string>

#include "platform/core/component.h"

namespace k9 {

class IntrectableOff : public Component {
 public:
  std::string prefname;  // a preference key chosen in the scene

  void Start() override;
};

}  // namespace k9
