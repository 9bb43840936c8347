// The application: reads the command line, opens the data folder (log, preference store), the settings and the
// trace, builds the engine and runs it in a window or headless until it quits. main() only calls Run.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace k9 {

struct AppOptions {
  bool headless = false;
  bool render = false;
  bool shotFramesOnly = false;  // with render: draw only the frames screenshots take
  std::filesystem::path dataDir;
  std::filesystem::path contentDir;    // empty: the game folder's content/, found beside the executable
  std::filesystem::path settingsFile;  // empty: none (the player's own is filled in when present)
  std::filesystem::path scriptFile;
  std::filesystem::path traceFile;
  std::filesystem::path frameLogFile;  // each shown frame's time, one line a frame (see FrameLog)
  double fps = 60;
  unsigned seed = 0;
  int mission = 0;  // 0: start at the boot scene
  int dog = 1;
  bool autoplay = false;
  bool autoplayGuided = false;  // the player who sees only the screen plays instead of the route bot
  bool adTest = false;
  bool verbose = false;                  // the debug log goes to the terminal too, not only to the log file
  std::string scene;                     // start in this scene instead of the boot scene ("Showcase")
  double screenshotAt = -1;              // real seconds; < 0: no timed screenshot
  std::filesystem::path screenshotFile;  // written once at screenshotAt (needs a window or --render)
  int windowWidth = 1280;                // pixels of the window, or of the offscreen surface with --render
  int windowHeight = 720;
};

// Exit codes: 0 done; 1 a script check or command failed; 2 bad command line or input; 3 no display.
enum ExitCode { kExitOk = 0, kExitScriptFailed = 1, kExitBadInput = 2, kExitNoDisplay = 3 };

// Parses argv; nullopt with `exitCode` set when the program should stop (help, bad option).
std::optional<AppOptions> ParseCommandLine(int argc, char** argv, int& exitCode);
// The default data folder: $XDG_DATA_HOME/airport-k9, else ~/.local/share/airport-k9.
std::filesystem::path DefaultDataDir();
// The player's own settings file, read when present and no --settings is given:
// $XDG_CONFIG_HOME/airport-k9/settings.json, else ~/.config/airport-k9/settings.json.
std::filesystem::path DefaultSettingsFile();
int Run(const AppOptions& options);

}  // namespace k9
