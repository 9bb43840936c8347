// The preference store against real files: what a player's settings go through between two runs of the game,
// including a run that is killed and a store that comes back damaged.
#include "platform/prefs/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <variant>
#include <vector>

#include "platform/trace/trace.h"

namespace k9 {
namespace {
namespace fs = std::filesystem;

using Value = std::variant<int32_t, float, std::string>;

Value Read(const PrefStore& store, const std::string& key, const Value& fallback) {
  if (auto* i = std::get_if<int32_t>(&fallback)) return store.GetInt(key, *i);
  if (auto* f = std::get_if<float>(&fallback)) return store.GetFloat(key, *f);
  return store.GetString(key, std::get<std::string>(fallback));
}

void Write(PrefStore& store, const std::string& key, const Value& value) {
  if (auto* i = std::get_if<int32_t>(&value)) return store.SetInt(key, *i);
  if (auto* f = std::get_if<float>(&value)) return store.SetFloat(key, *f);
  store.SetString(key, std::get<std::string>(value));
}

PrefType TypeOfValue(const Value& v) {
  constexpr PrefType kinds[] = {PrefType::Int, PrefType::Float, PrefType::String};
  return kinds[v.index()];
}

// Floats compare by their bits: -0 must stay -0 and a NaN must keep its payload.
bool Same(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (auto* f = std::get_if<float>(&a))
    return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
  return a == b;
}

std::string Show(const Value& v) {
  std::ostringstream out;
  if (auto* i = std::get_if<int32_t>(&v)) out << "int " << *i;
  if (auto* f = std::get_if<float>(&v))
    out << "float " << *f << " (bits 0x" << std::hex << std::bit_cast<uint32_t>(*f) << ")";
  if (auto* s = std::get_if<std::string>(&v))
    out << "string \"" << (s->size() > 40 ? s->substr(0, 40) + "..." : *s) << "\"";
  return out.str();
}

// A default that differs from `v` in every bit pattern, so a read that returns it is visibly a miss.
Value OtherThan(const Value& v) {
  if (auto* i = std::get_if<int32_t>(&v)) return *i ^ 1;
  if (auto* f = std::get_if<float>(&v)) return std::bit_cast<float>(std::bit_cast<uint32_t>(*f) ^ 1u);
  return std::get<std::string>(v) + "?";
}

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Collects trace events for as long as it lives; removing the listener on every exit path keeps a failed
// test from leaving a listener that points into its dead stack frame.
class Recorder {
 public:
  explicit Recorder(std::function<void(const nlohmann::ordered_json&)> onEvent)
      : id_(Trace::AddListener(std::move(onEvent))) {}
  ~Recorder() { Trace::RemoveListener(id_); }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

 private:
  int id_;
};

// Another program's connection to a store, as the sqlite3 shell would hold it. SQLite keeps the locks of two
// connections in one process apart just as those of two processes.
class OtherProgram {
 public:
  explicit OtherProgram(const fs::path& file) { sqlite3_open(file.c_str(), &db_); }
  ~OtherProgram() { sqlite3_close_v2(db_); }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;
  int Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

 private:
  sqlite3* db_ = nullptr;
};

// The names in `folder`, for showing what a failed start left behind.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) out.insert(entry.path().filename().string());
  return out;
}

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "k9-prefs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    Prefs::Uninstall();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path File() const { return dir_ / "prefs.db"; }

  fs::path dir_;
};

