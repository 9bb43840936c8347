/*
 * Starts a mission from a button click: the handler registered in Awake checks the mission number,
 * writes the chosen level and dog into GameManager, and only then asks for "GamePlay" to be
 * loaded. The scene's content file supplies the component and its loading screen object.
 */
#include "menu/placeholder_menu.h"

#include <string>

#include "game/game_manager.h"
#include "loading/loading_manager.h"
#include "loading/scene_refs.h"
#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/ui/events.h"

namespace k9 {

void PlaceholderMenu::Awake() {
  UI::RegisterHandler(this, "OnPlayClick", [this](int mission) { OnPlayClick(mission); });
}

// The handler captures this component, so it must not outlive it.
void PlaceholderMenu::OnDestroy() { UI::UnregisterHandlers(this); }

void PlaceholderMenu::Start() {
  Time::timeScale = 1.0f;
  GameManager* gm = GameManager::Instance();
  if (gm && gm->IsNextLevelCicked) {
    LogInfo("MainMenu: opened from the next button");
    // Cleared once read, so a later opening of the menu does not report it again.
    gm->IsNextLevelCicked = false;
  }
}

void PlaceholderMenu::OnPlayClick(int mission) {
  GameManager* gm = GameManager::Instance();
  // Both lists are indexed below without another check, so an empty one has to end the click here.
  if (!gm || gm->LevelsDataList.empty() || gm->DogsDataList.empty()) {
    LogError("MainMenu: no game manager with a catalogue; the mission cannot start");
    return;
  }
  int count = static_cast<int>(gm->LevelsDataList.size());
  if (mission < 1 || mission > count) {
    LogWarning("MainMenu: mission " + std::to_string(mission) + " does not exist; mission 1 is started");
    mission = 1;
  }
  // Missions count from 1, so mission 3 is entry 2. Both selections point into the manager's
  // lists, which must not be resized while the selection is in use.
  gm->SelectedLevel = &gm->LevelsDataList[static_cast<size_t>(mission - 1)];
  gm->SelectedDog = &gm->DogsDataList[0];
  if (LoadingScreen) LoadingScreen->SetActive(true);
  if (LoadingSimple* loader = LoadingSimple::instance()) {
    loader->LoadLevel("GamePlay");
  } else {
    LogWarning("MainMenu: no LoadingSimple in the scene; \"GamePlay\" is loaded directly");
    SceneManager::LoadScene("GamePlay");
  }
}

void RegisterPlaceholderMenu(Engine& engine) {
  Content::RegisterComponent("PlaceholderMenu", [](GameObject& go, const nlohmann::json& f, ContentContext& ctx) {
    auto* menu = go.AddComponent<PlaceholderMenu>();
    SceneRefs::Bind(f, "LoadingScreen", ctx, menu, &menu->LoadingScreen);
  });
  engine.RegisterScene("MainMenu", [](SceneBuilder&) { Content::BuildFile("scenes/mainmenu_placeholder.json"); });
}

}  // namespace k9
