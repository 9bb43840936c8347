// The ads subsystem's content types for scene files: "AdsLoader", "AdMobAds", "ApplovinController", "EngineAds",
// "AdIds", "OnRewardedComplete", "RemoteValues", "TestCalling", "TestAdScreen". The Boot scene carries one object with
// the sequencer and the adapters (it survives scene loads), a RemoteValues of its own, and the root object of the
// test-ad overlay (TestAdScreen, which also survives scene loads).
#pragma once

namespace k9 {
void RegisterAdsContent();
// Set by --ad-test before the first frame: the sequencer opens the ad test panel (TestCalling, kept across scene
// loads) when it starts, with DebugPackage on.
void RequestAdTestPanel();
bool AdTestPanelRequested();
}  // namespace k9
