// Opening an outside address for the player (the store page, the developer page, the privacy policy, a promoted
// game): through the device's browser, and, when none could be started, a notice on screen that says so and
// shows the address, so the button never fails in silence.
#pragma once
#include <string_view>

namespace k9 {
// True when the browser's launcher started; if it later finds no browser, the same notice comes then.
bool OpenLink(std::string_view url);
}  // namespace k9
