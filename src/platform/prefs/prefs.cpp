#include "platform/prefs/prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <utility>

#include "platform/log/log.h"
#include "platform/trace/trace.h"

namespace k9 {
namespace fs = std::filesystem;

namespace {

// Type codes as written in the file. They are part of the file format, so they are spelled out rather than
// taken from PrefType, whose order may change.
constexpr int kIntCode = 1;
constexpr int kFloatCode = 2;
constexpr int kStringCode = 3;

// A float is kept as its 32 bits in an integer column: SQLite turns a NaN REAL into NULL and would lose
// payloads, and a player's settings must read back exactly as the game wrote them.
constexpr const char* kSchemaSql =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";
constexpr const char* kGetSql = "SELECT type, value FROM prefs WHERE key = ?1";
constexpr const char* kPutSql = "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM prefs";
constexpr const char* kBeginSql = "BEGIN";
constexpr const char* kCommitSql = "COMMIT";
constexpr const char* kRollbackSql = "ROLLBACK";

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Puts a cached statement back to rest when a call is done with it, so the next call finds it clean and a
// finished read holds no lock on the file.
class InUse {
 public:
  explicit InUse(sqlite3_stmt* s) : s_(s) {}
  ~InUse() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  InUse(const InUse&) = delete;
  InUse& operator=(const InUse&) = delete;

