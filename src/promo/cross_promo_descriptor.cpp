/*
 * Turns the downloaded or cached list text into a CrossPromoDescriptor, all or nothing. Structure
 * and version are checked first, then the apps are copied in order, and the first malformed one
 * rejects the whole text.
 */
#include "promo/cross_promo_descriptor.h"

#include <limits>

#include "platform/core/settings.h"  // the engine's JSON reader
#include "platform/log/log.h"

namespace k9 {

std::optional<CrossPromoDescriptor> CrossPromoDescriptor::Parse(std::string_view text) {
  auto fail = [] {
    LogError("SelfCrossPromo: Json parse error");
    return std::nullopt;
  };
  // The last argument turns exceptions off, so malformed text comes back as a discarded value and
  // is tested below.
  nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail();
  auto version = j.find("Version");
  if (version == j.end() || !version->is_number_integer()) return fail();
  // Read as 64 bits so that the range can be tested before narrowing: 3000000000 is refused here
  // instead of wrapping to a negative version.
  auto v = version->get<int64_t>();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return fail();
  auto list = j.find("AppsList-Android");
  if (list == j.end() || !list->is_array()) return fail();
  if (list->size() > 1000) return fail();  // far beyond any real list; keeps a hostile file from growing the cache

  CrossPromoDescriptor d;
  d.Version = static_cast<int32_t>(v);
  for (const auto& app : *list) {
    if (!app.is_object()) return fail();
    AppItem item;
    auto member = [&](const char* key, std::string& out) {
      auto it = app.find(key);
      if (it == app.end() || !it->is_string()) return false;
      out = it->get<std::string>();
      return true;
    };
    if (!member("AppTitle", item.AppTitle) || !member("VideoURL", item.VideoURL) || !member("IconURL", item.IconURL) ||
        !member("LoadingImageURL", item.LoadingImageURL) || !member("Id", item.Id) ||
        !member("AccountName", item.AccountName))
      return fail();
    // Items keep their array positions because a bad entry fails the parse instead of being
    // skipped, and cache file names are built from those positions.
    d.Items.push_back(std::move(item));
  }
  d.AppsCount = static_cast<int32_t>(d.Items.size());
  return d;
}

}  // namespace k9
