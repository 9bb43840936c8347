// The outside addresses the mission interface and the rating prompt open. All are settings (README):
//   "storeAppDetailsUrl"  the store's app-details address; default "https://play.google.com/store/apps/details?id="
//   "applicationId"       this game's own store identifier; default "com.airportk9.sniffer"
//   "developerPageUrl"    the maker's developer page on the store; default
//                         "https://play.google.com/store/apps/developer?id=Airport+K9"
//   "privacyPolicyUrl"    the privacy-policy document; default "https://airportk9.example/privacy"
// Device::OpenURL opens only http and https addresses, without a shell.
#pragma once
#include <string>

namespace k9::StoreLinks {
// The game's own store page: the app-details address followed by the application's own identifier.
std::string OwnStorePage();
std::string DeveloperPage();
std::string PrivacyPolicy();
}  // namespace k9::StoreLinks
