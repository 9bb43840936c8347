// A headless game for mission tests: the engine services, a fresh preference store, the boot scene (the game
// manager), then "GamePlay" with a chosen mission and dog, on the simulated clock (60 frames a second).
#pragma once
#include <memory>

#include "app/scenes.h"
#include "game/game_manager.h"
#include "mission/gameplay_scene.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "support/temp_dir.h"

namespace k9::test {

class MissionWorld {
 public:
  MissionWorld() {
    Log::SetConsole(false);
    Prefs::Install(PrefStore::Open(dir_ / "prefs.db"));
    input_ = std::make_unique<InputSystem>(engine_);
    ui_ = std::make_unique<UISystem>(engine_);
    anim_ = std::make_unique<AnimSystem>(engine_);
    audio_ = std::make_unique<AudioSystem>(engine_, AudioSystemConfig{.openDevice = false});
    RegisterGame(engine_);
    SceneManager::LoadScene(kBootScene);
    engine_.RunFrames(2);
  }
  ~MissionWorld() {
    Input::HoldAxes(0, 0);
    audio_.reset();
    anim_.reset();
    ui_.reset();
    input_.reset();
    Prefs::Uninstall();
    Log::SetConsole(true);
  }

  GameManager& gm() { return *GameManager::Instance(); }

  // Selects mission and dog as the menus do and loads "GamePlay"; the scene is active after this call.
  void Start(int mission, int dog) {
    gm().SelectedLevel = &gm().LevelsDataList.at(static_cast<size_t>(mission - 1));
    gm().SelectedDog = &gm().DogsDataList.at(static_cast<size_t>(dog - 1));
    SceneManager::LoadScene(kGamePlayScene);
    engine_.RunFrames(1);
  }

  Engine& engine() { return engine_; }
  GameObject* Find(const char* name) { return GameObject::FindIncludingInactive(name); }

 private:
  TempDir dir_;
  Engine engine_;
  std::unique_ptr<InputSystem> input_;
  std::unique_ptr<UISystem> ui_;
  std::unique_ptr<AnimSystem> anim_;
  std::unique_ptr<AudioSystem> audio_;
};

}  // namespace k9::test
