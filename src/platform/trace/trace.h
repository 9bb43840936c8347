// The trace: one JSON object a line for scripted runs and tests. Every event carries t (game seconds), rt (real
// seconds), f (frame) and ev, then its own fields in the order given. Events are buffered during the frame and
// written at its end (Trace::Flush), so a line never goes back in time.
// State is process-wide: one trace at a time. Without an open file events still reach listeners (tests, `until`).
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace k9 {

using TraceFields = nlohmann::ordered_json;

namespace Trace {
// Opens `file` for writing (truncating); false when it cannot be opened.
bool Open(const std::filesystem::path& file);
void Close();
bool IsOpen();
// Writes one event now stamped with the current clocks. `fields` must be a JSON object (or null for none).
void Emit(std::string_view ev, TraceFields fields = nullptr);
// Writes the buffered lines to the file. Called at the end of every frame.
void Flush();
// Whether an event named `ev` would go anywhere: a file is open, or a listener takes it. Code that builds an
// event's fields every time a value changes asks first, so that play without a trace costs nothing.
bool Wants(std::string_view ev);
// Called with every event as it is emitted (the whole line as a JSON object), or, with `events` given, only with
// the events of those names. Returns an id for RemoveListener.
using Listener = std::function<void(const nlohmann::ordered_json& event)>;
int AddListener(Listener listener, std::vector<std::string> events = {});
void RemoveListener(int id);
// Where the stamps come from; the engine sets this once. Returns {t, rt, f}.
struct Stamp {
  double t = 0;
  double rt = 0;
  long long f = 0;
};
void SetStampSource(std::function<Stamp()> source);
}  // namespace Trace

}  // namespace k9
