// System libraries the game opens on first use instead of linking them, so that they and what they pull in are
// not mapped and relocated before main (FFmpeg, libcurl, SDL_mixer). The handles stay open for the rest of the
// run.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace k9 {

class OpenedLibrary {
 public:
  // Opens each of `files` (their sonames) in turn. The first that cannot be opened sets error() to
  // "<what> cannot be loaded (<the loader's reason>)" and the rest are not tried.
  OpenedLibrary(std::string_view what, std::span<const char* const> files);

  // The address of `symbol` in any of the files; nullptr when there is none, and the first such miss sets
  // error() to "<what> has no <symbol>" (when nothing went wrong before).
  void* Find(const char* symbol);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  std::string what_;
  std::vector<void*> handles_;
  std::string error_;
};

}  // namespace k9
