// What every fuzz target shares: a quiet log, and a scratch folder for the readers that take a path, so that a
// target reads its input exactly as the game reads a file from disk.
#pragma once
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/log/log.h"

namespace k9::fuzz {

// Thousands of inputs a second would otherwise bury the fuzzer's own lines under the readers' warnings.
inline void QuietLog() {
  static const bool once = [] {
    Log::SetConsole(false);
    return true;
  }();
  (void)once;
}

// A folder of this process's own, made once (parallel fuzzing jobs each get theirs) and removed at exit.
inline const std::filesystem::path& ScratchDir() {
  struct Scratch {
    std::filesystem::path dir;
    Scratch() {
      const char* base = std::getenv("TMPDIR");
      dir = std::filesystem::path(base && *base ? base : "/tmp") / ("k9-fuzz-" + std::to_string(getpid()));
      std::filesystem::create_directories(dir);
    }
    ~Scratch() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  };
  static const Scratch scratch;
  return scratch.dir;
}

// Writes `bytes` to `relative` under the scratch folder; returns the full path.
inline std::filesystem::path WriteScratch(const std::filesystem::path& relative, const uint8_t* data, size_t size) {
  auto file = ScratchDir() / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return file;
}

inline std::string_view AsText(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

}  // namespace k9::fuzz
