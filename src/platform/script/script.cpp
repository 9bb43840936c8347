/*
 * Reads a test script line by line into commands and then plays them against a host. Parse checks
 * words, counts and ranges before anything runs, so the first bad line refuses the whole script
 * with its file and line number. ScriptRunner::Advance then starts commands one after another
 * until one has to wait, and has to be called again for the wait to be looked at. Actions go to
 * ScriptHost, whose defaults here answer with an error text; failures become trace events and set
 * `failed_`, and the run goes on except after an `until` that timed out.
 */
#include "platform/script/script.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/local_file.h"
#include "platform/prefs/prefs.h"
#include "platform/trace/trace.h"

namespace k9 {
namespace {

// Splits a line into words; double quotes group words ("Mission 01"), \" and \n inside quotes are escapes.
bool Tokenize(const std::string& line, std::vector<std::string>& out, std::string& why) {
  // A quote opens a group at the start of a word and is an ordinary character inside one. A field
  // whose value has a space is therefore quoted whole: "room=Hall A" is one word, while room="Hall
  // A" gives two. An empty pair of quotes still yields a word, the empty one.
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size()) break;
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char ch = line[i++];
        if (ch == '"') {
          closed = true;
          break;
        }
        // A backslash as the line's last character has nothing to escape: it is kept as itself,
        // and the quote is then reported as not closed.
        if (ch == '\\' && i < line.size()) {
          char e = line[i++];
          // An escaped n becomes a line break; any other escaped character stands for itself,
          // which covers \" and \\.
          word += e == 'n' ? '\n' : e;
        } else {
          word += ch;
        }
      }
      if (!closed) {
        why = "a quote is not closed";
        return false;
      }
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
    }
    out.push_back(std::move(word));
  }
  return true;
}

// A finite number: from_chars also reads "nan" and "inf", which no time, position or axis may be.
bool ParseNumber(const std::string& s, double& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = std::from_chars(b, e, out);
  // The number must take up the whole word: for "12s" from_chars stops at the s, p differs from e
  // and the word is refused. An empty word fails through `ec`.
  return ec == std::errc() && p == e && std::isfinite(out);
}

// Whole words in int's range pass: "3000000000" comes back as out of range, and "1.5" stops at the
// point. StartCommand relies on this check when it converts the argument of `press` later.
bool ParseInt(const std::string& s, int& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && p == e;
}

// Cuts a '#' comment that is outside quotes. Inside quotes a backslash escapes the next character, as in
// Tokenize, so "C:\\" closes its quote and "a \" # b" does not.
std::string StripComment(const std::string& line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (quoted && line[i] == '\\') {
      ++i;
      continue;
    }
    if (line[i] == '"') quoted = !quoted;
    // The cut needs no space before the '#': an unquoted tag#1 is left as tag, so a name holding
    // '#' has to be quoted.
    if (line[i] == '#' && !quoted) return line.substr(0, i);
  }
  return line;
}

// The virtual gamepad's names (SDL game-controller names), so that a misspelt one stops the script before it runs.
constexpr const char* kPadButtons[] = {"a",    "b",      "x",      "y",       "back",         "start",
                                       "dpup", "dpdown", "dpleft", "dpright", "leftshoulder", "rightshoulder"};
constexpr const char* kPadAxes[] = {"leftx", "lefty", "rightx", "righty", "triggerleft", "triggerright"};

// The array's length is taken from its type, so a name added to a table is checked without
// touching this. The match is exact, capitals included.
template <size_t N>
bool OneOf(const std::string& word, const char* const (&names)[N]) {
  for (const char* n : names)
    if (word == n) return true;
  return false;
}

std::optional<std::string> NotYet(const std::string& what) { return what + " is not available in this build"; }

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

std::optional<Script> Script::Load(const std::filesystem::path& file, std::string* error) {
  std::string why;
  std::optional<std::string> text = ReadLocalFile(file, &why);
  if (!text) {
    if (error) *error = file.string() + ": cannot read the script (" + why + ")";
    return std::nullopt;
  }
  return Parse(*text, file, error);
}