TEST_F(PrefsTest, EachReadGetsItsOwnDefaultForAMissingOrDifferentlyTypedKey) {
  auto store = PrefStore::Open(File());
  ASSERT_NE(store, nullptr);
  store->SetInt("lives", 3);
  store->SetFloat("volume", 0.5f);
  store->SetString("dog", "Rex");

  struct Case {
    std::string key;
    Value fallback;
    Value expected;
  };
  const Case cases[] = {
      // The same missing key, read at different places with different defaults.
      {"best-time", int32_t{0}, int32_t{0}},
      {"best-time", int32_t{7}, int32_t{7}},
      {"best-time", int32_t{-1}, int32_t{-1}},
      {"best-time", 1.5f, 1.5f},
      {"best-time", -0.0f, -0.0f},
      {"best-time", std::string(), std::string()},
      {"best-time", std::string("none"), std::string("none")},
      // A present key of the asked type wins over the default.
      {"lives", int32_t{99}, int32_t{3}},
      {"volume", 2.0f, 0.5f},
      {"dog", std::string("Ace"), std::string("Rex")},
      // A key of another type reads as missing: no conversion, and no float bits showing through as an int.
      {"lives", 2.5f, 2.5f},
      {"lives", std::string("x"), std::string("x")},
      {"volume", int32_t{42}, int32_t{42}},
      {"volume", std::string("loud"), std::string("loud")},
      {"dog", int32_t{-5}, int32_t{-5}},
      {"dog", 0.25f, 0.25f},
  };
  for (const auto& c : cases) {
    Value got = Read(*store, c.key, c.fallback);
    EXPECT_TRUE(Same(got, c.expected)) << c.key << " read with default " << Show(c.fallback) << " gave " << Show(got)
                                       << ", expected " << Show(c.expected);
  }
  EXPECT_EQ(store->TypeOf("lives"), PrefType::Int);
  EXPECT_EQ(store->TypeOf("volume"), PrefType::Float);
  EXPECT_EQ(store->TypeOf("dog"), PrefType::String);
  EXPECT_EQ(store->TypeOf("best-time"), std::nullopt);
}

TEST_F(PrefsTest, ValuesOfEveryTypeSurviveCloseAndReopenExactly) {
  const std::pair<std::string, Value> writes[] = {
      {"int.min", std::numeric_limits<int32_t>::min()},
      {"int.max", std::numeric_limits<int32_t>::max()},
      {"int.zero", int32_t{0}},
      {"int.minus-one", int32_t{-1}},
      {"float.tenth", 0.1f},
      {"float.negative-zero", -0.0f},
      {"float.smallest-denormal", std::numeric_limits<float>::denorm_min()},
      {"float.max", std::numeric_limits<float>::max()},
      {"float.inf", std::numeric_limits<float>::infinity()},
      {"float.minus-inf", -std::numeric_limits<float>::infinity()},
      {"float.nan-with-payload", std::bit_cast<float>(0x7fc12345u)},
      {"string.empty", std::string()},
      {"string.utf8", std::string("Größe 🐕 ✈ 東京")},
      {"string.embedded-nul", std::string("sit\0stay", 8)},
      {"string.long", std::string(100000, 'w')},
      // Keys are data, never SQL.
      {"it's'; DROP TABLE prefs; --", int32_t{13}},
      {"", std::string("empty key")},
      {"ключ", 2.5f},
      // A later write of another type replaces the key's type as well as its value.
      {"switch", int32_t{5}},
      {"switch", std::string("five")},
  };
  std::map<std::string, Value> expected;
  {
    auto store = PrefStore::Open(File());
    ASSERT_NE(store, nullptr);
    for (const auto& [key, value] : writes) {
      Write(*store, key, value);
      expected.insert_or_assign(key, value);
    }
    // No Save: closing the store saves it.
  }
  auto store = PrefStore::Open(File());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->movedAside(), std::nullopt);
  for (const auto& [key, value] : expected) {
    Value got = Read(*store, key, OtherThan(value));
    EXPECT_TRUE(Same(got, value)) << "'" << key << "' wrote " << Show(value) << ", read back " << Show(got);
    EXPECT_EQ(store->TypeOf(key), TypeOfValue(value)) << key;
  }
}

