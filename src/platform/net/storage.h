// File storage in the data folder: whole files by plain name (exists, read, write, delete), for caches such as
// the cross-promotion descriptor and its media. A name is one file name of letters, digits, '.', '_' and '-'
// that does not start with '.', so nothing outside the root can be reached through it; other names are refused
// and logged. State: one process-wide root, the data folder of platform/core/paths.h (SetRoot sets it).
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace k9::Storage {

// Sets the folder every name lives in (created when missing on the first write).
void SetRoot(const std::filesystem::path& root);
// The folder set by SetRoot; empty until then.
const std::filesystem::path& Root();
// Whether `name` is a name the storage accepts (see above).
bool IsValidName(std::string_view name);
// The full path of `name` under the root; nullopt (and a log line) for a refused name or no root.
std::optional<std::filesystem::path> PathOf(std::string_view name);
// Whether the file `name` exists as a regular file.
bool Exists(std::string_view name);
// The whole content of `name`; nullopt when missing, unreadable or refused.
std::optional<std::string> Read(std::string_view name);
// Replaces `name` with `bytes` (written beside it first, then renamed over it, so a failed write leaves the old
// file). False, with a log line naming the file, on failure.
bool Write(std::string_view name, std::string_view bytes);
// Deletes `name`; true when it is gone afterwards (also when it never existed).
bool Delete(std::string_view name);

}  // namespace k9::Storage
