#include "app/scenes.h"

#include "ads/ads_content.h"
#include "art/showcase.h"
#include "game/game_content.h"
#include "platform/core/content.h"
#include "platform/core/engine.h"

namespace k9 {

void RegisterGame(Engine& engine) {
  RegisterGameStateContent();
  RegisterAdsContent();
  engine.RegisterScene(kBootScene, [](SceneBuilder&) { Content::BuildFile("scenes/boot.json"); });
  art::RegisterArt(engine);
}

}  // namespace k9