TEST_F(PrefsTest, HasKeyDeleteKeyAndDeleteAllHoldAcrossReopen) {
  std::unique_ptr<PrefStore> store = PrefStore::Open(File());
  ASSERT_NE(store, nullptr);
  struct Step {
    const char* what;
    std::function<void()> act;
    std::set<std::string> present;
  };
  const Step steps[] = {
      {"write three keys",
       [&] {
         store->SetInt("a", 1);
         store->SetFloat("b", 2.0f);
         store->SetString("c", "three");
       },
       {"a", "b", "c"}},
      {"delete one key and one that was never there",
       [&] {
         store->DeleteKey("b");
         store->DeleteKey("never-there");
       },
       {"a", "c"}},
      {"reopen",
       [&] {
         store.reset();  // one holder at a time
         store = PrefStore::Open(File());
       },
       {"a", "c"}},
      {"delete all", [&] { store->DeleteAll(); }, {}},
      {"write after delete all", [&] { store->SetInt("a", 4); }, {"a"}},
      {"reopen again",
       [&] {
         store.reset();  // one holder at a time
         store = PrefStore::Open(File());
       },
       {"a"}},
  };
  for (const auto& step : steps) {
    step.act();
    ASSERT_NE(store, nullptr) << step.what;
    for (const char* key : {"a", "b", "c", "never-there"}) {
      bool want = step.present.count(key) > 0;
      EXPECT_EQ(store->HasKey(key), want) << "after '" << step.what << "', key " << key;
      EXPECT_EQ(store->TypeOf(key).has_value(), want) << "after '" << step.what << "', key " << key;
    }
  }
  EXPECT_EQ(store->GetInt("a", 0), 4);
  EXPECT_EQ(store->GetFloat("b", -1.0f), -1.0f);
}

TEST_F(PrefsTest, WhatWasSavedSurvivesAKill) {
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The child must never return into the test runner: it ends by the kill or by _exit.
    auto store = PrefStore::Open(File());
    if (!store) _exit(2);
    store->SetInt("mission", 1);
    store->Save();
    store->SetInt("mission", 2);
    store->SetString("dog", "Rex");
    store->SetFloat("volume", 0.75f);
    store->Save();
    store->SetInt("late", 1);  // after the last Save: allowed to be lost
    raise(SIGKILL);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

  auto store = PrefStore::Open(File());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->movedAside(), std::nullopt) << "a killed run is not a damaged store";
  EXPECT_EQ(store->GetInt("mission", 0), 2);
  EXPECT_EQ(store->GetString("dog", ""), "Rex");
  EXPECT_EQ(store->GetFloat("volume", 0.0f), 0.75f);
  store->SetInt("next-run", 1);  // the store left by the kill takes writes again
  store.reset();
  EXPECT_EQ(PrefStore::Open(File())->GetInt("next-run", 0), 1);
}

