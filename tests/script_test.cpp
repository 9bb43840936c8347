// Script parsing: every command of the script format, and the errors that name the line.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/script/script.h"
#include "support/fifo.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

// One script holds the commands checked here, so each later check finds its command by position in
// the parsed list, not by its line in the text.
TEST(ScriptTest, EveryCommandParses) {
  std::string error;
  auto s = Script::Parse(
      "# a comment\n\nwait 1.5\nuntil mission outcome=complete level=3 timeout 200\npress OnLevelButtonClick 4\n"
      "press OnHomeClicked\ntap 640 360\ndrag 100 600 200 600 0.5\nkey back\naxis 0 1\n"
      "expect text timeText \"02:30\"\nexpect text description MISSION 01 go\nexpect active PausePanel false\n"
      "expect pref FreeCash 1500\nscreenshot out/a.png\nquit  # trailing comment\n",
      "t.k9", &error);
  ASSERT_TRUE(s) << error;
  // The script has 16 lines, but the comment line and the blank line yield no command, which
  // leaves 14. The assert also stops the test before the indexing below could run past the end.
  ASSERT_EQ(s->commands.size(), 14u);
  using Op = ScriptCommand::Op;
  // Kept in script order, since the loop compares by index: a command added to the text needs its
  // op at the same place here, and the counts and fixed indices below move with it.
  const Op ops[] = {Op::Wait,         Op::Until,      Op::Press,      Op::Press,      Op::Tap,
                    Op::Drag,         Op::Key,        Op::Axis,       Op::ExpectText, Op::ExpectText,
                    Op::ExpectActive, Op::ExpectPref, Op::Screenshot, Op::Quit};
  for (size_t i = 0; i < 14; ++i) EXPECT_EQ(s->commands[i].op, ops[i]) << "command " << i;
  auto& until = s->commands[1];
  EXPECT_EQ(until.args[0], "mission");
  // The KEY=VALUE words stay text and keep their written order. The timeout is not one of them:
  // its 200 lands in seconds.
  EXPECT_EQ(until.fields, (std::vector<std::pair<std::string, std::string>>{{"outcome", "complete"}, {"level", "3"}}));
  EXPECT_DOUBLE_EQ(until.seconds, 200);
  EXPECT_DOUBLE_EQ(s->commands[0].seconds, 1.5);
  EXPECT_EQ(s->commands[2].args, (std::vector<std::string>{"OnLevelButtonClick", "4"}));
  // The quotes group the value and are not part of it.
  EXPECT_EQ(s->commands[8].args[1], "02:30");
  // Without quotes the remaining words are joined by single spaces into one value, so three words
  // still make one argument.
  EXPECT_EQ(s->commands[9].args[1], "MISSION 01 go");
  EXPECT_EQ(s->commands[5].numbers, (std::vector<double>{100, 600, 200, 600, 0.5}));
  EXPECT_EQ(s->commands[13].line, 16);
  // A condition with no KEY=VALUE pairs is accepted as well.
  EXPECT_DOUBLE_EQ(Script::Parse("until scene\n", "t", &error)->commands[0].seconds, 60) << "default timeout";
}

// Each row of the table is what one script line must become, in the same order as the text.
TEST(ScriptTest, GamepadFocusAndKeyCommandsParse) {
  std::string error;
  auto s = Script::Parse(
      "pad a\npad rightshoulder\npad-axis leftx -0.5\npad-axis triggerright 1\nfocus lost\nfocus gained\n"
      "key f12\nkey lctrl\nkey-down up\nkey-up up\npad-type ps5\npad-type switchpro\n",
      "t.k9", &error);
  ASSERT_TRUE(s) << error;
  using Op = ScriptCommand::Op;
  // Both key-down and key-up become KeyHold, with the key first and the direction second. So
  // "key-up up" gives {"up", "up"}: the up key, released.
  struct Want {
    Op op;
    std::vector<std::string> args;
    std::vector<double> numbers;
  } want[] = {
      {Op::Pad, {"a"}, {}},
      {Op::Pad, {"rightshoulder"}, {}},
      {Op::PadAxis, {"leftx"}, {-0.5}},
      {Op::PadAxis, {"triggerright"}, {1}},
      {Op::Focus, {"lost"}, {}},
      {Op::Focus, {"gained"}, {}},
      {Op::Key, {"f12"}, {}},
      {Op::Key, {"lctrl"}, {}},
      {Op::KeyHold, {"up", "down"}, {}},
      {Op::KeyHold, {"up", "up"}, {}},
      {Op::PadType, {"ps5"}, {}},
      {Op::PadType, {"switchpro"}, {}},
  };
  ASSERT_EQ(s->commands.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(s->commands[i].op, want[i].op) << "line " << i + 1;
    EXPECT_EQ(s->commands[i].args, want[i].args) << "line " << i + 1;
    EXPECT_EQ(s->commands[i].numbers, want[i].numbers) << "line " << i + 1;
    // This text has no blank or comment lines, so the command at index i comes from line i + 1.
    EXPECT_EQ(s->commands[i].line, static_cast<int>(i) + 1);
  }
}

