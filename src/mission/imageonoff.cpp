/*
 * The flag awi, not the object's real active state, decides what each repeated call does next.
 */
#include "mission/imageonoff.h"

#include "platform/core/game_object.h"

namespace k9 {

void imageonoff::Start() {
  InvokeRepeating("OnOff", 0.0f, kPeriod, [this] { OnOff(); });
}

void imageonoff::OnOff() {
  if (awi) {
    gameObject()->SetActive(true);
    awi = false;
  } else {
    awi = true;
    gameObject()->SetActive(false);
  }
}

}  // namespace k9
