// airport-k9: the game's executable. See README.md for the command line.
#include "app/application.h"

int main(int argc, char** argv) {
  int exitCode = 0;
  auto options = k9::ParseCommandLine(argc, argv, exitCode);
  if (!options) return exitCode;
  return k9::Run(*options);
}
