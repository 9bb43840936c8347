// Test entry point: keeps the debug log off stderr so that failures stand out.
#include <gtest/gtest.h>

#include "platform/log/log.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  k9::Log::SetConsole(false);
  return RUN_ALL_TESTS();
}
