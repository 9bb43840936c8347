#include "platform/core/settings.h"

#include <fstream>

#include "platform/log/log.h"

namespace k9 {

Settings& Settings::Current() {
  static Settings s;
  return s;
}

bool Settings::Load(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file);
  if (!in) {
    if (error) *error = "cannot read the settings file " + file.string();
    return false;
  }
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    if (error) *error = "the settings file " + file.string() + " is not a JSON object";
    return false;
  }
  LoadFromJson(std::move(j), file.string());
  return true;
}

void Settings::LoadFromJson(nlohmann::json values, std::string source) {
  values_ = values.is_object() ? std::move(values) : nlohmann::json::object();
  source_ = std::move(source);
}

bool Settings::Has(std::string_view key) const { return values_.contains(key); }

const nlohmann::json& Settings::GetJson(std::string_view key) const {
  static const nlohmann::json null;
  auto it = values_.find(key);
  return it == values_.end() ? null : *it;
}

namespace {
void WrongType(const std::string& source, std::string_view key, const char* want) {
  LogWarning(source + ": key \"" + std::string(key) + "\" should be " + want + "; using its default");
}
}  // namespace

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  if (!it->is_string()) {
    WrongType(source_, key, "a string");
    return std::string(defaultValue);
  }
  return it->get<std::string>();
}

int Settings::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (!it->is_number_integer()) {
    WrongType(source_, key, "a whole number");
    return defaultValue;
  }
  return it->get<int>();
}

double Settings::GetDouble(std::string_view key, double defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (!it->is_number()) {
    WrongType(source_, key, "a number");
    return defaultValue;
  }
  return it->get<double>();
}

bool Settings::GetBool(std::string_view key, bool defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (!it->is_boolean()) {
    WrongType(source_, key, "true or false");
    return defaultValue;
  }
  return it->get<bool>();
}

}  // namespace k9
