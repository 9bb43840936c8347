// Local files named by the player (the command line's --script and --settings): read whole, and only when they
// are regular files. A FIFO, a device or a directory is refused without being read, so that a wrong path can
// neither block the start (a FIFO with no writer, a terminal) nor run as an empty file (a directory).
#pragma once
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace k9 {

// The whole text of `file`; nullopt, with `why` set to a short reason ("it is a directory", "no such file"),
// when it cannot be read or is not a regular file. Never blocks on a FIFO or a device.
std::optional<std::string> ReadLocalFile(const std::filesystem::path& file, std::string* why);

// Writes `parts`, one after another, to `file` (its folder made if need be) through a temporary file of this
// process's own beside it, renamed over `file` at the end: a reader, or another game writing the same cache file
// at once, never sees half of one. False, with `why` set, when it cannot be written; `file` is then as it was.
bool WriteLocalFile(const std::filesystem::path& file, std::initializer_list<std::string_view> parts,
                    std::string* why = nullptr);

}  // namespace k9