 private:
  sqlite3_stmt* s_;
};

// A defaulted std::string_view has no data pointer, and SQLite binds a null pointer as NULL, not as "".
int BindKey(sqlite3_stmt* s, std::string_view key) {
  return sqlite3_bind_text64(s, 1, key.empty() ? "" : key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

fs::path WithSuffix(fs::path p, std::string_view suffix) {
  p += std::string(suffix);
  return p;
}

// The files SQLite may keep beside the store. They belong to it: a -wal left next to a fresh store would be
// replayed into it and bring the damaged pages back.
constexpr std::array<std::string_view, 3> kSidecars = {"-wal", "-shm", "-journal"};

std::string LocalStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Only what SQLite itself calls damage is. A full disk, an I/O error, a lock or a file that cannot be opened
// says nothing about the bytes in the store, and moving it aside for those would throw a good store away.
bool IsDamage(int code) { return (code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT; }

// One copy of the game a store: a second one would interleave its writes with the first one's and each would
// overwrite the other's progress. The lock is an flock on a file beside the store, held for the store's life
// (the kernel lets go of it when the process dies, even by a kill). Close-on-exec, so a launched browser does
// not inherit it and keep the next start out.
class LockFile {
 public:
  LockFile() = default;
  LockFile(LockFile&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  LockFile& operator=(LockFile&& o) noexcept {
    std::swap(fd_, o.fd_);
    return *this;
  }
  ~LockFile() {
    if (fd_ >= 0) close(fd_);
  }

  // Takes the lock at `file`; on failure says why in `why`, naming the path.
  bool Take(const fs::path& file, const fs::path& store, std::string* why) {
    fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      *why = "cannot create the lock file " + file.string() + ": " + std::generic_category().message(errno);
      return false;
    }
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      int err = errno;
      char holder[32] = {};
      ssize_t n = pread(fd_, holder, sizeof holder - 1, 0);
      std::string pid(holder, n > 0 ? static_cast<size_t>(n) : 0);
      while (!pid.empty() && (pid.back() == '\n' || pid.back() == '\0')) pid.pop_back();
      if (err == EWOULDBLOCK) {
        *why = store.string() + " is in use by another copy of the game" +
               (pid.empty() ? std::string() : " (process " + pid + ")") +
               "; close that copy first, or give this one another data folder";
      } else {
        *why = "cannot lock " + file.string() + ": " + std::generic_category().message(err);
      }
      return false;
    }
    // The holder's process id, for the message a second copy shows; a full disk only loses the hint.
    std::string pid = std::to_string(getpid()) + "\n";
    bool noted = ftruncate(fd_, 0) == 0 && pwrite(fd_, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
    static_cast<void>(noted);
    return true;
  }

 private:
  int fd_ = -1;
};

// A value as the store holds it: its type code, and the number or the text in the storage class it came in.
struct Row {
  int64_t code = 0;
  int column = SQLITE_NULL;
  int64_t number = 0;
  std::string text;
};

}  // namespace

struct PrefStore::Impl {
  // Declared first so it is let go of last, after the database is closed.
  LockFile lock;
  // Declared before the statements so it is closed after every statement made from it is finalized.
  Db db;
  Stmt get, put, erase, eraseAll, begin, commit, rollback;
  std::string where;  // the path, for messages
  bool inTransaction = false;
  bool readFailureLogged = false;

  // Every change since the last save that reached the disk, the last one per key (nullopt: deleted), after a
  // DeleteAll when `clearAll`. Reads look here first, so the game sees its own writes whatever the disk did;
  // when a write or a save fails (full disk, a lock held elsewhere), the open transaction is rolled back and
  // the next Save writes all of it again (`behind`), so nothing is lost while the game runs.
  std::map<std::string, std::optional<Row>, std::less<>> changes;
  bool clearAll = false;
  bool behind = false;
  std::string lastError;

  struct Attempt {
    std::unique_ptr<Impl> impl;
    int code = SQLITE_OK;
    std::string why;
    bool damaged = false;  // SQLite says the file is not a store or is corrupt: the only case for moving it aside
  };

  // Opens `file` and proves it readable before trusting it. Nothing here writes to a file that turns out to
  // be damaged: the check reads only, and checkpoint-on-close stays off until the check has passed, so a
  // store that is moved aside keeps the bytes it had.
  static Attempt Connect(const fs::path& file) {
    Attempt a;
    auto impl = std::make_unique<Impl>();
    impl->where = file.string();
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(impl->where.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    impl->db.reset(raw);
    if (rc != SQLITE_OK) {
      a.code = rc;
      a.why = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
      a.damaged = IsDamage(rc);
      return a;
    }
    sqlite3* db = raw;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 250);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    auto failed = [&](int code, std::string why) {
      a.code = code;
      a.why = std::move(why);
      a.damaged = IsDamage(code);
      return std::move(a);
    };

    if (std::string verdict; !impl->QueryText("PRAGMA quick_check", &verdict, &rc)) {
      return failed(rc, sqlite3_errmsg(db));
    } else if (verdict != "ok") {
      // The verdict lists one problem a line; the log keeps one line a call.
      std::replace(verdict.begin(), verdict.end(), '\n', ' ');
      return failed(SQLITE_CORRUPT, "integrity check: " + verdict);
    }
    if (sqlite3_db_readonly(db, "main") == 1) return failed(SQLITE_READONLY, "the file is read-only");

    // WAL with FULL sync: a commit is on disk when Save returns, and an unsaved transaction cut off by a
    // kill is simply never seen again. Where WAL is unavailable the rollback journal does the same, slower.
    std::string mode;
    if (!impl->QueryText("PRAGMA journal_mode=WAL", &mode, &rc)) return failed(rc, sqlite3_errmsg(db));
    if (rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr); rc != SQLITE_OK) {
      return failed(rc, sqlite3_errmsg(db));
    }
    if (rc = sqlite3_exec(db, kSchemaSql, nullptr, nullptr, nullptr); rc != SQLITE_OK) {
      return failed(rc, sqlite3_errmsg(db));
    }
    // Preparing against the table also catches a file that has a `prefs` table of some other shape.
    const std::pair<Stmt*, const char*> statements[] = {
        {&impl->get, kGetSql},          {&impl->put, kPutSql},
        {&impl->erase, kDeleteSql},     {&impl->eraseAll, kDeleteAllSql},
        {&impl->begin, kBeginSql},      {&impl->commit, kCommitSql},
        {&impl->rollback, kRollbackSql}};
    for (auto [slot, sql] : statements) {
      sqlite3_stmt* s = nullptr;
      rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
      slot->reset(s);
      if (rc == SQLITE_ERROR) {
        // The file reads but its `prefs` table is of some other shape: not a store of this game's, as damaged
        // for it as a corrupt one (it is moved aside with its bytes, not overwritten).
        return failed(SQLITE_CORRUPT, std::string("not a preference store: ") + sqlite3_errmsg(db));
      }
      if (rc != SQLITE_OK) return failed(rc, sqlite3_errmsg(db));
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    a.impl = std::move(impl);
    return a;
  }

  // Runs a one-row pragma and returns its first column as text.
  bool QueryText(const char* sql, std::string* out, int* rc) {
    sqlite3_stmt* raw = nullptr;
    *rc = sqlite3_prepare_v2(db.get(), sql, -1, &raw, nullptr);
    Stmt s(raw);
    if (*rc != SQLITE_OK) return false;
    *rc = sqlite3_step(raw);
    if (*rc == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
      *out = text ? text : "";
      *rc = SQLITE_OK;
      return true;
    }
    return false;
  }

  // The stored row of `key`, the unsaved changes first.
  std::optional<Row> Lookup(std::string_view key) {
    if (auto it = changes.find(key); it != changes.end()) return it->second;
    if (clearAll) return std::nullopt;
    sqlite3_stmt* s = get.get();
    InUse guard(s);
    BindKey(s, key);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      Row row;
      row.code = sqlite3_column_int64(s, 0);
      row.column = sqlite3_column_type(s, 1);
      if (row.column == SQLITE_INTEGER) row.number = sqlite3_column_int64(s, 1);
      if (row.column == SQLITE_TEXT) {
        // Text before bytes: asking for the length first could convert the value and change it.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        int bytes = sqlite3_column_bytes(s, 1);
        if (text) row.text.assign(text, static_cast<size_t>(bytes));
      }
      return row;
    }
    if (rc != SQLITE_DONE && !readFailureLogged) {
      // Once is enough: reads can come every frame, and the first line already says what is wrong.
      readFailureLogged = true;
      LogError("prefs: cannot read " + where + " (" + sqlite3_errmsg(db.get()) + "); reads return their defaults");
    }
    return std::nullopt;
  }

  // The row of `key` only when it holds type `code` in the storage class `column` that type is kept in;
  // anything else reads as missing, so the caller's default wins.
  std::optional<Row> LookupTyped(std::string_view key, int code, int column) {
    auto row = Lookup(key);
    if (row && (row->code != code || row->column != column)) row.reset();
    return row;
  }

  bool Step(sqlite3_stmt* s) {
    InUse guard(s);
    return sqlite3_step(s) == SQLITE_DONE;
  }

  // Writes go into one open transaction so that each is cheap and none is durable before Save.
  bool EnsureTransaction() { return inTransaction || (inTransaction = Step(begin.get())); }

  // A write or a save did not reach the disk: says so once, lets go of the transaction (and of the lock it
  // holds, which another program may be waiting for) and leaves the changes for the next Save to write again.
  void Fail(std::string_view what) {
    lastError = "prefs: " + std::string(what) + " in " + where + " failed: " + sqlite3_errmsg(db.get()) +
                "; the changes are kept and written again at the next save";
    LogError(lastError);
    if (inTransaction && !sqlite3_get_autocommit(db.get())) Step(rollback.get());
    inTransaction = false;
    behind = true;
  }

  bool Apply(std::string_view key, const std::optional<Row>& row) {
    sqlite3_stmt* s = row ? put.get() : erase.get();
    InUse guard(s);
    BindKey(s, key);
    if (row) {
      sqlite3_bind_int64(s, 2, row->code);
      if (row->column == SQLITE_TEXT) {
        sqlite3_bind_text64(s, 3, row->text.c_str(), row->text.size(), SQLITE_STATIC, SQLITE_UTF8);
      } else {
        sqlite3_bind_int64(s, 3, row->number);
      }
    }
    return sqlite3_step(s) == SQLITE_DONE;
  }

  void Change(std::string_view key, std::optional<Row> row) {
    auto it = changes.insert_or_assign(std::string(key), std::move(row)).first;
    if (behind) return;  // the next Save writes every change again
    if (!EnsureTransaction()) return Fail("starting to write");
    if (!Apply(key, it->second)) Fail((it->second ? "writing '" : "deleting '") + std::string(key) + "'");
  }

  void ChangeAll() {
    changes.clear();
    clearAll = true;
    if (behind) return;
    if (!EnsureTransaction() || !Step(eraseAll.get())) Fail("deleting every key");
  }

  // Writes the changes again from the start, after a failure threw the transaction away.
  bool Rewrite() {
    if (!EnsureTransaction()) return false;
    if (clearAll && !Step(eraseAll.get())) return false;
    for (const auto& [key, row] : changes)
      if (!Apply(key, row)) return false;
    return true;
  }

  // Makes every change durable; false (logged, changes kept) when it could not.
  bool Commit() {
    if (!inTransaction && !behind) return true;
    if (behind && !Rewrite()) {
      Fail("saving");
      return false;
    }
    if (!Step(commit.get())) {
      Fail("saving");
      return false;
    }
    if (behind) LogInfo("prefs: saved to " + where + " again");
    inTransaction = false;
    behind = false;
    changes.clear();
    clearAll = false;
    lastError.clear();
    return true;
  }
};

PrefStore::PrefStore(std::unique_ptr<Impl> impl, fs::path path) : impl_(std::move(impl)), path_(std::move(path)) {}

PrefStore::~PrefStore() {
  // There is no next save point after this one.
  if (impl_ && !Save()) LogError("prefs: the changes since the last save could not be written to " + path_.string());
}

std::unique_ptr<PrefStore> PrefStore::Open(const fs::path& file, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<PrefStore> {
    LogError(why);
    if (error) *error = why;
    return nullptr;
  };

  if (fs::path folder = file.parent_path(); !folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail("prefs: cannot create a store at " + file.string() + ": " + ec.message());
  }

  LockFile lock;
  if (std::string why; !lock.Take(WithSuffix(file, ".lock"), file, &why)) return fail("prefs: " + why);

  Impl::Attempt first = Impl::Connect(file);
  if (first.impl) {
    first.impl->lock = std::move(lock);
    return std::unique_ptr<PrefStore>(new PrefStore(std::move(first.impl), file));
  }
  if (!first.damaged) {
    if (!Exists(file)) return fail("prefs: cannot create a store at " + file.string() + ": " + first.why);
    return fail("prefs: cannot use " + file.string() + ": " + first.why + " (" + sqlite3_errstr(first.code) +
                "). It is left as it is: free some disk space, make sure the data folder can be written and that "
                "no other program holds the file, then start the game again");
  }

  // Pick a name no earlier casualty holds, so a second bad start in the same second keeps both files.
  const fs::path base = WithSuffix(file, ".corrupt-" + LocalStamp());
  fs::path aside = base;
  for (int n = 2;; ++n) {
    bool taken = Exists(aside);
    for (auto sidecar : kSidecars) taken = taken || Exists(WithSuffix(aside, sidecar));
    if (!taken) break;
    aside = WithSuffix(base, "-" + std::to_string(n));
  }
  std::error_code ec;
  fs::rename(file, aside, ec);
  if (ec) {
    return fail("prefs: cannot read " + file.string() + " (" + first.why + ") and cannot move it aside to " +
                aside.string() + ": " + ec.message());
  }
  for (auto sidecar : kSidecars) {
    fs::path from = WithSuffix(file, sidecar);
    if (!Exists(from)) continue;
    fs::rename(from, WithSuffix(aside, sidecar), ec);
    if (ec) {
      return fail("prefs: moved the unreadable " + file.string() + " aside to " + aside.string() + " but cannot move " +
                  from.string() + ": " + ec.message());
    }
  }
  LogError("prefs: cannot read " + file.string() + " (" + first.why + "); moved it aside to " + aside.string() +
           " and started an empty store");

  Impl::Attempt fresh = Impl::Connect(file);
  if (!fresh.impl) return fail("prefs: cannot create a store at " + file.string() + ": " + fresh.why);
  fresh.impl->lock = std::move(lock);
  auto store = std::unique_ptr<PrefStore>(new PrefStore(std::move(fresh.impl), file));
  store->movedAside_ = aside;
  return store;
}

int32_t PrefStore::GetInt(std::string_view key, int32_t defaultValue) const {
  auto row = impl_->LookupTyped(key, kIntCode, SQLITE_INTEGER);
  if (row && row->number >= INT32_MIN && row->number <= INT32_MAX) return static_cast<int32_t>(row->number);
  return defaultValue;
}

float PrefStore::GetFloat(std::string_view key, float defaultValue) const {
  auto row = impl_->LookupTyped(key, kFloatCode, SQLITE_INTEGER);
  if (!row || row->number < 0 || row->number > UINT32_MAX) return defaultValue;
  return std::bit_cast<float>(static_cast<uint32_t>(row->number));
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto row = impl_->LookupTyped(key, kStringCode, SQLITE_TEXT);
  return row ? std::move(row->text) : std::string(defaultValue);
}

void PrefStore::SetInt(std::string_view key, int32_t value) {
  impl_->Change(key, Row{.code = kIntCode, .column = SQLITE_INTEGER, .number = value});
}

void PrefStore::SetFloat(std::string_view key, float value) {
  impl_->Change(key, Row{.code = kFloatCode, .column = SQLITE_INTEGER, .number = std::bit_cast<uint32_t>(value)});
}

void PrefStore::SetString(std::string_view key, std::string_view value) {
  impl_->Change(key, Row{.code = kStringCode, .column = SQLITE_TEXT, .text = std::string(value)});
}

bool PrefStore::HasKey(std::string_view key) const { return TypeOf(key).has_value(); }

std::optional<PrefType> PrefStore::TypeOf(std::string_view key) const {
  auto row = impl_->Lookup(key);
  switch (row ? row->code : 0) {
    case kIntCode:
      return PrefType::Int;
    case kFloatCode:
      return PrefType::Float;
    case kStringCode:
      return PrefType::String;
    default:
      return std::nullopt;
  }
}

void PrefStore::DeleteKey(std::string_view key) { impl_->Change(key, std::nullopt); }

void PrefStore::DeleteAll() { impl_->ChangeAll(); }

bool PrefStore::Save() { return impl_->Commit(); }

const std::string& PrefStore::lastError() const { return impl_->lastError; }

namespace Prefs {
namespace {

std::unique_ptr<PrefStore>& Installed() {
  static std::unique_ptr<PrefStore> store;
  return store;
}

std::function<void(const std::string&)>& SaveFailed() {
  static std::function<void(const std::string&)> handler;
  return handler;
}

// The trace shows a float as the shortest decimal that reads back as the same float ("0.1", not
// "0.10000000149011612"), so scripted checks can be written the way a designer types the value.
double TraceNumber(float value) {
  if (!std::isfinite(value)) return value;
  char text[32];
  auto written = std::to_chars(text, text + sizeof text, value);
  double shown = value;
  std::from_chars(text, written.ptr, shown);
  return shown;
}

// The trace records every write the game makes, with or without a store to keep it, so a scripted run sees
// the same events whether or not the data folder could be used.
void TraceWrite(std::string_view key, const char* type, TraceFields value) {
  Trace::Emit("pref", TraceFields{{"key", std::string(key)}, {"type", type}, {"value", std::move(value)}});
}

}  // namespace

void Install(std::unique_ptr<PrefStore> store) {
  // Logging first makes sure the log and the trace exist before the installed store does, so they outlive it
  // at exit, when its destructor saves and may have to report a failure.
  if (store) LogInfo("prefs: using " + store->path().string());
  Installed() = std::move(store);
}

void Uninstall() { Installed().reset(); }

PrefStore* Store() { return Installed().get(); }

int32_t GetInt(std::string_view key, int32_t defaultValue) {
  auto* s = Store();
  return s ? s->GetInt(key, defaultValue) : defaultValue;
}

float GetFloat(std::string_view key, float defaultValue) {
  auto* s = Store();
  return s ? s->GetFloat(key, defaultValue) : defaultValue;
}

std::string GetString(std::string_view key, std::string_view defaultValue) {
  auto* s = Store();
  return s ? s->GetString(key, defaultValue) : std::string(defaultValue);
}

void SetInt(std::string_view key, int32_t value) {
  if (auto* s = Store()) s->SetInt(key, value);
  TraceWrite(key, "int", value);
}

void SetFloat(std::string_view key, float value) {
  if (auto* s = Store()) s->SetFloat(key, value);
  TraceWrite(key, "float", TraceNumber(value));
}

void SetString(std::string_view key, std::string_view value) {
  if (auto* s = Store()) s->SetString(key, value);
  TraceWrite(key, "string", std::string(value));
}

bool HasKey(std::string_view key) {
  auto* s = Store();
  return s && s->HasKey(key);
}

void DeleteKey(std::string_view key) {
  if (auto* s = Store()) s->DeleteKey(key);
  Trace::Emit("pref-delete", TraceFields{{"key", std::string(key)}});
}

void DeleteAll() {
  if (auto* s = Store()) s->DeleteAll();
  Trace::Emit("pref-delete-all");
}

bool Save() {
  if (auto* s = Store(); s && !s->Save()) {
    // Not a `flush`: a script waiting for one must not take an unsaved run for a saved one.
    Trace::Emit("save-failed", TraceFields{{"error", s->lastError()}});
    if (auto& tell = SaveFailed()) tell(s->lastError());
    return false;
  }
  Trace::Emit("flush");
  return true;
}

void SetSaveFailedHandler(std::function<void(const std::string& error)> handler) { SaveFailed() = std::move(handler); }

}  // namespace Prefs

}  // namespace k9
