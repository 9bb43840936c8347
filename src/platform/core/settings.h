// Settings: the game's configuration file (JSON), read once at start. Every key has a documented default in the
// README; a missing key gives that default, a key of the wrong type is logged with the file and key and gives the
// default too. A number that means a time, a count or a size is clamped to the range the README gives for its key
// (logged when it had to be moved); a whole number is kept within int. Secrets (SDK keys) are read through here and
// never logged.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace k9 {

class Settings {
 public:
  // Loads `file`; false (and an error naming the file) when it cannot be read, is not a regular file (a FIFO, a
  // device or a directory is refused unread) or is not a JSON object.
  bool Load(const std::filesystem::path& file, std::string* error);
  void LoadFromJson(nlohmann::json values, std::string source = "settings");

  std::string GetString(std::string_view key, std::string_view defaultValue) const;
  int GetInt(std::string_view key, int defaultValue) const;
  double GetDouble(std::string_view key, double defaultValue) const;
  bool GetBool(std::string_view key, bool defaultValue) const;
  const nlohmann::json& GetJson(std::string_view key) const;  // null when missing
  bool Has(std::string_view key) const;

  // "desktop" (default) or "phone".
  std::string platform() const { return GetString("platform", "desktop"); }
  bool IsPhone() const { return platform() == "phone"; }

  // The process-wide settings (empty until the application loads its file).
  static Settings& Current();

 private:
  nlohmann::json values_ = nlohmann::json::object();
  std::string source_ = "settings";
};

}  // namespace k9
