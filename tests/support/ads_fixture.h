// The Boot scene's ad objects on a fresh store and data folder: the game manager and "AdsManager" with its ids,
// reward granter, loader (debug package) and the three networks, on a phone whose networks load in 0.1 s, with
// test interstitials of 5 s and rewarded videos of 15 s, and the three networks switched on by the remote settings.
// A test changes `settings` and `remote` before MakeEngine; TearDown puts every process-wide service back.
#pragma once
#include <fstream>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ads/ad_ids.h"
#include "ads/admob_ads.h"
#include "ads/ads_loader.h"
#include "ads/applovin_controller.h"
#include "ads/engine_ads.h"
#include "ads/on_rewarded_complete.h"
#include "game/game_manager.h"
#include "platform/ads/test_ads.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/paths.h"
#include "platform/core/settings.h"
#include "platform/device/device.h"
#include "platform/net/analytics.h"
#include "platform/net/remote_settings.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "support/temp_dir.h"

namespace k9::test {

class AdsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Paths::SetDataDir(dir.path());
    Prefs::Install(PrefStore::Open(dir / "prefs.db"));
    Device::SetNetworkReachable(true);
    TestAds::ResetStats();
    settings = {{"platform", "phone"},         {"admobLoadSeconds", 0.1},        {"applovinLoadSeconds", 0.1},
                {"engineAdsLoadSeconds", 0.1}, {"testAdInterstitialSeconds", 5}, {"testAdRewardedSeconds", 15}};
    remote = {{"admobStatus", true}, {"applovinStatus", true}, {"unityStatus", true}};
  }
  void TearDown() override {
    ui.reset();
    engine.reset();
    Prefs::Uninstall();
    Settings::Current().LoadFromJson(nlohmann::json::object());
    RemoteSettings::Reset();
    Analytics::Shutdown();
    Paths::SetDataDir({});
    Device::SetNetworkReachable(true);
  }

  // Loads `settings`, writes `remote` as the data folder's remote settings and makes a new engine, with the UI
  // system on it when `withUi`.
  void MakeEngine(bool withUi = false) {
    Settings::Current().LoadFromJson(settings);
    std::ofstream(dir / "remote-settings.json") << remote.dump();
    RemoteSettings::Configure(RemoteSettings::DefaultConfig());
    ui.reset();
    engine = std::make_unique<Engine>();
    if (withUi) ui = std::make_unique<UISystem>(*engine);
  }
  // The game manager and the ad objects, in the Boot scene's order; nothing has started until a frame runs.
  void AddAds() {
    gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
    GameObject* ads = GameObject::Create("AdsManager");
    ids = ads->AddComponent<AdIds>();
    granter = ads->AddComponent<OnRewardedComplete>();
    loader = ads->AddComponent<AdsLoader>();
    loader->DebugPackage = true;
    ads->AddComponent<AdMobAds>();
    ads->AddComponent<ApplovinController>();
    ads->AddComponent<EngineAds>();
  }

  TempDir dir;
  nlohmann::json settings;
  nlohmann::json remote;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<UISystem> ui;
  GameManager* gm = nullptr;
  AdIds* ids = nullptr;
  OnRewardedComplete* granter = nullptr;
  AdsLoader* loader = nullptr;
};

}  // namespace k9::test
