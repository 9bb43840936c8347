#include "platform/core/settings.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "platform/core/local_file.h"
#include "platform/log/log.h"

namespace k9 {

Settings& Settings::Current() {
  static Settings s;
  return s;
}

bool Settings::Load(const std::filesystem::path& file, std::string* error) {
  std::string why;
  std::optional<std::string> text = ReadLocalFile(file, &why);
  if (!text) {
    if (error) *error = "cannot read the settings file " + file.string() + " (" + why + ")";
    return false;
  }
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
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

// The numeric keys that mean a time, a count or a size, with the range the game accepts (the README's settings
// table says the same). A value outside is clamped to the nearest end and logged: a timeout of 1e300 would
// otherwise overflow into "no timeout" where it is handed to the HTTP client.
struct KeyRange {
  std::string_view key;
  double min;
  double max;
};
constexpr KeyRange kRanges[] = {
    {"remoteSettingsTimeoutSeconds", 0.5, 120},
    {"analyticsBatchSize", 1, 1000},
    {"analyticsSendSeconds", 1, 86400},
    {"admobLoadSeconds", 0, 600},
    {"applovinLoadSeconds", 0, 600},
    {"engineAdsLoadSeconds", 0, 600},
    {"testAdInterstitialSeconds", 0, 600},
    {"testAdRewardedSeconds", 0, 600},
};

const KeyRange* RangeOf(std::string_view key) {
  for (const KeyRange& r : kRanges)
    if (r.key == key) return &r;
  return nullptr;
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// `value` within [min, max]; logs naming the file, the key and both numbers when it had to be moved.
double Clamp(const std::string& source, std::string_view key, double value, double min, double max) {
  double kept = std::isnan(value) ? min : value < min ? min : value > max ? max : value;
  if (kept != value) {
    LogWarning(source + ": key \"" + std::string(key) + "\" is " + Number(value) + ", outside " + Number(min) + ".." +
               Number(max) + "; using " + Number(kept));
  }
  return kept;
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
  // Read wide first: a number past int's range must not wrap around into a small or negative one.
  double wide =
      it->is_number_unsigned() ? static_cast<double>(it->get<uint64_t>()) : static_cast<double>(it->get<int64_t>());
  const KeyRange* r = RangeOf(key);
  double min = r ? r->min : std::numeric_limits<int>::min();
  double max = r ? r->max : std::numeric_limits<int>::max();
  return static_cast<int>(Clamp(source_, key, wide, min, max));
}

double Settings::GetDouble(std::string_view key, double defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (!it->is_number()) {
    WrongType(source_, key, "a number");
    return defaultValue;
  }
  double value = it->get<double>();
  if (const KeyRange* r = RangeOf(key)) return Clamp(source_, key, value, r->min, r->max);
  if (!std::isfinite(value)) {
    WrongType(source_, key, "a finite number");
    return defaultValue;
  }
  return value;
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
