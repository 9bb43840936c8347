/*
 * Ties scene-file component names to factories that add the component to its object and copy the
 * entry's JSON fields into it. A missing field, or one of the wrong type read through StringField,
 * falls back to a default, so a partial entry still yields a component. The same code keeps the
 * process-wide request for the ad test panel, which AdsLoader::Start reads once; a request made
 * after that Start has no effect on it.
 */
#include "ads/ads_content.h"

#include "ads/ad_ids.h"
#include "ads/admob_ads.h"
#include "ads/ads_loader.h"
#include "ads/applovin_controller.h"
#include "ads/engine_ads.h"
#include "ads/on_rewarded_complete.h"
#include "ads/remote_values.h"
#include "ads/test_ad_screen.h"
#include "ads/test_calling.h"
#include "platform/core/content.h"
#include "platform/core/game_object.h"
#include "platform/device/device.h"

namespace k9 {
namespace {

// Only ever set to true, so a request holds until the process ends.
bool gTestPanelRequested = false;

// A string field of a scene entry; `fallback` when absent, logged when of another type.
std::string StringField(const nlohmann::json& f, const char* key, const std::string& fallback, ContentContext& ctx) {
  auto it = f.find(key);
  if (it == f.end()) return fallback;
  // Checked first because get<std::string>() throws on a value of another type, which would turn
  // one bad field into a failed load.
  if (!it->is_string()) {
    ctx.Warn(std::string("field \"") + key + "\" should be a string; using its default");
    return fallback;
  }
  return it->get<std::string>();
}

// A video-for-cash button: the ad networks run only on a phone, so on the desktop it is taken off the screen
// instead of staying there doing nothing.
class PhoneOnly : public Component {
 public:
  // Switches off the whole object, not just this component, so the button's other components go
  // with it.
  void Awake() override {
    if (!Device::IsPhone()) gameObject()->SetActive(false);
  }
};

}  // namespace

void RequestAdTestPanel() { gTestPanelRequested = true; }
bool AdTestPanelRequested() { return gTestPanelRequested; }

void RegisterAdsContent() {
  Content::RegisterComponent("AdsLoader", [](GameObject& go, const nlohmann::json& f, ContentContext& ctx) {
    auto* a = go.AddComponent<AdsLoader>();
    // The fallback is the member's own initial value, so the defaults are kept in one place, the
    // class declaration.
    a->DebugPackage = Content::ReadBool(f, "DebugPackage", a->DebugPackage, ctx);
    a->isTestAds = Content::ReadBool(f, "isTestAds", a->isTestAds, ctx);
    a->DefaultAdsSequenceTemplete = StringField(f, "DefaultAdsSequenceTemplete", a->DefaultAdsSequenceTemplete, ctx);
  });
  Content::RegisterComponent(
      "PhoneOnly", [](GameObject& go, const nlohmann::json&, ContentContext&) { go.AddComponent<PhoneOnly>(); });
  Content::RegisterComponent(
      "AdMobAds", [](GameObject& go, const nlohmann::json&, ContentContext&) { go.AddComponent<AdMobAds>(); });
  Content::RegisterComponent("ApplovinController", [](GameObject& go, const nlohmann::json&, ContentContext&) {
    go.AddComponent<ApplovinController>();
  });
  Content::RegisterComponent(
      "EngineAds", [](GameObject& go, const nlohmann::json&, ContentContext&) { go.AddComponent<EngineAds>(); });
  Content::RegisterComponent("AdIds", [](GameObject& go, const nlohmann::json& f, ContentContext& ctx) {
    auto* ids = go.AddComponent<AdIds>();
    // An id missing from the scene becomes an empty string without a warning; only a value of
    // another type is logged.
    ids->AdmobBannerId = StringField(f, "AdmobBannerId", "", ctx);
    ids->AdmobInterstitialId = StringField(f, "AdmobInterstitialId", "", ctx);
    ids->AdmobRewardedVideoId = StringField(f, "AdmobRewardedVideoId", "", ctx);
    ids->EngineAdsGameId = StringField(f, "EngineAdsGameId", "", ctx);
  });
  Content::RegisterComponent("OnRewardedComplete", [](GameObject& go, const nlohmann::json&, ContentContext&) {
    go.AddComponent<OnRewardedComplete>();
  });
  Content::RegisterComponent("RemoteValues", [](GameObject& go, const nlohmann::json& f, ContentContext& ctx) {
    auto* rv = go.AddComponent<RemoteValues>();
    std::string path = StringField(f, "AdManager", "", ctx);
    if (path.empty()) return;  // the registered sequencer is used
    // The callback holds a Ref instead of the raw pointer and tests it, so a component gone by the
    // time the path resolves is not written to. A null target leaves AdManager as it was.
    Ref<RemoteValues> handle(rv);
    ctx.Resolve(path, [handle](GameObject* target) {
      if (RemoteValues* r = handle.get(); r && target) r->AdManager = target->GetComponent<AdsLoader>();
    });
  });
  Content::RegisterComponent(
      "TestAdScreen", [](GameObject& go, const nlohmann::json&, ContentContext&) { go.AddComponent<TestAdScreen>(); });
  Content::RegisterComponent(
      "TestCalling", [](GameObject& go, const nlohmann::json&, ContentContext&) { go.AddComponent<TestCalling>(); });
}

}  // namespace k9
