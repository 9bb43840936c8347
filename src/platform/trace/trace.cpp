/*
 * Turns events into stamped JSON lines and hands each one to two outlets: a text buffer for the
 * open file and the listeners that take its name. Emit builds a line only if Wants finds an
 * outlet; Flush later moves the buffer to disk. All of it works on the single State behind S(),
 * which has no locking.
 */
#include "platform/trace/trace.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <vector>

namespace k9::Trace {
namespace {

struct Subscriber {
  Listener fn;
  std::vector<std::string> events;  // empty: every event
  bool Takes(std::string_view ev) const {
    return events.empty() || std::find(events.begin(), events.end(), ev) != events.end();
  }
};

struct State {
  std::ofstream file;
  bool open = false;
  std::string pending;
  std::map<int, Subscriber> listeners;
  int nextListener = 1;
  std::function<Stamp()> stamp;
};

State& S() {
  static State s;
  return s;
}

// Rounds a clock value to microseconds so that lines read cleanly ("0.5", not "0.5000000000000001").
double Tidy(double seconds) { return std::round(seconds * 1e6) / 1e6; }

}  // namespace

bool Open(const std::filesystem::path& file) {
  auto& s = S();
  // An ofstream that is already open refuses to open again, so the previous file goes first.
  s.file.close();
  s.file.open(file, std::ios::out | std::ios::trunc);
  s.open = s.file.is_open();
  return s.open;
}

void Close() {
  // Must precede clearing `open`, since Flush does nothing once that is false.
  Flush();
  auto& s = S();
  s.file.close();
  s.open = false;
}

bool IsOpen() { return S().open; }

bool Wants(std::string_view ev) {
  const auto& s = S();
  if (s.open) return true;
  for (const auto& [id, sub] : s.listeners)
    if (sub.Takes(ev)) return true;
  return false;
}

void Emit(std::string_view ev, TraceFields fields) {
  if (!Wants(ev)) return;
  auto& s = S();
  Stamp st = s.stamp ? s.stamp() : Stamp{};
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["t"] = Tidy(st.t);
  line["rt"] = Tidy(st.rt);
  line["f"] = st.f;
  line["ev"] = std::string(ev);
  if (fields.is_object()) {
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  }
  // Buffered before listeners run, so an event emitted by a listener lands after this one. Invalid
  // UTF-8 is replaced rather than making dump throw.
  if (s.open) {
    s.pending += line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    s.pending += '\n';
  }
  // Copy: a listener may add or remove listeners.
  auto listeners = s.listeners;
  // A listener removed during this loop still gets this event; one added waits for the next.
  for (auto& [id, sub] : listeners)
    if (sub.Takes(ev)) sub.fn(line);
}

void Flush() {
  auto& s = S();
  if (!s.open || s.pending.empty()) return;
  s.file << s.pending;
  s.file.flush();
  s.pending.clear();
}

int AddListener(Listener listener, std::vector<std::string> events) {
  auto& s = S();
  // Ids start at 1, so 0 can mean "no listener"; the map's id order makes listeners run in order
  // of registration.
  int id = s.nextListener++;
  s.listeners.emplace(id, Subscriber{std::move(listener), std::move(events)});
  return id;
}

void RemoveListener(int id) { S().listeners.erase(id); }

void SetStampSource(std::function<Stamp()> source) { S().stamp = std::move(source); }

}  // namespace k9::Trace