TEST_F(PrefsTest, AnUnreadableStoreIsMovedAsideWithItsBytesAndReplacedByAnEmptyOne) {
  struct Damage {
    const char* name;
    std::function<std::string(const fs::path&)> make;  // damages the store at the path, returns its bytes
    std::string wal;                                   // a leftover -wal beside it, when not empty
  };
  const Damage damages[] = {
      {"text", [](const fs::path&) { return std::string(3000, 'k'); }, ""},
      {"zeroed pages", [](const fs::path&) { return std::string(8192, '\0'); }, ""},
      {"a real store with a damaged page",
       [](const fs::path& file) {
         {
           auto store = PrefStore::Open(file);
           for (int i = 0; i < 200; ++i) store->SetString("k" + std::to_string(i), std::string(50, 'v'));
         }
         std::string bytes = ReadBytes(file);
         // Page 2 is where the table starts; a store too small to have one would test nothing here.
         EXPECT_GE(bytes.size(), 8192u);
         if (bytes.size() >= 8192) std::fill(bytes.begin() + 4096, bytes.begin() + 8192, '\xa5');
         return bytes;
       },
       ""},
      {"text with a leftover -wal", [](const fs::path&) { return std::string("not a store, just words"); },
       std::string(300, 'w')},
  };
  const std::regex asideName(R"(prefs\.db\.corrupt-\d{8}-\d{6}(-\d+)?)");
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    const fs::path folder = dir_ / damage.name;
    fs::create_directories(folder);
    const fs::path file = folder / "prefs.db";
    const std::string bytes = damage.make(file);
    WriteBytes(file, bytes);
    if (!damage.wal.empty()) WriteBytes(file.string() + "-wal", damage.wal);

    std::vector<std::string> errors;
    std::unique_ptr<PrefStore> store;
    {
      Recorder rec([&](const nlohmann::ordered_json& e) {
        if (e["ev"] == "log") errors.push_back(e["text"].get<std::string>());
      });
      store = PrefStore::Open(file);
    }
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->movedAside().has_value());
    const fs::path aside = *store->movedAside();
    EXPECT_EQ(aside.parent_path(), folder);
    EXPECT_TRUE(std::regex_match(aside.filename().string(), asideName)) << aside;
    // Compared whole but reported by size: the bytes are thousands of unprintable characters.
    const std::string kept = ReadBytes(aside);
    EXPECT_TRUE(kept == bytes) << "the moved-aside file holds " << kept.size() << " bytes that differ from the "
                               << bytes.size() << " original ones";
    if (!damage.wal.empty()) {
      EXPECT_EQ(ReadBytes(aside.string() + "-wal"), damage.wal) << "the -wal must move with its store";
      EXPECT_NE(ReadBytes(file.string() + "-wal"), damage.wal) << "the old -wal must not stay with the new store";
    }
    bool reported = false;
    for (const auto& line : errors) {
      reported =
          reported || (line.find(file.string()) != std::string::npos && line.find(aside.string()) != std::string::npos);
    }
    EXPECT_TRUE(reported) << "no log line names both " << file << " and " << aside;

    EXPECT_FALSE(store->HasKey("k0"));
    store->SetInt("after", 1);
    store.reset();
    store = PrefStore::Open(file);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->movedAside(), std::nullopt) << "the replacement store must be a good one";
    EXPECT_EQ(store->GetInt("after", 0), 1);
    store.reset();

    // A second bad start, likely within the same second, must not replace the first casualty.
    WriteBytes(file, "second damage");
    store = PrefStore::Open(file);
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->movedAside().has_value());
    EXPECT_NE(*store->movedAside(), aside);
    EXPECT_EQ(ReadBytes(*store->movedAside()), "second damage");
    EXPECT_TRUE(ReadBytes(aside) == bytes) << "the first moved-aside file was overwritten";
  }
}

TEST_F(PrefsTest, AFolderThatCannotHoldAStoreGivesNullAndNamesThePath) {
  // A regular file in the way of the folder stops the store even for root, unlike permissions.
  WriteBytes(dir_ / "blocker", "a plain file");
  const fs::path file = dir_ / "blocker" / "prefs.db";
  std::string error;
  EXPECT_EQ(PrefStore::Open(file, &error), nullptr);
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_EQ(PrefStore::Open(file), nullptr);
  EXPECT_EQ(ReadBytes(dir_ / "blocker"), "a plain file");
}