std::optional<Script> Script::Parse(const std::string& source, const std::filesystem::path& file, std::string* error) {
  Script script;
  script.file = file;
  // Editors on some systems start a UTF-8 file with a byte-order mark; it is not part of the first command.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  std::istringstream in(source.starts_with(kBom) ? source.substr(kBom.size()) : source);
  std::string raw;
  int lineNo = 0;
  // Captures `lineNo` by reference, so each message carries the number of the line being read.
  // Returning its result drops the commands gathered so far.
  auto bad = [&](const std::string& why) {
    if (error) *error = file.string() + ":" + std::to_string(lineNo) + ": " + why;
    return std::nullopt;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    // getline leaves the '\r' of a CRLF line ending. Tokenize would skip it as a space, but
    // `c.text` keeps the raw line and would carry it.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::vector<std::string> w;
    std::string why;
    if (!Tokenize(StripComment(raw), w, why)) return bad(why);
    // Blank and comment-only lines make no command, yet they were counted above, so reported
    // numbers agree with an editor's.
    if (w.empty()) continue;
    ScriptCommand c;
    c.line = lineNo;
    c.text = raw;
    const std::string& op = w[0];
    // Reads exactly `count` numbers after the command's name into `c.numbers`. A failure halfway
    // leaves some of them there, which does no harm because the callers then return `bad` and the
    // command is dropped.
    auto numbers = [&](size_t count, const char* usage) -> bool {
      if (w.size() != count + 1) return false;
      for (size_t i = 1; i <= count; ++i) {
        double v = 0;
        if (!ParseNumber(w[i], v)) return false;
        c.numbers.push_back(v);
      }
      (void)usage;
      return true;
    };
    if (op == "wait") {
      c.op = ScriptCommand::Op::Wait;
      if (w.size() != 2 || !ParseNumber(w[1], c.seconds) || c.seconds < 0) return bad("usage: wait SECONDS");
    } else if (op == "until") {
      c.op = ScriptCommand::Op::Until;
      if (w.size() < 2) return bad("usage: until EVENT [KEY=VALUE...] [timeout SECONDS]");
      c.args.push_back(w[1]);
      // The wait lasts 60 seconds unless a `timeout` word says otherwise. It may stand before,
      // between or after the fields, and the last one given wins.
      c.seconds = 60;
      for (size_t i = 2; i < w.size(); ++i) {
        if (w[i] == "timeout") {
          if (i + 1 >= w.size() || !ParseNumber(w[i + 1], c.seconds) || c.seconds < 0)
            return bad("timeout needs a number of seconds");
          ++i;
          continue;
        }
        // Split at the first '=': a=b=c means key a with value b=c. "key=" is allowed and asks for
        // an empty value, while "=x" has no key and is refused.
        auto eq = w[i].find('=');
        if (eq == std::string::npos || eq == 0) return bad("expected KEY=VALUE, found \"" + w[i] + "\"");
        c.fields.emplace_back(w[i].substr(0, eq), w[i].substr(eq + 1));
      }
    } else if (op == "press") {
      c.op = ScriptCommand::Op::Press;
      int arg = 0;
      // `arg` serves the check alone. The integer travels on as text in `c.args`, where its
      // presence as a second element tells StartCommand that one was given.
      if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && !ParseInt(w[2], arg)))
        return bad("usage: press HANDLER [INT]");
      c.args.assign(w.begin() + 1, w.end());
    } else if (op == "tap") {
      c.op = ScriptCommand::Op::Tap;
      if (!numbers(2, "")) return bad("usage: tap X Y");
    } else if (op == "drag") {
      c.op = ScriptCommand::Op::Drag;
      // The fifth number is looked at after `numbers` has succeeded, so the index is valid; keep
      // this order.
      if (!numbers(5, "") || c.numbers[4] < 0) return bad("usage: drag X1 Y1 X2 Y2 SECONDS (0 or more)");
    } else if (op == "key") {
      c.op = ScriptCommand::Op::Key;
      if (w.size() != 2) return bad("usage: key back | key NAME");
      c.args.push_back(w[1]);
    } else if (op == "key-down" || op == "key-up") {
      c.op = ScriptCommand::Op::KeyHold;
      if (w.size() != 2) return bad("usage: " + op + " NAME");
      c.args = {w[1], op == "key-down" ? "down" : "up"};
    } else if (op == "axis") {
      c.op = ScriptCommand::Op::Axis;
      if (!numbers(2, "")) return bad("usage: axis H V");
    } else if (op == "pad") {
      c.op = ScriptCommand::Op::Pad;
      if (w.size() != 2 || !OneOf(w[1], kPadButtons))
        return bad(
            "usage: pad BUTTON (a, b, x, y, back, start, dpup, dpdown, dpleft, dpright, leftshoulder, "
            "rightshoulder)");
      c.args.push_back(w[1]);
    } else if (op == "pad-axis") {
      c.op = ScriptCommand::Op::PadAxis;
      double v = 0;
      if (w.size() != 3 || !OneOf(w[1], kPadAxes) || !ParseNumber(w[2], v) || v < -1 || v > 1)
        return bad("usage: pad-axis AXIS VALUE (leftx, lefty, rightx, righty, triggerleft, triggerright; -1..1)");
      c.args.push_back(w[1]);
      c.numbers.push_back(v);
    } else if (op == "pad-type") {
      c.op = ScriptCommand::Op::PadType;
      if (w.size() != 2 || !OneOf(w[1], kPadTypes)) {
        // The list of types in the message is built from the table itself, so it cannot fall out
        // of step with what is accepted.
        std::string names;
        for (const char* n : kPadTypes) names += std::string(names.empty() ? "" : ", ") + n;
        return bad("usage: pad-type TYPE (" + names + ")");
      }
      c.args.push_back(w[1]);
    } else if (op == "focus") {
      c.op = ScriptCommand::Op::Focus;
      if (w.size() != 2 || (w[1] != "lost" && w[1] != "gained")) return bad("usage: focus lost|gained");
      c.args.push_back(w[1]);
    } else if (op == "expect") {
      if (w.size() < 2) return bad("usage: expect text|active|pref ...");
      if (w[1] == "text") {
        c.op = ScriptCommand::Op::ExpectText;
        if (w.size() < 4) return bad("usage: expect text NAME VALUE");
        c.args.push_back(w[2]);
        // The remaining words are joined with single spaces, so a plain sentence needs no quotes:
        // expect text title Mission 01 looks for "Mission 01". Text with double spaces, line
        // breaks or a '#' must be quoted.
        std::string value = w[3];
        for (size_t i = 4; i < w.size(); ++i) value += " " + w[i];
        c.args.push_back(value);
      } else if (w[1] == "active") {
        c.op = ScriptCommand::Op::ExpectActive;
        if (w.size() != 4 || (w[3] != "true" && w[3] != "false")) return bad("usage: expect active NAME true|false");
        c.args = {w[2], w[3]};
      } else if (w[1] == "pref") {
        c.op = ScriptCommand::Op::ExpectPref;
        if (w.size() != 4) return bad("usage: expect pref KEY VALUE");
        c.args = {w[2], w[3]};
      } else {
        return bad("unknown check \"" + w[1] + "\" (text, active or pref)");
      }
    } else if (op == "screenshot") {
      c.op = ScriptCommand::Op::Screenshot;
      if (w.size() != 2) return bad("usage: screenshot FILE");
      c.args.push_back(w[1]);
    } else if (op == "quit") {
      c.op = ScriptCommand::Op::Quit;
      if (w.size() != 1) return bad("usage: quit");
    } else {
      return bad("unknown command \"" + op + "\"");
    }
    script.commands.push_back(std::move(c));
  }
  return script;
}

