// Files the player names and numbers they write: a settings file that is not a regular file, settings numbers
// out of range, and the debug log's bounds.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>

#include "platform/core/settings.h"
#include "platform/log/log.h"
#include "platform/net/remote_settings.h"
#include "platform/trace/trace.h"
#include "support/fifo.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

// The text of every log line while it lives.
struct LogLines {
  // The listener holds this object's address, so a LogLines has to stay where it was built and
  // must not be copied. An event without "ev" reads as an empty string and is skipped.
  LogLines() {
    id = Trace::AddListener([this](const nlohmann::ordered_json& e) {
      if (e.value("ev", "") == "log") lines.push_back(e["text"].get<std::string>());
    });
  }
  // Unregisters first, so that no later event is written into a destroyed vector.
  ~LogLines() { Trace::RemoveListener(id); }
  bool Contains(const std::string& part) const {
    for (auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  int id = 0;
  std::vector<std::string> lines;
};

TEST(LocalFilesTest, ASettingsFileThatIsAFifoADeviceOrAFolderIsRefusedUnread) {
  test::TempDir dir;
  // Opening a FIFO for reading normally blocks until a writer appears, so a Load that opened the
  // file before checking its type could hang here instead of failing.
  test::Fifo fifo(dir / "settings.fifo");
  ASSERT_TRUE(fifo.made());
  std::filesystem::create_directory(dir / "folder.json");
  const std::pair<std::filesystem::path, const char*> cases[] = {
      {fifo.path(), "it is a FIFO"},
      {"/dev/null", "it is a device"},
      {dir / "folder.json", "it is a directory"},
  };
  for (auto& [file, why] : cases) {
    Settings s;
    std::string error;
    EXPECT_FALSE(s.Load(file, &error)) << file;
    EXPECT_NE(error.find("cannot read the settings file " + file.string()), std::string::npos) << error;
    EXPECT_NE(error.find(why), std::string::npos) << error;
  }
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Load reads it.
  std::ofstream(dir / "good.json") << "\xEF\xBB\xBF{\"platform\": \"phone\"}";
  Settings good;
  std::string error;
  EXPECT_TRUE(good.Load(dir / "good.json", &error)) << error;
  EXPECT_TRUE(good.IsPhone()) << "a byte-order mark before the object is allowed";
}

// One row: `values` is loaded, `key` is read back, `expected` is the number after clamping, and
// `logged` tells whether a line about the key must appear.
struct RangeCase {
  const char* name;
  nlohmann::json values;
  const char* key;
  double expected;
  bool logged;
};

TEST(LocalFilesTest, NumbersThatMeanTimesCountsOrSizesAreClampedAndLogged) {
  const RangeCase cases[] = {
      {"a huge timeout is the longest one",
       {{"remoteSettingsTimeoutSeconds", 1e300}},
       "remoteSettingsTimeoutSeconds",
       120,
       true},
      {"a negative timeout is the shortest one",
       {{"remoteSettingsTimeoutSeconds", -3}},
       "remoteSettingsTimeoutSeconds",
       0.5,
       true},
      {"a timeout in range is kept",
       {{"remoteSettingsTimeoutSeconds", 7.5}},
       "remoteSettingsTimeoutSeconds",
       7.5,
       false},
      {"a huge batch", {{"analyticsBatchSize", 1000000000000LL}}, "analyticsBatchSize", 1000, true},
      {"no batch", {{"analyticsBatchSize", 0}}, "analyticsBatchSize", 1, true},
      {"a send interval of ages", {{"analyticsSendSeconds", 1e12}}, "analyticsSendSeconds", 86400, true},
      {"a load time of ages", {{"admobLoadSeconds", 1e300}}, "admobLoadSeconds", 600, true},
      {"a negative test ad", {{"testAdRewardedSeconds", -1}}, "testAdRewardedSeconds", 0, true},
      {"a seed past int stays within int", {{"adSeed", 1099511627776LL}}, "adSeed", INT_MAX, true},
      {"a seed below int stays within int", {{"adSeed", -1099511627776LL}}, "adSeed", INT_MIN, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Settings s;
    s.LoadFromJson(c.values, "t.json");
    // Listening starts after the load, so only lines logged by the read below count: 1e300 must
    // come back as 120 and be reported by the getter itself.
    LogLines log;
    // Read as the game reads it: a count or a seed as a whole number, a time as a number.
    bool whole = std::string(c.key) == "analyticsBatchSize" || std::string(c.key) == "adSeed";
    // The fallback 5 is no row's expected value, so a key that was not found cannot pass as a
    // clamped one. A double holds INT_MAX and INT_MIN exactly.
    double got = whole ? s.GetInt(c.key, 5) : s.GetDouble(c.key, 5);
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(log.Contains(std::string("t.json: key \"") + c.key + "\" is "), c.logged);
  }
}

TEST(LocalFilesTest, AHugeRemoteSettingsTimeoutStaysATimeout) {
  Settings::Current().LoadFromJson({{"remoteSettingsTimeoutSeconds", 1e300}});
  EXPECT_EQ(RemoteSettings::DefaultConfig().timeoutSeconds, 120);
  // Settings::Current() is shared by the whole process, so the test does not end with the huge
  // timeout as the last thing loaded.
  Settings::Current().LoadFromJson(nlohmann::json::object());
}

// The error_code overload reports a missing file without throwing, and it counts as 0 here. That
// would pass an upper bound, so the file count at the end of the rotation test is what proves both
// files exist.
uintmax_t SizeOr0(const std::filesystem::path& p) {
  std::error_code ec;
  auto n = std::filesystem::file_size(p, ec);
  return ec ? 0 : n;
}

TEST(LocalFilesTest, TheLogFileIsRotatedAtItsCapAndKeepsOneOlderFile) {
  test::TempDir dir;
  auto file = dir / "airport-k9.log";
  const size_t cap = 16 * 1024;
  ASSERT_TRUE(Log::Open(file, cap));
  Log::SetConsole(false);
  std::string line(100, 'x');
  // The x's alone are 200,000 bytes, over twelve times the 16,384-byte cap, so one rotation is not
  // enough and older text has to be dropped.
  for (int i = 0; i < 2000; ++i) LogInfo(line);  // about 250 KB of lines
  Log::Close();
  Log::SetConsole(true);
  EXPECT_LE(SizeOr0(file), cap);
  EXPECT_GT(SizeOr0(dir / "airport-k9.1.log"), 0u);
  EXPECT_LE(SizeOr0(dir / "airport-k9.1.log"), cap);
  size_t files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 2u) << "the current file and one older one";
}

TEST(LocalFilesTest, ALongLineIsCutWithTheCountOfWhatWasLeftOut) {
  LogLines log;
  Log::SetConsole(false);
  LogInfo(std::string(100000, 'y'));
  // Restored before the assertions, because a failed ASSERT_EQ leaves the test at once.
  Log::SetConsole(true);
  ASSERT_EQ(log.lines.size(), 1u);
  // The 40 spare bytes cover the note: "... (" and " more bytes)" take 17, and the count has at
  // most 6 digits.
  EXPECT_LE(log.lines[0].size(), Log::kMaxLineBytes + 40);
  EXPECT_NE(log.lines[0].find("... (" + std::to_string(100000 - Log::kMaxLineBytes) + " more bytes)"),
            std::string::npos);
}

}  // namespace
}  // namespace k9
