// The preference store: ints, floats and strings by key, kept in a SQLite database in the data folder.
// A write goes to the database at once; Save() makes every write so far durable (it survives a crash or a kill).
// Each read names its own default, returned when the key is missing or holds another type.
// A database that cannot be opened or read is reported with its path, moved aside under a dated name and replaced
// by an empty store, so the game always starts. State: one process-wide store behind the Prefs facade.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace k9 {

enum class PrefType { Int, Float, String };

class PrefStore {
 public:
  // Opens (or creates) the store at `file`. Never fails for a bad file: see the header comment.
  // Returns nullptr only when not even a fresh store can be created there (the folder is not writable);
  // `error` then says why, naming the path.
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
  // Makes every write so far durable.
  void Save();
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
// Every write emits a trace `pref` event (key, type "int"/"float"/"string", value); Save emits `flush`.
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
void Save();
}  // namespace Prefs

}  // namespace k9
