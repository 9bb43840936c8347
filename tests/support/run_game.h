// Runs the built airport-k9 in a child process, headless, and reads back its trace.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace k9::test {

struct GameRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr
  std::vector<nlohmann::json> trace;

  // Events of kind `ev`, in order.
  std::vector<nlohmann::json> Events(const std::string& ev) const {
    std::vector<nlohmann::json> out;
    for (auto& e : trace)
      if (e.value("ev", "") == ev) out.push_back(e);
    return out;
  }
};

// Runs the game with `args` (already quoted as needed) and a trace file in `work`.
inline GameRun RunGame(const std::filesystem::path& work, const std::string& args) {
  GameRun run;
  auto traceFile = work / "trace.jsonl";
  auto outFile = work / "output.txt";
  std::filesystem::remove(traceFile);
  std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") + K9_BINARY + "' " + args +
                    " --trace '" + traceFile.string() + "' > '" + outFile.string() + "' 2>&1";
  int status = std::system(cmd.c_str());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream out(outFile);
  run.output.assign(std::istreambuf_iterator<char>(out), {});
  std::ifstream in(traceFile);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) run.trace.push_back(nlohmann::json::parse(line));
  return run;
}

// Writes a script file into `work` and returns its path.
inline std::filesystem::path WriteScript(const std::filesystem::path& work, const std::string& name,
                                         const std::string& text) {
  auto file = work / name;
  std::ofstream(file) << text;
  return file;
}

}  // namespace k9::test
