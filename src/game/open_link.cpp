#include "game/open_link.h"

#include <string>

#include "platform/device/device.h"
#include "platform/ui/notice.h"

namespace k9 {

bool OpenLink(std::string_view url) {
  if (Device::OpenURL(url)) return true;
  Notice::Show("No web browser could be opened for " + std::string(url));
  return false;
}

}  // namespace k9