// Room, locks and I/O say nothing about the bytes in the store: it must come through such a start untouched,
// with a message that names it, and open as it was once the obstacle is gone.
TEST_F(PrefsTest, AStoreThatCannotBeUsedForRoomLocksOrIoIsLeftExactlyAsItIs) {
  struct Obstacle {
    const char* name;
    std::function<std::shared_ptr<void>(const fs::path&)> put;  // puts it in the way; the result holds it there
    std::function<void(const fs::path&)> remove;
  };
  const std::string wal = "-wal";
  const Obstacle obstacles[] = {
      // Folders where SQLite's own files go stop it even for root, unlike permissions.
      {"a folder in place of the -wal",
       [&](const fs::path& f) {
         fs::create_directory(f.string() + wal);
         return nullptr;
       },
       [&](const fs::path& f) { fs::remove(f.string() + wal); }},
      {"a full disk under the -wal",
       [&](const fs::path& f) {
         fs::create_symlink("/dev/full", f.string() + wal);
         return nullptr;
       },
       [&](const fs::path& f) { fs::remove(f.string() + wal); }},
      {"another program holding it exclusively",
       [](const fs::path& f) {
         auto other = std::make_shared<OtherProgram>(f);
         EXPECT_EQ(other->Exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM prefs"),
                   SQLITE_OK);
         return std::shared_ptr<void>(other);
       },
       [](const fs::path&) {}},
  };
  for (const auto& obstacle : obstacles) {
    SCOPED_TRACE(obstacle.name);
    const fs::path folder = dir_ / obstacle.name;
    fs::create_directories(folder);
    const fs::path file = folder / "prefs.db";
    {
      auto store = PrefStore::Open(file);
      ASSERT_NE(store, nullptr);
      store->SetInt("cash", 1234);
      ASSERT_TRUE(store->Save());
    }
    const std::string bytes = ReadBytes(file);
    const std::set<std::string> before = Names(folder);
    std::string error;
    {
      auto holder = obstacle.put(file);
      EXPECT_EQ(PrefStore::Open(file, &error), nullptr);
    }
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find("left as it is"), std::string::npos) << error;
    EXPECT_TRUE(ReadBytes(file) == bytes) << "the store's bytes changed";
    obstacle.remove(file);
    EXPECT_EQ(Names(folder), before) << "nothing moved aside, nothing left behind";
    auto store = PrefStore::Open(file);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->movedAside(), std::nullopt);
    EXPECT_EQ(store->GetInt("cash", 0), 1234);
  }
}

TEST_F(PrefsTest, ASecondHolderOfTheStoreIsRefusedAndTheFirstGoesOn) {
  auto first = PrefStore::Open(File());
  ASSERT_NE(first, nullptr);
  first->SetInt("cash", 10);
  ASSERT_TRUE(first->Save());

  // A second copy of the game is another process; the lock does not care which.
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    std::string error;
    auto second = PrefStore::Open(File(), &error);
    bool refusedClearly =
        !second && error.find(File().string()) != std::string::npos &&
        error.find("another copy of the game (process " + std::to_string(getppid()) + ")") != std::string::npos;
    _exit(refusedClearly ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second holder was not refused clearly";

  std::string error;
  EXPECT_EQ(PrefStore::Open(File(), &error), nullptr) << "in this process too";
  EXPECT_NE(error.find("another copy of the game"), std::string::npos) << error;
  first->SetInt("cash", 20);
  EXPECT_TRUE(first->Save()) << first->lastError();
  first.reset();
  auto again = PrefStore::Open(File());
  ASSERT_NE(again, nullptr) << "the lock goes with its holder";
  EXPECT_EQ(again->GetInt("cash", 0), 20);
}

// A save that cannot reach the disk: no `flush`, the player told (the handler), reads still see the values, the
// last good save stays on disk, and once the obstacle is gone the next save writes everything.
TEST_F(PrefsTest, ASaveThatCannotReachTheDiskIsNotAFlushAndTheNextSaveWritesItAll) {
  Prefs::Install(PrefStore::Open(File()));
  ASSERT_NE(Prefs::Store(), nullptr);
  Prefs::SetInt("cash", 1);
  Prefs::SetString("dog", "Rex");
  ASSERT_TRUE(Prefs::Save());
  std::vector<std::string> told;
  Prefs::SetSaveFailedHandler([&](const std::string& why) { told.push_back(why); });

  std::vector<std::string> events;
  {
    Recorder rec([&](const nlohmann::ordered_json& e) {
      if (e["ev"] == "flush" || e["ev"] == "save-failed") events.push_back(e["ev"].get<std::string>());
    });
    auto other = std::make_unique<OtherProgram>(File());
    ASSERT_EQ(other->Exec("BEGIN IMMEDIATE"), SQLITE_OK);
    Prefs::SetInt("cash", 2);
    Prefs::DeleteKey("dog");
    Prefs::SetFloat("volume", 0.5f);
    EXPECT_FALSE(Prefs::Save());
    Prefs::SetInt("mission", 3);
    EXPECT_FALSE(Prefs::Save());
    EXPECT_EQ(Prefs::GetInt("cash", 0), 2) << "the game reads its own writes";
    EXPECT_FALSE(Prefs::HasKey("dog"));
    EXPECT_EQ(Prefs::GetFloat("volume", 0), 0.5f);

    // What a kill now would keep: the last good save.
    fs::create_directories(dir_ / "kill");
    for (const char* name : {"prefs.db", "prefs.db-wal"})
      if (fs::exists(dir_ / name)) fs::copy_file(dir_ / name, dir_ / "kill" / name);
    auto killed = PrefStore::Open(dir_ / "kill" / "prefs.db");
    ASSERT_NE(killed, nullptr);
    EXPECT_EQ(killed->GetInt("cash", 0), 1);
    EXPECT_EQ(killed->GetString("dog", ""), "Rex");

    other.reset();
    EXPECT_TRUE(Prefs::Save());
  }
  EXPECT_EQ(events, (std::vector<std::string>{"save-failed", "save-failed", "flush"}));
  ASSERT_EQ(told.size(), 2u);
  EXPECT_NE(told[0].find(File().string()), std::string::npos) << told[0];
  Prefs::SetSaveFailedHandler(nullptr);
  Prefs::Uninstall();

  auto store = PrefStore::Open(File());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("cash", 0), 2);
  EXPECT_FALSE(store->HasKey("dog"));
  EXPECT_EQ(store->GetFloat("volume", 0), 0.5f);
  EXPECT_EQ(store->GetInt("mission", 0), 3);
}

