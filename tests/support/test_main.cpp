// Test entry point: keeps the debug log off stderr so that failures stand out, and points the player's config
// folder at a place that holds nothing, so that a developer's own settings file never reaches a test's run of the
// game (a test that wants one sets XDG_CONFIG_HOME itself).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/log/log.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  k9::Log::SetConsole(false);
  ::setenv("XDG_CONFIG_HOME", "/nonexistent/airport-k9-tests", 1);
  return RUN_ALL_TESTS();
}
