#include "app/scenes.h"

#include "ads/ads_content.h"
#include "game/game_content.h"
#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "promo/cross_promo_area.h"

namespace k9 {

void RegisterGame(Engine& engine) {
  RegisterGameStateContent();
  RegisterAdsContent();
  RegisterPromoContent();
  engine.RegisterScene(kBootScene, [](SceneBuilder&) { Content::BuildFile("scenes/boot.json"); });
}

}  // namespace k9
