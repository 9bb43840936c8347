#include "platform/prefs/prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>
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

// Failures that say nothing about the file itself: another copy of the game holds it, or the machine is out
// of room or memory. Moving the store aside for these would throw away a good store.
bool IsTransient(int code) {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_INTERRUPT: return true;
    default: return false;
  }
}

}  // namespace

struct PrefStore::Impl {
  // Declared first so it is closed last, after every statement made from it is finalized.
  Db db;
  Stmt get, put, erase, eraseAll, begin, commit;
  std::string where;  // the path, for messages
  bool inTransaction = false;
  bool readFailureLogged = false;

  struct Attempt {
    std::unique_ptr<Impl> impl;
    int code = SQLITE_OK;
    std::string why;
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
      return a;
    }
    sqlite3* db = raw;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 250);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    auto failed = [&](int code, std::string why) {
      a.code = code;
      a.why = std::move(why);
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
    const std::pair<Stmt*, const char*> statements[] = {{&impl->get, kGetSql},      {&impl->put, kPutSql},
                                                        {&impl->erase, kDeleteSql}, {&impl->eraseAll, kDeleteAllSql},
                                                        {&impl->begin, kBeginSql},  {&impl->commit, kCommitSql}};
    for (auto [slot, sql] : statements) {
      sqlite3_stmt* s = nullptr;
      rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
      slot->reset(s);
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

  // Looks up `key`; calls `take` with the statement on its row (column 0 the type code, 1 the value).
  template <class Take>
  void Find(std::string_view key, Take&& take) {
    sqlite3_stmt* s = get.get();
    InUse guard(s);
    BindKey(s, key);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      take(s);
    } else if (rc != SQLITE_DONE && !readFailureLogged) {
      // Once is enough: reads can come every frame, and the first line already says what is wrong.
      readFailureLogged = true;
      LogError("prefs: cannot read " + where + " (" + sqlite3_errmsg(db.get()) + "); reads return their defaults");
    }
  }

  // Like Find, but only for a row that holds type `code` with the storage class `column` that type is kept in;
  // anything else reads as missing, so the caller's default wins.
  template <class Take>
  void FindTyped(std::string_view key, int code, int column, Take&& take) {
    Find(key, [&](sqlite3_stmt* s) {
      if (sqlite3_column_int64(s, 0) == code && sqlite3_column_type(s, 1) == column) take(s);
    });
  }

  // Writes go into one open transaction so that each is cheap and none is durable before Save.
  bool EnsureTransaction() {
    if (inTransaction) return true;
    InUse guard(begin.get());
    int rc = sqlite3_step(begin.get());
    if (rc != SQLITE_DONE) {
      LogError("prefs: cannot start writing to " + where + ": " + sqlite3_errmsg(db.get()));
      return false;
    }
    inTransaction = true;
    return true;
  }

  // SQLite rolls a transaction back by itself after some failures; when it has, the unsaved writes are gone
  // and the player should at least find that in the log.
  void NoteFailure(std::string_view what) {
    std::string line = "prefs: " + std::string(what) + " in " + where + " failed: " + sqlite3_errmsg(db.get());
    if (inTransaction && sqlite3_get_autocommit(db.get())) {
      inTransaction = false;
      line += "; writes since the last save are lost";
    }
    LogError(line);
  }

  template <class BindValue>
  void Put(std::string_view key, int code, BindValue&& bindValue) {
    if (!EnsureTransaction()) return;
    sqlite3_stmt* s = put.get();
    InUse guard(s);
    BindKey(s, key);
    sqlite3_bind_int(s, 2, code);
    bindValue(s);
    if (sqlite3_step(s) != SQLITE_DONE) NoteFailure("writing '" + std::string(key) + "'");
  }

  void Run(sqlite3_stmt* s, std::string_view what) {
    if (!EnsureTransaction()) return;
    InUse guard(s);
    if (sqlite3_step(s) != SQLITE_DONE) NoteFailure(what);
  }

  void Commit() {
    if (!inTransaction) return;
    InUse guard(commit.get());
    if (sqlite3_step(commit.get()) == SQLITE_DONE) {
      inTransaction = false;
    } else {
      // A busy commit leaves the transaction open; the next Save tries again.
      NoteFailure("saving");
    }
  }
};

