/*
 * Hands the engine what the game is made of: first the content types of each module, then the
 * scene builders under their names.
 */
#include "app/scenes.h"

#include "ads/ads_content.h"
#include "art/showcase.h"
#include "audio/sound_manager.h"
#include "game/game_content.h"
#include "loading/loading.h"
#include "menu/menu_content.h"
#include "mission/gameplay_scene.h"
#include "mission/visual.h"
#include "mission_ui/play_ui.h"
#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "promo/cross_promo_area.h"

namespace k9 {

void RegisterGame(Engine& engine) {
  RegisterGameStateContent();
  RegisterAdsContent();
  RegisterSoundContent();
  RegisterMissionContent();
  RegisterPlayUIContent();
  RegisterLoadingContent();
  RegisterPromoContent();
  // The builder runs when the engine builds the scene, so boot.json is not read during
  // registration.
  engine.RegisterScene(kBootScene, [](SceneBuilder&) { Content::BuildFile("scenes/boot.json"); });
  engine.RegisterScene(kGamePlayScene, BuildGamePlayScene);
  RegisterMainMenuScene(engine);
  art::RegisterArt(engine);
}

}  // namespace k9