// ---------------------------------------------------------------------------------------------------------------

std::optional<std::string> ScriptHost::Press(const std::string&, std::optional<int>) { return NotYet("press"); }
// The text returned by these defaults reaches the trace as an "error" event that also marks the
// run as failed; the runner then goes on with the next command.
std::optional<std::string> ScriptHost::Tap(float, float) { return NotYet("tap"); }
std::optional<std::string> ScriptHost::Drag(float, float, float, float, float) { return NotYet("drag"); }
std::optional<std::string> ScriptHost::Key(const std::string&) { return NotYet("key"); }
std::optional<std::string> ScriptHost::KeyHold(const std::string&, bool down) {
  return NotYet(down ? "key-down" : "key-up");
}
std::optional<std::string> ScriptHost::Axis(float, float) { return NotYet("axis"); }
std::optional<std::string> ScriptHost::Pad(const std::string&) { return NotYet("pad"); }
std::optional<std::string> ScriptHost::PadAxis(const std::string&, float) { return NotYet("pad-axis"); }
std::optional<std::string> ScriptHost::PadType(const std::string&) { return NotYet("pad-type"); }
std::optional<std::string> ScriptHost::Focus(bool) { return NotYet("focus"); }
std::optional<std::string> ScriptHost::Screenshot(const std::filesystem::path&) { return NotYet("screenshot"); }
std::optional<std::string> ScriptHost::TextOf(const std::string&, std::string* error) {
  if (error) *error = *NotYet("expect text");
  return std::nullopt;
}
// Looks among inactive objects too, so that a hidden one answers false. No value means that no
// object has the name, which ExpectActive reports differently.
std::optional<bool> ScriptHost::ActiveOf(const std::string& name) {
  GameObject* go = GameObject::FindIncludingInactive(name);
  if (!go) return std::nullopt;
  return go->activeInHierarchy();
}