TEST(ScriptTest, BadLinesAreRefusedWithFileAndLine) {
  // Each message is only the start of the expected error, so the rest of a usage text can change
  // without touching the table. Cases with earlier lines, such as two blank ones before until,
  // prove that the number is the failing line's and not always 1.
  const std::pair<const char*, const char*> cases[] = {
      {"wait\n", "t.k9:1: usage: wait SECONDS"},
      {"wait -1\n", "t.k9:1: usage: wait SECONDS"},
      {"\n\nuntil\n", "t.k9:3: usage: until"},
      {"until scene name\n", "t.k9:1: expected KEY=VALUE"},
      {"until scene timeout\n", "t.k9:1: timeout needs"},
      {"press\n", "t.k9:1: usage: press"},
      {"press OnLevelButtonClick four\n", "t.k9:1: usage: press"},
      {"tap 1\n", "t.k9:1: usage: tap"},
      {"axis x y\n", "t.k9:1: usage: axis"},
      {"expect active Panel maybe\n", "t.k9:1: usage: expect active"},
      {"expect colour Panel red\n", "t.k9:1: unknown check"},
      {"quit now\n", "t.k9:1: usage: quit"},
      {"jump 3\n", "t.k9:1: unknown command \"jump\""},
      {"pad\n", "t.k9:1: usage: pad BUTTON"},
      {"pad z\n", "t.k9:1: usage: pad BUTTON"},
      {"pad a b\n", "t.k9:1: usage: pad BUTTON"},
      {"pad A\n", "t.k9:1: usage: pad BUTTON"},
      {"wait 1\npad-axis leftx\n", "t.k9:2: usage: pad-axis"},
      {"pad-axis leftz 0.5\n", "t.k9:1: usage: pad-axis"},
      {"pad-axis lefty 1.5\n", "t.k9:1: usage: pad-axis"},
      {"pad-axis lefty up\n", "t.k9:1: usage: pad-axis"},
      {"focus\n", "t.k9:1: usage: focus lost|gained"},
      {"focus maybe\n", "t.k9:1: usage: focus lost|gained"},
      {"key-down\n", "t.k9:1: usage: key-down NAME"},
      {"key-up left right\n", "t.k9:1: usage: key-up NAME"},
      {"pad-type\n", "t.k9:1: usage: pad-type TYPE (unknown, xbox360"},
      {"pad-type dreamcast\n", "t.k9:1: usage: pad-type TYPE"},
      {"pad-type ps5 ps4\n", "t.k9:1: usage: pad-type TYPE"},
      // Times, positions and axes are finite; a time is never negative.
      {"wait nan\n", "t.k9:1: usage: wait SECONDS"},
      {"wait inf\n", "t.k9:1: usage: wait SECONDS"},
      {"wait -inf\n", "t.k9:1: usage: wait SECONDS"},
      {"wait 1\nwait infinity\n", "t.k9:2: usage: wait SECONDS"},
      {"until scene timeout nan\n", "t.k9:1: timeout needs"},
      {"until scene timeout inf\n", "t.k9:1: timeout needs"},
      {"until scene timeout -2\n", "t.k9:1: timeout needs"},
      {"drag 0 0 1 1 -0.5\n", "t.k9:1: usage: drag"},
      {"drag 0 0 1 1 nan\n", "t.k9:1: usage: drag"},
      {"tap nan 3\n", "t.k9:1: usage: tap"},
      {"axis 0 inf\n", "t.k9:1: usage: axis"},
      {"pad-axis leftx nan\n", "t.k9:1: usage: pad-axis"},
  };
  for (auto& [text, message] : cases) {
    // Declared inside the loop so that a message left by one case cannot satisfy the next.
    std::string error;
    EXPECT_FALSE(Script::Parse(text, "t.k9", &error)) << text;
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test.
    EXPECT_EQ(error.rfind(message, 0), 0u) << "got: " << error;
  }
}

