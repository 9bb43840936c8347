#include "platform/log/log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include "platform/trace/trace.h"

namespace k9 {
namespace {

struct LogState {
  std::shared_ptr<spdlog::sinks::stderr_sink_mt> console = std::make_shared<spdlog::sinks::stderr_sink_mt>();
  std::shared_ptr<spdlog::sinks::basic_file_sink_mt> file;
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

bool Open(const std::filesystem::path& file) {
  auto& l = L();
  try {
    l.file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), false);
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
  switch (level) {
    case LogLevel::Info: l.logger->info("{}", text); break;
    case LogLevel::Warning: l.logger->warn("{}", text); break;
    case LogLevel::Error: l.logger->error("{}", text); break;
  }
  Trace::Emit("log", TraceFields{{"text", std::string(text)}});
}

}  // namespace k9
