/*
 * Passes the menu's requests on to the sound manager and the loading screen, looking the instances
 * up on each call instead of keeping them.
 */
#include "menu/menu_links.h"

#include "audio/sound_manager.h"
#include "loading/loading_manager.h"
#include "platform/core/scene.h"
#include "platform/log/log.h"

namespace k9::MenuLinks {

void ClickSound() {
  if (SoundManager* sm = SoundManager::Instance()) sm->PlayButtonClickSound();
}

void PopSound() {
  if (SoundManager* sm = SoundManager::Instance()) sm->PlayPop();
}

void LoadMissionScene() {
  if (LoadingSimple* loader = LoadingSimple::instance()) {
    loader->StartRoutine("LoadAsynchronously", loader->LoadAsynchronously("GamePlay"));
    // Leaving here keeps the direct load below from asking for "GamePlay" a second time.
    return;
  }
  LogWarning("MainView: no LoadingSimple in the scene; \"GamePlay\" is loaded directly");
  SceneManager::LoadScene("GamePlay");
}

}  // namespace k9::MenuLinks