TEST(ScriptTest, AByteOrderMarkBeforeTheFirstCommandIsSkipped) {
  std::string error;
  // The hex escape ends at the w because w is no hex digit. A first command starting with a to f,
  // such as drag, would be swallowed into the last byte unless the literal were split.
  auto s = Script::Parse("\xEF\xBB\xBFwait 0.5\nquit\n", "bom.k9", &error);
  ASSERT_TRUE(s) << error;
  ASSERT_EQ(s->commands.size(), 2u);
  EXPECT_EQ(s->commands[0].op, ScriptCommand::Op::Wait);
  EXPECT_DOUBLE_EQ(s->commands[0].seconds, 0.5);
}

// Backslashes must be paired from the left. In "C:\\" the first escapes the second, so the quote
// closes and the comment is dropped; taking the second as escaping the quote would run the value
// on into the comment.
TEST(ScriptTest, ABackslashPairBeforeAQuoteIsOneBackslashAndTheQuoteCloses) {
  // Raw strings, so the backslashes appear exactly as a script file would hold them. The last row
  // also shows that a # inside quotes starts no comment.
  const std::pair<const char*, const char*> cases[] = {
      {R"(expect text Path "C:\\" # the drive)", R"(C:\)"},
      {R"(expect text Path "a\\" "b")", R"(a\ b)"},
      {R"(expect text Quote "say \"hi\"" # a comment)", R"(say "hi")"},
      {R"(expect text Hash "a\\#b")", R"(a\#b)"},
  };
  for (auto& [line, value] : cases) {
    std::string error;
    auto s = Script::Parse(std::string(line) + "\n", "t.k9", &error);
    ASSERT_TRUE(s) << line << ": " << error;
    ASSERT_EQ(s->commands.size(), 1u) << line;
    // Argument 0 is the object's name and argument 1 the text expected on it.
    EXPECT_EQ(s->commands[0].args.at(1), value) << line;
  }
}

// Opening a FIFO for reading normally waits for a writer, so a loader that simply opened the path
// could hang here instead of failing.
TEST(ScriptTest, AFifoADeviceOrAFolderIsRefusedUnreadNamingThePath) {
  test::TempDir dir;
  test::Fifo fifo(dir / "script.fifo");
  ASSERT_TRUE(fifo.made());
  std::filesystem::create_directory(dir / "folder.k9");
  // The temporary stream closes at the end of this statement, so the text is on disk before Load
  // reads it.
  std::ofstream(dir / "good.k9") << "quit\n";
  const std::pair<std::filesystem::path, const char*> cases[] = {
      {fifo.path(), "it is a FIFO"},
      {"/dev/null", "it is a device"},
      {dir / "folder.k9", "it is a directory"},
      {dir / "missing.k9", "No such file"},
  };
  for (auto& [file, why] : cases) {
    std::string error;
    EXPECT_FALSE(Script::Load(file, &error)) << file;
    // The path must come first in the message, while the reason may stand anywhere after it.
    EXPECT_EQ(error.rfind(file.string() + ": cannot read the script", 0), 0u) << error;
    EXPECT_NE(error.find(why), std::string::npos) << error;
  }
  std::string error;
  // An ordinary file in the same folder loads, so the refusals above come from the kind of path
  // and not from the folder.
  auto good = Script::Load(dir / "good.k9", &error);
  ASSERT_TRUE(good) << error;
  EXPECT_EQ(good->commands.size(), 1u);
}

}  // namespace
}  // namespace k9
