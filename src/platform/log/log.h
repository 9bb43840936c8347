// The debug log: plain text lines, one a call, to stderr, to the log file of the data folder when one is open,
// and to the trace as `log` events. Safe to call before Log::Open (lines then go to stderr only).
// Never pass secrets (SDK keys, passwords) to it.
#pragma once
#include <filesystem>
#include <string_view>

namespace k9 {

enum class LogLevel { Info, Warning, Error };

namespace Log {
// Opens the log file `file` (appending); returns false, with the reason logged, when it cannot be opened.
bool Open(const std::filesystem::path& file);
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