TEST_F(PrefsTest, FacadeTracesEveryWriteAndSaveInOrder) {
  auto store = PrefStore::Open(File());
  ASSERT_NE(store, nullptr);
  Prefs::Install(std::move(store));
  std::vector<std::string> events;
  {
    Recorder rec([&](const nlohmann::ordered_json& e) {
      if (e["ev"] == "log") return;
      auto fields = e;
      for (const char* stamp : {"t", "rt", "f"}) fields.erase(stamp);
      events.push_back(fields.dump());
    });
    Prefs::SetInt("lives", -3);
    Prefs::SetFloat("volume", 0.1f);
    Prefs::SetString("dog", "Rex \"the nose\"");
    Prefs::Save();
  }
  const std::vector<std::string> expected = {
      R"({"ev":"pref","key":"lives","type":"int","value":-3})",
      R"({"ev":"pref","key":"volume","type":"float","value":0.1})",
      R"({"ev":"pref","key":"dog","type":"string","value":"Rex \"the nose\""})",
      R"({"ev":"flush"})",
  };
  EXPECT_EQ(events, expected);
  // The facade writes through to the installed store.
  EXPECT_EQ(Prefs::GetInt("lives", 0), -3);
  EXPECT_EQ(Prefs::GetFloat("volume", 0.0f), 0.1f);
  EXPECT_EQ(Prefs::GetString("dog", ""), "Rex \"the nose\"");
  EXPECT_TRUE(Prefs::HasKey("dog"));
}

TEST_F(PrefsTest, FacadeWithoutAStoreReadsDefaultsAndDropsWrites) {
  Prefs::Install(PrefStore::Open(File()));
  ASSERT_NE(Prefs::Store(), nullptr);
  Prefs::SetInt("lives", 5);
  Prefs::Uninstall();  // saves: no Save call before it

  EXPECT_EQ(Prefs::Store(), nullptr);
  EXPECT_EQ(Prefs::GetInt("lives", 9), 9);
  EXPECT_EQ(Prefs::GetFloat("lives", 1.5f), 1.5f);
  EXPECT_EQ(Prefs::GetString("lives", "none"), "none");
  EXPECT_FALSE(Prefs::HasKey("lives"));
  Prefs::SetInt("lives", 6);
  Prefs::SetString("dog", "Rex");
  Prefs::DeleteKey("lives");
  Prefs::DeleteAll();
  Prefs::Save();

  auto store = PrefStore::Open(File());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("lives", 0), 5);
  EXPECT_FALSE(store->HasKey("dog"));
}

}  // namespace
}  // namespace k9
