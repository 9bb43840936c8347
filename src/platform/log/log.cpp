#include "platform/log/log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/trace/trace.h"

namespace k9 {
namespace {

struct LogState {
  std::shared_ptr<spdlog::sinks::stderr_sink_mt> console = std::make_shared<spdlog::sinks::stderr_sink_mt>();
  std::shared_ptr<spdlog::sinks::rotating_file_sink_mt> file;
  std::shared_ptr<spdlog::logger> logger;
  bool consoleOn = true;

  LogState() {
    console->set_pattern("%v");
    Rebuild();
  }
  void Rebuild() {
    std::vector<spdlog::sink_ptr> sinks;
    if (consoleOn) sinks.push_back(console);
    if (file) sinks.push_back(file);
    logger = std::make_shared<spdlog::logger>("k9", sinks.begin(), sinks.end());
    logger->set_level(spdlog::level::info);
    logger->flush_on(spdlog::level::info);
  }
};

LogState& L() {
  static LogState s;
  return s;
}

}  // namespace

namespace Log {

bool Open(const std::filesystem::path& file, size_t maxBytes) {
  auto& l = L();
  try {
    // One older file is kept beside the current one, so the log never takes more than about twice maxBytes.
    l.file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file.string(), std::max<size_t>(maxBytes, 1024), 1);
    l.file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] %v");
  } catch (const spdlog::spdlog_ex& e) {
    l.file.reset();
    l.Rebuild();
    LogError(std::string("cannot open the log file ") + file.string() + ": " + e.what());
    return false;
  }
  l.Rebuild();
  return true;
}

void Close() {
  L().file.reset();
  L().Rebuild();
}

void SetConsole(bool on) {
  L().consoleOn = on;
  L().Rebuild();
}

}  // namespace Log

void LogLine(LogLevel level, std::string_view text) {
  auto& l = L();
  // A line made of outside data (a server's value, a file's content) is cut, so that one bad value cannot fill the
  // log; the cut falls on a UTF-8 character boundary.
  std::string cut;
  if (text.size() > Log::kMaxLineBytes) {
    size_t keep = Log::kMaxLineBytes;
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    cut = std::string(text.substr(0, keep)) + "... (" + std::to_string(text.size() - keep) + " more bytes)";
    text = cut;
  }
  switch (level) {
    case LogLevel::Info:
      l.logger->info("{}", text);
      break;
    case LogLevel::Warning:
      l.logger->warn("{}", text);
      break;
    case LogLevel::Error:
      l.logger->error("{}", text);
      break;
  }
  Trace::Emit("log", TraceFields{{"text", std::string(text)}});
}

}  // namespace k9
