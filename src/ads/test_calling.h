// TestCalling: the ad test panel (opened with --ad-test). Shows the sequencer's diagnostic lines in DebugText;
// its scene-loading buttons load scenes by name. Placement-named operations do nothing on purpose: the panel's
// ad buttons are bound to AdsLoader's direct operations in the scene.
// DebugText keeps its last 16 KiB so that a long session does not grow without bound. Each change is a trace
// `text` event named "DebugText".
// Lifetime: lives in the scene that holds it (the --ad-test panel is made to survive scene loads).
#pragma once
#include <string>
#include <string_view>

#include "platform/core/component.h"

namespace k9 {

class TestCalling : public Component {
 public:
  // TODO: a UI text element once platform/ui lands; the text itself is kept here.
  std::string DebugText;

  void AppendLine(std::string_view line);
  void ClearLog();
  void LoadTestScene();
  void LoadGameOver();
  void LoadMainMenu();
  void LoadPause();
  void MainMenu_Ads() {}
  void PauseMenuAds() {}
  void Pause_RestartAds() {}
  void Pause_HomeAds() {}
  void GameOver_HomeAds() {}
  void GameOver_NextAds() {}
  void GameOver_RestartAds() {}
  void FreeCash() {}
  void LoadLevel() {}
  void LoadLevel2() {}

 private:
  void LoadByName(std::string_view name);
};

}  // namespace k9
