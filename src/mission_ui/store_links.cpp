/*
 * Builds the outside addresses from the current settings at each call, so a changed setting shows
 * at the next call.
 */
#include "mission_ui/store_links.h"

#include "platform/core/settings.h"

namespace k9::StoreLinks {

std::string OwnStorePage() {
  const Settings& s = Settings::Current();
  // The two parts are joined with nothing between them, so a replacement address must end ready
  // for the identifier.
  return s.GetString("storeAppDetailsUrl", "https://play.google.com/store/apps/details?id=") +
         s.GetString("applicationId", "com.airportk9.sniffer");
}

std::string DeveloperPage() {
  return Settings::Current().GetString("developerPageUrl",
                                       "https://play.google.com/store/apps/developer?id=Airport+K9");
}

std::string PrivacyPolicy() {
  return Settings::Current().GetString("privacyPolicyUrl", "https://airportk9.example/privacy");
}

}  // namespace k9::StoreLinks