// ---------------------------------------------------------------------------------------------------------------

ScriptRunner::ScriptRunner(Script script, ScriptHost& host) : script_(std::move(script)), host_(host) {}

// The `until` listener holds `this` and a command of `script_`. A runner destroyed in mid-wait
// must take it out, or the next trace event would call into freed memory. Zero in `listener_`
// stands for none.
ScriptRunner::~ScriptRunner() {
  if (listener_) Trace::RemoveListener(listener_);
}

// Marks the run as failed without ending it, so one run can report several failed checks. A caller
// that wants to stop sets `finished_` and `quit_` itself.
void ScriptRunner::Fail(const std::string& ev, const std::string& text) {
  failed_ = true;
  Trace::Emit(ev, TraceFields{{"text", text}});
}

void ScriptRunner::Advance() {
  if (finished_) return;
  // Waiting also returns true when an `until` has just timed out and ended the run, so no further
  // command starts in that case.
  if (waiting_ && Waiting()) return;
  while (!finished_ && next_ < script_.commands.size()) {
    // The index moves on before the command starts. A command that waits is kept in `waiting_` and
    // is not started a second time by the next call.
    const ScriptCommand& c = script_.commands[next_++];
    if (!StartCommand(c)) return;
  }
  // A script whose last command waits gets here on the later call that finds the wait over, not
  // when the wait begins.
  if (next_ >= script_.commands.size() && !waiting_) {
    finished_ = true;
    quit_ = true;  // a script that ends without quit ends the run too
  }
}

// Tells whether the runner must hold still, and clears `waiting_` once the wait is over. Both
// StartCommand and Advance use it.
bool ScriptRunner::Waiting() {
  // Refers to the element in `script_.commands`, not to the pointer, so `c` can still be read for
  // the message after `waiting_` is cleared.
  const ScriptCommand& c = *waiting_;
  if (c.op == ScriptCommand::Op::Until) {
    // Looked at before the clock, so an event that came in time still counts when the deadline has
    // passed by this call.
    if (matched_) {
      Trace::RemoveListener(listener_);
      listener_ = 0;
      waiting_ = nullptr;
      return false;
    }
    // The small margin absorbs rounding in summed frame times: with a deadline of 72.5, a clock at
    // 72.4999999995 is already there instead of costing another call.
    if (Time::unscaledTime + 1e-9 >= waitUntil_) {
      // The listener goes before Fail emits its own event, so that event does not reach the wait
      // that has just ended.
      Trace::RemoveListener(listener_);
      listener_ = 0;
      waiting_ = nullptr;
      Fail("expect-failed", script_.file.string() + ":" + std::to_string(c.line) + ": no \"" + c.args[0] +
                                "\" event within " + std::to_string(c.seconds) + " s");
      finished_ = true;
      quit_ = true;
      return true;
    }
    return true;
  }
  if (Time::unscaledTime + 1e-9 >= waitUntil_) {
    waiting_ = nullptr;
    return false;
  }
  return true;
}

