#include "game/open_link.h"

#include <string>

#include "platform/device/device.h"
#include "platform/ui/notice.h"

namespace k9 {

namespace {
void TellNoBrowser(const std::string& url) { Notice::Show("No web browser could be opened for " + url); }
}  // namespace

bool OpenLink(std::string_view url) {
  // The launcher may only find out later that no program takes the address; it says so then, the same way.
  if (Device::OpenURL(url, TellNoBrowser)) return true;
  TellNoBrowser(std::string(url));
  return false;
}

}  // namespace k9
