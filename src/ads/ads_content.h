// The ads subsystem's content types for scene files: "AdsLoader", "AdMobAds", "ApplovinController", "EngineAds",
// "AdIds", "OnRewardedComplete", "RemoteValues", "TestCalling". The Boot scene carries one object with the
// sequencer and the adapters (it survives scene loads), and a RemoteValues of its own.
#pragma once

namespace k9 {
void RegisterAdsContent();
// Set by --ad-test before the first frame: the sequencer opens the ad test panel (TestCalling, kept across scene
// loads) when it starts, with DebugPackage on.
void RequestAdTestPanel();
bool AdTestPanelRequested();
}  // namespace k9
