// The cross-promotion descriptor: the list of promoted games as downloaded from the maker's server and cached in
// "GeneralCrossPromotion.json". An item's position in `Items` is its index in the cache file names.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "promo/app_item.h"

namespace k9 {

struct CrossPromoDescriptor {
  int32_t Version = 0;
  int32_t AppsCount = 0;  // Items.size()
  std::vector<AppItem> Items;

  // Reads the descriptor text: "Version" (an integer) and the array "AppsList-Android" of app objects with the
  // string members "AppTitle", "VideoURL", "IconURL", "LoadingImageURL", "Id" and "AccountName". Anything else
  // is ignored. On any failure logs "SelfCrossPromo: Json parse error" and gives nothing.
  static std::optional<CrossPromoDescriptor> Parse(std::string_view text);
};

}  // namespace k9
