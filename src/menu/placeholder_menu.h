// A stand-in "MainMenu" scene until the menus land: one screen with a button that starts mission 1 with dog 1
// through the LoadingSimple screen, as the real menu will. Like the real menu controller it sets the time scale
// back to 1 when it starts (a paused mission may have left it at 0) and reads and clears
// GameManager::IsNextLevelCicked, writing "MainMenu: opened from the next button" to the log when it was set.
// Drop this file, its .cpp and content/scenes/mainmenu_placeholder.json when the menus replace it.
#pragma once
#include "platform/core/component.h"

namespace k9 {

class Engine;

class GameObject;

class PlaceholderMenu : public Component {
 public:
  GameObject* LoadingScreen = nullptr;  // shown while "GamePlay" is prepared (scene data)

  // Selects mission `mission` (1-15) and dog 1, then loads "GamePlay" through LoadingSimple.
  void OnPlayClick(int mission);
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

// Registers the content type "PlaceholderMenu" and the scene "MainMenu" (content/scenes/mainmenu_placeholder.json).
void RegisterPlaceholderMenu(Engine& engine);

}  // namespace k9
