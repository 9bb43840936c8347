// FadeOverlay: eases the alpha of its object's Image from `from` to `to` over `duration` game seconds each time
// the object is shown (the mission's BlackIn and BlackOut fades). The set-up only switches the fades on and
// off; this makes the switch a fade. Game time, so the fade holds at time scale 0 like the opening.
#pragma once
#include "platform/core/component.h"

namespace k9 {

class Image;

class FadeOverlay : public Component {
 public:
  float from = 0;         // alpha when shown, 0..1
  float to = 1;           // alpha after `duration`
  float duration = 0.5f;  // game seconds; 0: at once

  void OnEnable() override;
  void Update() override;
  // The alpha the overlay has now.
  float alpha() const;

 private:
  void Apply();
  float elapsed_ = 0;
};

}  // namespace k9
