// Local files named by the player (the command line's --script and --settings): read whole, and only when they
// are regular files. A FIFO, a device or a directory is refused without being read, so that a wrong path can
// neither block the start (a FIFO with no writer, a terminal) nor run as an empty file (a directory).
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace k9 {

// The whole text of `file`; nullopt, with `why` set to a short reason ("it is a directory", "no such file"),
// when it cannot be read or is not a regular file. Never blocks on a FIFO or a device.
std::optional<std::string> ReadLocalFile(const std::filesystem::path& file, std::string* why);

}  // namespace k9
