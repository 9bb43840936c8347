// TestCalling: the ad test panel (opened with --ad-test). Shows the sequencer's diagnostic lines in DebugText;
// its scene-loading buttons load scenes by name. Placement-named operations do nothing on purpose: the panel's
// ad buttons are bound to AdsLoader's operations instead.
// The panel builds its own canvas (under the test-ad overlay) when it wakes: one button an operation (the nine
// placements, the seven banner positions and hiding, the direct network operations, the scene loads, clearing
// the log), each bound to the handler "AdTest_<operation>" on the panel's object, e.g. `press AdTest_FreeCash`;
// and a label named "DebugText" showing the last kLabelLines lines of DebugText.
// DebugText keeps its last 4 KiB so that a long session does not grow without bound. Each change is a trace
// `text` event named "DebugText".
// Lifetime: lives in the scene that holds it (the --ad-test panel is made to survive scene loads).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/widgets.h"

namespace k9 {

class TestCalling : public Component {
 public:
  static constexpr int kCanvasSortOrder = 900;  // over the game, under the test ads it calls up
  static constexpr int kLabelLines = 32;        // lines of DebugText the label shows (the newest)

  std::string DebugText;
  Ref<Text> DebugLabel;  // the "DebugText" label of the panel; set by Awake

  // The handler names of the panel's buttons, in layout order (for the ad test panel's users and tests).
  static const std::vector<std::string>& ButtonHandlers();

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

  void Awake() override;

 private:
  void LoadByName(std::string_view name);
  void BuildPanel();
  void ShowDebugText();
};

}  // namespace k9
