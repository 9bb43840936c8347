// The preference store: ints, floats and strings by key, kept in a SQLite database in the data folder.
// A write goes to the database at once; Save() makes every write so far durable (it survives a crash or a kill).
// Each read names its own default, returned when the key is missing or holds another type.
// A database that SQLite finds is not a store or is corrupt is reported with its path, moved aside under a dated
// name and replaced by an empty store. One that cannot be used for room, locks or I/O is left exactly as it is and
// Open fails, naming the path. A store is held by one process at a time (a lock file beside it, `<file>.lock`).
// A write or save that fails once the store is open keeps the changes in memory and the next Save writes them again.
// State: one process-wide store behind the Prefs facade.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace k9 {

enum class PrefType { Int, Float, String };

class PrefStore {
 public:
  // Opens (or creates) the store at `file`. A damaged file is moved aside (see the header comment).
  // Returns nullptr when no store can be used there: the folder is not writable, the disk is full, the file
  // cannot be read or written, or another process holds the store; `error` then says why and what to do,
  // naming the path, and the file is left as it was.
  static std::unique_ptr<PrefStore> Open(const std::filesystem::path& file, std::string* error = nullptr);
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  int32_t GetInt(std::string_view key, int32_t defaultValue) const;
  float GetFloat(std::string_view key, float defaultValue) const;
  std::string GetString(std::string_view key, std::string_view defaultValue) const;
  void SetInt(std::string_view key, int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  // The stored type of `key`, if any.
  std::optional<PrefType> TypeOf(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Makes every write so far durable. False when it could not (the disk is full, another program holds a lock
  // past the busy wait of a quarter second): the reason is logged and in lastError(), reads still see the
  // writes, and the next Save writes them again.
  bool Save();
  // Why the last failed write or save failed, naming the path; empty after a save that worked.
  const std::string& lastError() const;
  // Where a store that could not be read was moved to, when that happened at Open.
  const std::optional<std::filesystem::path>& movedAside() const { return movedAside_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  struct Impl;
  explicit PrefStore(std::unique_ptr<Impl> impl, std::filesystem::path path);
  std::unique_ptr<Impl> impl_;
  std::filesystem::path path_;
  std::optional<std::filesystem::path> movedAside_;
};

// The game's store. Reads without an installed store return their defaults; writes are dropped.
// Every write emits a trace `pref` event (key, type "int"/"float"/"string", value); a Save that reached the disk
// (or that had no store to reach) emits `flush`, one that failed emits `save-failed` {error} and calls the handler
// set with SetSaveFailedHandler.
namespace Prefs {
void Install(std::unique_ptr<PrefStore> store);
void Uninstall();  // saves and closes the installed store
PrefStore* Store();
int32_t GetInt(std::string_view key, int32_t defaultValue);
float GetFloat(std::string_view key, float defaultValue);
std::string GetString(std::string_view key, std::string_view defaultValue);
void SetInt(std::string_view key, int32_t value);
void SetFloat(std::string_view key, float value);
void SetString(std::string_view key, std::string_view value);
bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);
void DeleteAll();
bool Save();
// Called on the thread that saved when a Save fails, with the logged reason; the game tells the player from here.
void SetSaveFailedHandler(std::function<void(const std::string& error)> handler);
}  // namespace Prefs

}  // namespace k9
