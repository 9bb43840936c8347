// Presses a button as a player would: UI::Press, pointer down and up at the centre of the topmost clickable button
// bound to the handler. A press that cannot be made fails the test with the handler and the reason.
#pragma once
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/ui.h"

namespace k9::test {

inline void Press(const std::string& handler, std::optional<int> arg = std::nullopt) {
  auto err = UI::Press(handler, arg);
  ASSERT_FALSE(err) << handler << (arg ? " " + std::to_string(*arg) : "") << ": " << *err;
}

}  // namespace k9::test
