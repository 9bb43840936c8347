// The boot scene's two openers (which one the boot scene carries is content, scenes/boot.json):
//   Loading  3 s of game time after the scene starts, LoadingManager::instance()->LoadLevel("MainMenu")
//   Splash   2 s of game time after the scene starts, loads "MainMenu" directly (no background preparation)
// Neither has fields; both live and die with the boot scene.
#pragma once
#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace k9 {

class Loading : public Component {
 public:
  void Start() override;
  Routine OpenMainMenu();
};

class Splash : public Component {
 public:
  void Start() override;
  Routine OpenMainMenu();
};

// Registers the content types "Loading", "Splash", "LoadingManager", "LoadingManager1" and "LoadingSimple".
void RegisterLoadingContent();

}  // namespace k9