PrefStore::PrefStore(std::unique_ptr<Impl> impl, fs::path path) : impl_(std::move(impl)), path_(std::move(path)) {}

PrefStore::~PrefStore() {
  if (impl_) Save();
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

  Impl::Attempt first = Impl::Connect(file);
  if (first.impl) return std::unique_ptr<PrefStore>(new PrefStore(std::move(first.impl), file));

  if (IsTransient(first.code)) {
    return fail("prefs: cannot use " + file.string() + " right now: " + first.why + " (left as it is)");
  }
  if (!Exists(file)) return fail("prefs: cannot create a store at " + file.string() + ": " + first.why);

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
  auto store = std::unique_ptr<PrefStore>(new PrefStore(std::move(fresh.impl), file));
  store->movedAside_ = aside;
  return store;
}

int32_t PrefStore::GetInt(std::string_view key, int32_t defaultValue) const {
  std::optional<int32_t> found;
  impl_->FindTyped(key, kIntCode, SQLITE_INTEGER, [&](sqlite3_stmt* s) {
    int64_t v = sqlite3_column_int64(s, 1);
    if (v >= INT32_MIN && v <= INT32_MAX) found = static_cast<int32_t>(v);
  });
  return found.value_or(defaultValue);
}

float PrefStore::GetFloat(std::string_view key, float defaultValue) const {
  std::optional<float> found;
  impl_->FindTyped(key, kFloatCode, SQLITE_INTEGER, [&](sqlite3_stmt* s) {
    int64_t bits = sqlite3_column_int64(s, 1);
    if (bits >= 0 && bits <= UINT32_MAX) found = std::bit_cast<float>(static_cast<uint32_t>(bits));
  });
  return found.value_or(defaultValue);
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
  std::optional<std::string> found;
  impl_->FindTyped(key, kStringCode, SQLITE_TEXT, [&](sqlite3_stmt* s) {
    // Text before bytes: asking for the length first could convert the value and change it.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    int bytes = sqlite3_column_bytes(s, 1);
    found = std::string(text ? text : "", text ? static_cast<size_t>(bytes) : 0);
  });
  return found ? std::move(*found) : std::string(defaultValue);
}

void PrefStore::SetInt(std::string_view key, int32_t value) {
  impl_->Put(key, kIntCode, [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 3, value); });
}

void PrefStore::SetFloat(std::string_view key, float value) {
  impl_->Put(key, kFloatCode, [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 3, std::bit_cast<uint32_t>(value)); });
}

void PrefStore::SetString(std::string_view key, std::string_view value) {
  impl_->Put(key, kStringCode, [&](sqlite3_stmt* s) {
    sqlite3_bind_text64(s, 3, value.empty() ? "" : value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
  });
}

bool PrefStore::HasKey(std::string_view key) const { return TypeOf(key).has_value(); }

std::optional<PrefType> PrefStore::TypeOf(std::string_view key) const {
  int64_t code = 0;
  impl_->Find(key, [&](sqlite3_stmt* s) { code = sqlite3_column_int64(s, 0); });
  switch (code) {
    case kIntCode: return PrefType::Int;
    case kFloatCode: return PrefType::Float;
    case kStringCode: return PrefType::String;
    default: return std::nullopt;
  }
}

void PrefStore::DeleteKey(std::string_view key) {
  if (!impl_->EnsureTransaction()) return;
  sqlite3_stmt* s = impl_->erase.get();
  InUse guard(s);
  BindKey(s, key);
  if (sqlite3_step(s) != SQLITE_DONE) impl_->NoteFailure("deleting '" + std::string(key) + "'");
}

void PrefStore::DeleteAll() { impl_->Run(impl_->eraseAll.get(), "deleting every key"); }

void PrefStore::Save() { impl_->Commit(); }

namespace Prefs {
namespace {

std::unique_ptr<PrefStore>& Installed() {
  static std::unique_ptr<PrefStore> store;
  return store;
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

void Save() {
  if (auto* s = Store()) s->Save();
  Trace::Emit("flush");
}

}  // namespace Prefs

}  // namespace k9