// Starts one command and returns true when the next may follow in the same Advance. False means
// that the command waits or that the script is over.
bool ScriptRunner::StartCommand(const ScriptCommand& c) {
  auto where = [&] { return script_.file.string() + ":" + std::to_string(c.line) + ": "; };
  auto carried = [&](std::optional<std::string> err) {
    if (err) Fail("error", where() + *err);
  };
  switch (c.op) {
    case ScriptCommand::Op::Wait:
      waiting_ = &c;
      waitUntil_ = Time::unscaledTime + c.seconds;
      // With "wait 0" the deadline is already reached, so Waiting clears the wait and the next
      // command follows in the same call.
      return !Waiting();
    case ScriptCommand::Op::Until: {
      waiting_ = &c;
      waitUntil_ = Time::unscaledTime + c.seconds;
      // Cleared before the listener is added, or a match left from an earlier `until` would end
      // this one at once.
      matched_ = false;
      // Hears events emitted from now on; one that came before the `until` started does not count.
      // The listener keeps a reference to `c`, so `script_.commands` must not change while it is
      // registered.
      listener_ = Trace::AddListener([this, &c](const nlohmann::ordered_json& e) {
        if (matched_ || e.value("ev", "") != c.args[0]) return;
        for (auto& [k, v] : c.fields) {
          if (!e.contains(k)) return;
          const auto& f = e[k];
          // Strings are compared as they are, everything else as its JSON text: ok=true matches
          // the boolean, n=3 matches the integer 3, but a floating 3.0 is written "3.0" and needs
          // n=3.0.
          std::string s = f.is_string() ? f.get<std::string>() : f.dump();
          if (s != v) return;
        }
        matched_ = true;
      });
      // Stops here even if an event matches at once; the match is picked up by the next Advance.
      return false;
    }
    case ScriptCommand::Op::Press: {
      std::optional<int> arg;
      // Parse let this word through ParseInt, so stoi meets no malformed or oversized number here.
      if (c.args.size() == 2) arg = std::stoi(c.args[1]);
      carried(host_.Press(c.args[0], arg));
      return true;
    }
    case ScriptCommand::Op::Tap:
      carried(host_.Tap(static_cast<float>(c.numbers[0]), static_cast<float>(c.numbers[1])));
      return true;
    case ScriptCommand::Op::Drag:
      carried(host_.Drag(static_cast<float>(c.numbers[0]), static_cast<float>(c.numbers[1]),
                         static_cast<float>(c.numbers[2]), static_cast<float>(c.numbers[3]),
                         static_cast<float>(c.numbers[4])));
      return true;
    case ScriptCommand::Op::Key:
      carried(host_.Key(c.args[0]));
      return true;
    case ScriptCommand::Op::KeyHold:
      carried(host_.KeyHold(c.args[0], c.args[1] == "down"));
      return true;
    case ScriptCommand::Op::Axis:
      carried(host_.Axis(static_cast<float>(c.numbers[0]), static_cast<float>(c.numbers[1])));
      return true;
    case ScriptCommand::Op::Pad:
      carried(host_.Pad(c.args[0]));
      return true;
    case ScriptCommand::Op::PadAxis:
      carried(host_.PadAxis(c.args[0], static_cast<float>(c.numbers[0])));
      return true;
    case ScriptCommand::Op::PadType:
      carried(host_.PadType(c.args[0]));
      return true;
    case ScriptCommand::Op::Focus:
      carried(host_.Focus(c.args[0] == "gained"));
      return true;
    case ScriptCommand::Op::Screenshot:
      carried(host_.Screenshot(c.args[0]));
      return true;
    // A text that cannot be read is an "error"; one that was read but differs is "expect-failed".
    case ScriptCommand::Op::ExpectText: {
      std::string err;
      auto text = host_.TextOf(c.args[0], &err);
      if (!text)
        Fail("error", where() + err);
      else if (*text != c.args[1])
        Fail("expect-failed", where() + "text " + c.args[0] + " is \"" + *text + "\", expected \"" + c.args[1] + "\"");
      return true;
    }
    case ScriptCommand::Op::ExpectActive: {
      auto active = host_.ActiveOf(c.args[0]);
      bool want = c.args[1] == "true";
      if (!active)
        Fail("expect-failed", where() + "no object named " + c.args[0]);
      else if (*active != want)
        Fail("expect-failed", where() + c.args[0] + " is " + (*active ? "active" : "inactive"));
      return true;
    }
    // The stored type decides how the expected word is compared. Without a store, or without the
    // key, `same` stays false and the check fails as "not stored".
    case ScriptCommand::Op::ExpectPref: {
      const std::string& key = c.args[0];
      const std::string& want = c.args[1];
      PrefStore* store = Prefs::Store();
      auto type = store ? store->TypeOf(key) : std::nullopt;
      std::string have;
      bool same = false;
      if (!type) {
        have = "not stored";
      } else if (*type == PrefType::Int) {
        int v = Prefs::GetInt(key, 0);
        int w = 0;
        have = std::to_string(v);
        // Compared as integers, so 07 equals a stored 7, while 7.0 does not parse and fails.
        same = ParseInt(want, w) && w == v;
      } else if (*type == PrefType::Float) {
        float v = Prefs::GetFloat(key, 0);
        double w = 0;
        have = nlohmann::json(v).dump();
        // A stored float 0.1 widens to about 0.1000000015, so an exact comparison with 0.1 would
        // fail. The tolerance is a millionth, and grows with the expected value above 1: 0.001 for
        // 1000.
        same = ParseNumber(want, w) && std::abs(w - v) <= 1e-6 * std::max(1.0, std::abs(w));
      } else {
        have = Prefs::GetString(key, "");
        same = have == want;
      }
      if (!same) Fail("expect-failed", where() + "pref " + key + " is " + have + ", expected " + want);
      return true;
    }
    case ScriptCommand::Op::Quit:
      finished_ = true;
      quit_ = true;
      // Returning false leaves Advance's loop, so commands after `quit` are not started.
      return false;
  }
  return true;
}

}  // namespace k9
