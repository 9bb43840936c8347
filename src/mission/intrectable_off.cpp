/*
 * Locks a button from a stored preference, read once in Start, so later changes go unnoticed.
 */
#include "mission/intrectable_off.h"

#include "platform/core/game_object.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/widgets.h"

namespace k9 {

void IntrectableOff::Start() {
  if (Prefs::GetInt(prefname, 0) != 1) return;
  if (auto* button = GetComponent<Button>()) button->interactable = false;
}

}  // namespace k9
