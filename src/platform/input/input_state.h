// Private to platform/input: what the on-screen controls share with the input system.
#pragma once
#include "platform/core/math.h"

namespace k9::Input::detail {
// One on-screen control's share of the on-screen axes (several arrows may be held); zero removes it.
void SetContribution(const void* control, Vec2 value);
// The gamepad's right stick (-1..1, y up), zero without a gamepad.
Vec2 RightStick();
// Whether the right mouse button is held (tilt emulation steers only then).
bool RightMouseHeld();
}  // namespace k9::Input::detail
