// The executable end to end: scripted headless runs, the trace, and refusals of bad input.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/fifo.h"
#include "support/run_game.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

using test::RunGame;
using test::WriteScript;

// Starts the game program for each case and judges it from outside, by its exit code, its output
// and the events it traced. A test writes its script into a temporary folder, builds a command
// line that keeps the data there too, and hands it to RunGame. Exit code 0 means the script ran
// through, 1 that a step failed while running, and 2 that the input was refused. Where a check
// indexes into events, an ASSERT on their number or presence comes first, so a short trace fails
// the test without crashing it.
TEST(AppTest, FirstRunWritesMissionOneKeysAndASecondRunWritesThemAgain) {
  test::TempDir work;
  auto script = WriteScript(work.path(), "first.k9",
                            "# two runs on one data folder\n"
                            "until flush timeout 5\n"
                            "expect pref Level1_isLocked 0\n"
                            "expect pref Level1_earnedStars 0\n"
                            "quit\n");
  // Both runs share this one data folder, so the second starts on what the first saved. The single
  // quotes keep a path with spaces in one piece.
  std::string args = "--headless --data-dir '" + (work / "data").string() + "' --script '" + script.string() + "'";
  for (int runNumber = 1; runNumber <= 2; ++runNumber) {
    SCOPED_TRACE("run " + std::to_string(runNumber));
    auto run = RunGame(work.path(), args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto prefs = run.Events("pref");
    ASSERT_EQ(prefs.size(), 2u);
    EXPECT_EQ(prefs[0]["key"], "Level1_isLocked");
    EXPECT_EQ(prefs[1]["key"], "Level1_earnedStars");
    EXPECT_EQ(run.Events("flush").size(), 1u) << "mission 2 is still locked, so the first-run branch runs again";
    ASSERT_FALSE(run.Events("scene").empty());
    EXPECT_EQ(run.Events("scene")[0]["name"], "Boot");
    for (auto& e : run.trace)
      for (const char* k : {"t", "rt", "f", "ev"}) EXPECT_TRUE(e.contains(k)) << e.dump();
  }
}

// Seed and script are the same, and each run gets a fresh data folder of its own; with a shared
// one the second run would start from the first one's saved keys.
TEST(AppTest, TheSameScriptTwiceWritesTheSameTrace) {
  test::TempDir work;
  auto script = WriteScript(work.path(), "s.k9", "wait 1.5\nexpect pref Level1_isLocked 0\nquit\n");
  std::vector<std::string> traces;
  for (int i = 0; i < 2; ++i) {
    auto data = work / ("data" + std::to_string(i));
    auto run = RunGame(work.path(),
                       "--headless --seed 7 --data-dir '" + data.string() + "' --script '" + script.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Events are joined in order as text, so a difference in a value, in the order or in the count
    // shows.
    std::string joined;
    for (auto& e : run.trace)
      if (e["ev"] != "log" || e["text"].get<std::string>().find(data.string()) == std::string::npos)
        joined += e.dump() + "\n";  // the store's path differs between the two folders
    traces.push_back(joined);
  }
  EXPECT_EQ(traces[0], traces[1]);
}

// The frame log says, after each frame's time and scene, what the frame did: its work, and with a renderer what
// it drew and what it made (sheets and programs so far, never fewer than the frame before) at which quality.
TEST(AppTest, TheFrameLogTellsWhatEachFrameDid) {
  test::TempDir work;
  auto script = WriteScript(work.path(), "s.k9", "wait 0.5\nquit\n");
  const auto log = work / "frames.log";
  auto run = RunGame(work.path(), "--headless --render --data-dir '" + (work / "data").string() + "' --frame-log '" +
                                      log.string() + "' --script '" + script.string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::ifstream in(log);
  std::string line;
  int frames = 0, sheets = 0, programs = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    long long shownAt = 0;
    double ms = -1;
    std::string scene, word;
    // The first three words go by position, the rest are key=value. A scene name with a space
    // would leave a word without '=' and fail below.
    ASSERT_TRUE(words >> shownAt >> ms >> scene) << line;
    std::map<std::string, double> fields;
    while (words >> word) {
      const auto eq = word.find('=');
      ASSERT_NE(eq, std::string::npos) << line;
      // For "draws=12" eq is 5, giving the key "draws" and the value 12; std::stod throws on a
      // value that is no number, which fails the test.
      fields[word.substr(0, eq)] = std::stod(word.substr(eq + 1));
    }
    // Looked up with count, because fields[key] would insert a missing key as 0 and let a lower
    // limit of 0 pass.
    for (const char* key : {"work", "tris", "draws", "uploads", "sheets", "programs", "quality"})
      ASSERT_TRUE(fields.count(key)) << key << " missing in: " << line;
    EXPECT_GE(fields["work"], 0) << line;
    EXPECT_LE(fields["work"], ms + 1) << "the work is within the frame: " << line;
    EXPECT_GE(fields["quality"], 0);
    EXPECT_LE(fields["quality"], 2);
    EXPECT_GE(fields["sheets"], sheets) << line;
    EXPECT_GE(fields["programs"], programs) << line;
    sheets = static_cast<int>(fields["sheets"]);
    programs = static_cast<int>(fields["programs"]);
    ++frames;
  }
  // Guards the loop: with an empty log none of the checks in it would have run.
  EXPECT_GT(frames, 10);
  EXPECT_GT(programs, 0) << "the renderer's programs are counted";
  EXPECT_GT(sheets, 0) << "the boot screen's labels made sheets";
}

struct BadInput {
  const char* name;
  std::string script;  // empty: no script
  std::string extraArgs;
  int exitCode;
  std::string mustSay;  // in the output
};

// Refusals are told apart by their message: script and line, usage text, or path. In the first
// case the fault is on the script's second line, hence bad.k9:2. Cases with exit code 1 are judged
// by the trace.
TEST(AppTest, BadInputStopsWithAMessageAndANonZeroExit) {
  test::TempDir work;
  // A regular file used as a folder: not writable, even for root.
  std::ofstream(work / "plainfile") << "x";
  const BadInput cases[] = {
      {"unknown command", "wait 0.1\nfly to the moon\n", "", 2, "bad.k9:2: unknown command \"fly\""},
      {"malformed wait", "wait soon\n", "", 2, "bad.k9:1: usage: wait SECONDS"},
      {"unclosed quote", "\nexpect text Label \"open\n", "", 2, "bad.k9:2: a quote is not closed"},
      {"unknown option", "", "--fly", 2, "Usage"},
      {"data folder that cannot be written", "", "--data-dir '" + (work / "plainfile" / "data").string() + "'", 2,
       (work / "plainfile" / "data").string()},
      {"content folder that does not exist", "", "--content-dir '" + (work / "nowhere").string() + "'", 2,
       (work / "nowhere").string() + " does not exist"},
      {"content folder that is a file", "", "--content-dir '" + (work / "plainfile").string() + "'", 2,
       (work / "plainfile").string() + " is not a folder"},
      {"failed expectation", "wait 0.2\nexpect pref Level1_isLocked 7\nquit\n", "", 1, ""},
      {"until that times out", "until scene name=Nowhere timeout 0.5\nquit\n", "", 1, ""},
      {"a command this build cannot carry out", "press OnPlayClicked\nquit\n", "", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string args = "--headless";
    // A case about the data folder brings its own; the others get one in the temporary folder, so
    // no run falls back on a default place.
    if (c.extraArgs.find("--data-dir") == std::string::npos) args += " --data-dir '" + (work / "data").string() + "'";
    if (!c.script.empty()) args += " --script '" + WriteScript(work.path(), "bad.k9", c.script).string() + "'";
    args += " " + c.extraArgs;
    auto run = RunGame(work.path(), args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.mustSay), std::string::npos) << run.output;
    // The script got as far as running, so there is a trace to hold the reason; either kind of
    // event will do.
    if (c.exitCode == 1) {
      bool reported = !run.Events("expect-failed").empty() || !run.Events("error").empty();
      EXPECT_TRUE(reported) << "a failed run says why in the trace";
    }
  }
}

// The player's own settings file in the XDG config folder is read when no --settings is given, and only then:
// a broken one stops the run naming it, and --settings takes its place.
TEST(AppTest, TheSettingsFileInTheConfigFolderIsReadUnlessSettingsIsGiven) {
  test::TempDir work;
  std::filesystem::create_directories(work / "config" / "airport-k9");
  const auto own = work / "config" / "airport-k9" / "settings.json";
  // Broken on purpose: reading it stops the run, so the exit code shows whether the file was read,
  // where a valid one could go unnoticed. The unnamed stream closes at the end of the statement,
  // before the game starts.
  std::ofstream(own) << "{ not json";
  std::ofstream(work / "given.json") << "{}";
  const std::string script = WriteScript(work.path(), "quit.k9", "wait 0.1\nquit\n").string();
  const std::string base = "--headless --data-dir '" + (work / "data").string() + "' --script '" + script + "'";
  // Copied into a string, because the pointer from getenv may no longer hold after setenv.
  const std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  ::setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
  // Both runs come before any check, while the variable points at the test's folder, and the game
  // inherits it from this process.
  auto withOwn = RunGame(work.path(), base);
  auto withGiven = RunGame(work.path(), base + " --settings '" + (work / "given.json").string() + "'");
  ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  EXPECT_EQ(withOwn.exitCode, 2) << withOwn.output;
  EXPECT_NE(withOwn.output.find(own.string()), std::string::npos) << withOwn.output;
  EXPECT_EQ(withGiven.exitCode, 0) << withGiven.output;
}

struct NotAFile {
  const char* name;
  const char* option;   // --script or --settings
  const char* kind;     // "fifo", "device" or "folder"
  std::string mustSay;  // besides the path
};

// A FIFO would block the start for ever and a device or a folder would run as an empty script; each is refused.
TEST(AppTest, AFifoADeviceOrAFolderGivenAsAFileIsRefusedWithExit2) {
  test::TempDir work;
  const NotAFile cases[] = {
      {"a FIFO as the script", "--script", "fifo", "it is a FIFO"},
      {"a device as the script", "--script", "device", "it is a device"},
      {"a folder as the script", "--script", "folder", "it is a directory"},
      {"a FIFO as the settings", "--settings", "fifo", "it is a FIFO"},
      {"a device as the settings", "--settings", "device", "it is a device"},
      {"a folder as the settings", "--settings", "folder", "directory"},
  };
  // Counts only the paths named here, so each FIFO and folder gets a fresh name; a device case
  // uses /dev/null and leaves n alone.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::path file =
        std::string(c.kind) == "device" ? std::filesystem::path("/dev/null") : work / ("given" + std::to_string(++n));
    // Declared outside the branch so that the FIFO lasts through the run; it is destroyed at the
    // end of each round.
    std::optional<test::Fifo> fifo;
    if (std::string(c.kind) == "fifo") {
      fifo.emplace(file);
      // Without a FIFO in place the run would meet a missing file, and the case would test
      // something else.
      ASSERT_TRUE(fifo->made());
    } else if (std::string(c.kind) == "folder") {
      std::filesystem::create_directory(file);
    }
    auto run = RunGame(work.path(), "--headless --data-dir '" + (work / "data").string() + "' " + c.option + " '" +
                                        file.string() + "'");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find(file.string()), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.mustSay), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace k9
