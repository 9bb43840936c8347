// The debug log: plain text lines, one a call, to stderr, to the log file of the data folder when one is open,
// and to the trace as `log` events. The file is bounded (rotated at Log::kMaxFileBytes) and so is a line
// (Log::kMaxLineBytes). Safe to call before Log::Open (lines then go to stderr only).
// Never pass secrets (SDK keys, passwords) to it.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string_view>

namespace k9 {

enum class LogLevel { Info, Warning, Error };

namespace Log {
// The log file's size cap: past it the file is renamed to "<name>.1.<ext>" (replacing the older one) and a new
// file is started, so the log takes at most about twice this on disk.
inline constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;
// A longer line is cut to this many bytes, with the count of bytes left out.
inline constexpr size_t kMaxLineBytes = 4096;
// Opens the log file `file` (appending, rotated at `maxBytes`, at least 1 KB); returns false, with the reason
// logged, when it cannot be opened.
bool Open(const std::filesystem::path& file, size_t maxBytes = kMaxFileBytes);
// Closes the file sink; later lines go to stderr and the trace only.
void Close();
// Turns the stderr copy on or off (tests and headless runs may keep stderr quiet).
void SetConsole(bool on);
}  // namespace Log

void LogLine(LogLevel level, std::string_view text);
inline void LogInfo(std::string_view text) { LogLine(LogLevel::Info, text); }
inline void LogWarning(std::string_view text) { LogLine(LogLevel::Warning, text); }
inline void LogError(std::string_view text) { LogLine(LogLevel::Error, text); }

}  // namespace k9
