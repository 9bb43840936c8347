// The game's start against a data folder it must not use as it is: another copy holding it, a full disk, a store
// SQLite cannot open. Each stops the start with exit 2 and a message naming the path, and leaves the folder's
// saved state as it found it.
#include <gtest/gtest.h>

#include <set>

#include "platform/prefs/prefs.h"
#include "support/run_game.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

namespace fs = std::filesystem;
using test::RunGame;
using test::WriteScript;

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) out.insert(entry.path().filename().string());
  return out;
}

struct BadFolder {
  const char* name;
  std::function<std::shared_ptr<void>(const fs::path& data)> put;  // the result holds the obstacle in place
  std::function<std::string(const fs::path& data)> mustSay;
};

TEST(DataFolderTest, AFolderThatCannotBeUsedStopsTheStartAndIsLeftAsItWas) {
  test::TempDir work;
  auto script = WriteScript(work.path(), "quit.k9", "wait 0.1\nquit\n");
  const BadFolder cases[] = {
      {"another copy of the game holds it",
       [](const fs::path& data) {
         // The first copy, as far as the store is concerned: it holds the store for as long as it runs.
         return std::shared_ptr<void>(PrefStore::Open(data / "prefs.db"));
       },
       [](const fs::path& data) { return (data / "prefs.db").string() + " is in use by another copy of the game"; }},
      {"the disk is full under the write check",
       [](const fs::path& data) {
         fs::create_symlink("/dev/full", data / ".write-test");
         return nullptr;
       },
       [](const fs::path& data) { return "the data folder " + data.string() + " cannot be written"; }},
      {"the -wal of the store cannot be made",
       [](const fs::path& data) {
         fs::create_directory(data / "prefs.db-wal");
         return nullptr;
       },
       [](const fs::path& data) { return (data / "prefs.db").string(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = work / c.name;
    {
      auto store = PrefStore::Open(data / "prefs.db");
      ASSERT_NE(store, nullptr);
      store->SetInt("FreeCash", 777);
    }
    auto holder = c.put(data);
    std::set<std::string> before = Names(data);
    before.erase(".write-test");  // the write check's probe goes whatever it found
    auto run = RunGame(work.path(), "--headless --data-dir '" + data.string() + "' --script '" + script.string() + "'");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find(c.mustSay(data)), std::string::npos) << run.output;
    std::set<std::string> after = Names(data);
    after.erase("airport-k9.log");
    EXPECT_EQ(after, before) << "nothing moved aside, nothing left behind";
    holder.reset();
    std::error_code ec;
    fs::remove(data / ".write-test", ec);
    fs::remove(data / "prefs.db-wal", ec);
    auto store = PrefStore::Open(data / "prefs.db");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->movedAside(), std::nullopt);
    EXPECT_EQ(store->GetInt("FreeCash", 0), 777);
  }
}

}  // namespace
}  // namespace k9
