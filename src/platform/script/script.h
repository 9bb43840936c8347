// Scripts: the text files that drive a headless run (one command a line, '#' starts a comment; times are real
// seconds of the simulated clock). Parsing checks every line up front, so a bad script never half-runs.
// ScriptRunner executes the commands between frames; what needs the game's systems (pointer, keys, text
// labels, screenshots) goes through ScriptHost, which the application fills in.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace k9 {

// The controller types `pad-type` takes: SDL's short names for its game controller types.
inline constexpr const char* kPadTypes[] = {"unknown", "xbox360",   "xboxone",    "ps3",         "ps4",
                                            "ps5",     "switchpro", "joyconleft", "joyconright", "joyconpair",
                                            "virtual", "luna",      "stadia",     "shield"};

struct ScriptCommand {
  enum class Op {
    Wait,
    Until,
    Press,
    Tap,
    Drag,
    Key,
    KeyHold,
    Axis,
    Pad,
    PadAxis,
    PadType,
    Focus,
    ExpectText,
    ExpectActive,
    ExpectPref,
    Screenshot,
    Quit
  };
  Op op = Op::Wait;
  int line = 0;
  std::string text;  // the line as written, for messages
  // Positional arguments (unquoted); pad, pad-axis, pad-type: the name; focus: lost|gained; key-down, key-up: the key's
  // name, then "down" or "up".
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> fields;  // until: KEY=VALUE pairs
  double seconds = 0;                                       // wait; until's timeout; drag's duration
  std::vector<double> numbers;                              // tap, drag, axis, pad-axis (the value)
};

struct Script {
  std::filesystem::path file;
  std::vector<ScriptCommand> commands;
  // Parses `source` (the file's text); on a bad line returns nullopt and sets `error` to "FILE:LINE: why".
  static std::optional<Script> Parse(const std::string& source, const std::filesystem::path& file, std::string* error);
  static std::optional<Script> Load(const std::filesystem::path& file, std::string* error);
};

// What the script needs from the game. Each action returns an error text when it cannot be carried out.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  virtual std::optional<std::string> Press(const std::string& handler, std::optional<int> arg);
  virtual std::optional<std::string> Tap(float x, float y);
  virtual std::optional<std::string> Drag(float x1, float y1, float x2, float y2, float seconds);
  virtual std::optional<std::string> Key(const std::string& name);
  // Holds the key down (`down`) until it is let go (false): `key-down NAME`, `key-up NAME`.
  virtual std::optional<std::string> KeyHold(const std::string& name, bool down);
  virtual std::optional<std::string> Axis(float h, float v);
  // A press of a virtual gamepad button (SDL game-controller name, checked by the parser).
  virtual std::optional<std::string> Pad(const std::string& button);
  // Holds a virtual gamepad axis at `value` (-1..1) until set again.
  virtual std::optional<std::string> PadAxis(const std::string& axis, float value);
  // The virtual pad's controller type, by SDL's name for it (see kPadTypes): its face-button glyphs.
  virtual std::optional<std::string> PadType(const std::string& type);
  // The window loses (false) or regains (true) the input focus.
  virtual std::optional<std::string> Focus(bool gained);
  virtual std::optional<std::string> Screenshot(const std::filesystem::path& file);
  // The text of the label named `name`, or an error.
  virtual std::optional<std::string> TextOf(const std::string& name, std::string* error);
  // Whether the object named `name` is active in the hierarchy; nullopt when there is none.
  virtual std::optional<bool> ActiveOf(const std::string& name);
};

class ScriptRunner {
 public:
  ScriptRunner(Script script, ScriptHost& host);
  ~ScriptRunner();
  // Runs commands until one has to wait for frames. Call before every frame.
  void Advance();
  bool finished() const { return finished_; }
  bool quitRequested() const { return quit_; }
  // 0 when every command was carried out and every check held; 1 otherwise.
  int exitCode() const { return failed_ ? 1 : 0; }

 private:
  bool StartCommand(const ScriptCommand& c);  // false when the command must wait
  bool Waiting();
  void Fail(const std::string& ev, const std::string& text);

  Script script_;
  ScriptHost& host_;
  size_t next_ = 0;
  bool finished_ = false;
  bool quit_ = false;
  bool failed_ = false;
  // The command that waits: wait until rt reaches waitUntil_; until: also for a matching event.
  const ScriptCommand* waiting_ = nullptr;
  double waitUntil_ = 0;
  bool matched_ = false;
  int listener_ = 0;
};

}  // namespace k9
