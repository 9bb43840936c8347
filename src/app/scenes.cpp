#include "app/scenes.h"

#include "game/game_content.h"
#include "loading/loading.h"
#include "menu/placeholder_menu.h"
#include "platform/core/content.h"
#include "platform/core/engine.h"

namespace k9 {

void RegisterGame(Engine& engine) {
  RegisterGameStateContent();
  RegisterLoadingContent();
  engine.RegisterScene(kBootScene, [](SceneBuilder&) { Content::BuildFile("scenes/boot.json"); });
  RegisterPlaceholderMenu(engine);
}

}  // namespace k9
