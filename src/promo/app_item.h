// One promoted game of the cross-promotion descriptor. A media address of "-" means the item has no such media.
#pragma once
#include <string>

namespace k9 {

struct AppItem {
  std::string AppTitle;
  std::string VideoURL;
  std::string IconURL;
  std::string LoadingImageURL;
  std::string Id;  // the promoted game's store identifier
  std::string AccountName;
};

}  // namespace k9
