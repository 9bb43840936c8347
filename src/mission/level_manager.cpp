/*
 * Sets up the chosen mission and times its opening, from the animated shot to the swapped-in dog
 * and its arrow. Awake has SetLevel switch on the mission's root object and pick the dogs, then
 * schedules DisableAnimatedCamera, which starts the fade routine and schedules SetArrowTarget.
 * CurrentDog, set in SetLevel, is the shared index into the dog, dummy, camera and officer-target
 * lists. The later steps fetch LevelsData through its Instance again, so they depend on that root
 * having been activated.
 */
#include "mission/level_manager.h"

#include "audio/sound_manager.h"
#include "game/game_manager.h"
#include "mission/arrow_follow_target.h"
#include "mission/floor_kind.h"
#include "mission/levels_data.h"
#include "mission/mission_hud.h"
#include "mission/patrol.h"
#include "mission/policeman_movement.h"
#include "platform/anim/animator.h"
#include "platform/log/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/render/camera.h"
#include "platform/ui/minimap.h"

namespace k9 {
namespace {

constexpr float kOpeningShot = 3.0f;  // game seconds of the animated camera before the fade
constexpr float kFadeIn = 2.0f;       // BlackIn shown, then the swap
constexpr float kFadeOut = 1.0f;      // BlackOut shown after the swap
// Counted from Awake, the fade starts at 3 s, the swap comes at 3 + 2 = 5 s and BlackOut goes off
// at 6 s, about when SetArrowTarget runs (3 + 3).
constexpr float kToPlay = 3.0f;       // from DisableAnimatedCamera to SetArrowTarget

// An index outside the list gives nullptr, which SetActive below ignores, so a list with too few
// entries skips that object instead of reading past the end.
GameObject* At(const std::vector<Ref<GameObject>>& list, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  return list[static_cast<size_t>(index)];
}

void SetActive(GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

void LevelManager::Awake() {
  instance_.Claim(this, SingletonRule::TakeLast);
  if (GameManager* gm = GameManager::Instance()) {
    gm->IsGameEnded = false;
    gm->IsBusted = false;
  }
  // Positional sounds are heard from the camera that shows the mission (the opening shot's, then the dog's).
  Audio::SetListener([]() -> std::optional<Audio::Listener> {
    Camera* cam = Camera::Main();
    if (!cam) return std::nullopt;
    return Audio::Listener{cam->transform()->position(), cam->transform()->right()};
  });
  // Must come before the sound set-up: the cue and the ambience are read from the LevelsData that
  // SetLevel's activation registers.
  SetLevel();
  if (SoundManager* sound = SoundManager::Instance()) {
    LevelsData* level = LevelsData::Instance();
    // The chases and the airliner get the tense cue, the searches and the bag planters the calm one (until the
    // planter runs: the sound manager then crossfades); the bed is the area's where the dog starts.
    bool tense = level && (level->IsHitLevel || level->IsAirplaneLevel);
    sound->StopMainMenuLoop();
    sound->StartGamePlayLoop(tense);
    if (level && level->DogStartPoint) sound->StartAmbience(AmbienceAt(level->DogStartPoint->transform().position()));
  }
  Invoke("DisableAnimatedCamera", kOpeningShot, [this] { DisableAnimatedCamera(); });
}

void LevelManager::SetLevel() {
  GameManager* gm = GameManager::Instance();
  if (!gm || !gm->SelectedLevel || !gm->SelectedDog) {
    LogError("LevelManager: no mission or dog has been chosen; the mission scene stays empty");
    return;
  }
  Level = gm->SelectedLevel->Id;
  // Ids count from 1 and the lists from 0: dog 2 uses index 1 in every list, so all of them must
  // keep the same dog order.
  CurrentDog = gm->SelectedDog->Id - 1;
  GameObject* root = At(Levels, Level - 1);
  if (!root) {
    LogError("LevelManager: the scene has no mission object for mission " + std::to_string(Level));
    return;
  }
  root->SetActive(true);  // its LevelsData registers itself now
  LevelsData* level = LevelsData::Instance();
  bool airplane = level && level->IsAirplaneLevel;
  DogObject = At(airplane ? DogsForAirplaneLevels : Dogs, CurrentDog);
  DummyDogObject = At(DummyDogs, CurrentDog);
  if (level && level->IsPoliceManMoving) {
    if (PolicemanMovement* officer = PolicemanMovement::Instance()) officer->Target = At(PoliceManTargets, CurrentDog);
  }
  SetDogPosition();
  SetActive(DummyDogObject, true);
}

// Puts the dummy and the playable dog at the same start pose, so the later swap shows no jump.
// Without a start point both stay where the scene has them and the minimap gets no player from
// here.
void LevelManager::SetDogPosition() {
  LevelsData* level = LevelsData::Instance();
  if (!level || !level->DogStartPoint) return;
  const Transform& start = level->DogStartPoint->transform();
  for (GameObject* dog : {At(DummyDogs, CurrentDog), DogObject.get()}) {
    if (!dog) continue;
    dog->transform().SetPosition(start.position());
    dog->transform().SetRotation(start.rotation());
  }
  if (Minimap* map = Minimap::Instance(); map && DogObject) map->SetPlayer(&DogObject->transform());
}

void LevelManager::DisableAnimatedCamera() {
  StartRoutine("EnableDogAndControls", EnableDogAndControls());
  Invoke("SetArrowTarget", kToPlay, [this] { SetArrowTarget(); });
}

Routine LevelManager::EnableDogAndControls() {
  SetActive(BlackIn, true);
  co_await WaitSeconds{kFadeIn};
  LevelsData* level = LevelsData::Instance();
  bool airplane = level && level->IsAirplaneLevel;
  // From here to the next wait nothing yields, so cameras and dogs change over in one step while
  // BlackIn is still on.
  if (level) SetActive(level->StartCamera, false);
  SetActive(Arrow, true);
  SetActive(DummyDogObject, false);
  SetActive(DogObject, true);
  SetActive(At(airplane ? DogsCamerasForAirplaneLevels : DogsCameras, CurrentDog), true);
  SetActive(BlackIn, false);
  SetActive(BlackOut, true);
  co_await WaitSeconds{kFadeOut};
  SetActive(BlackOut, false);
}

void LevelManager::SetArrowTarget() {
  LevelsData* level = LevelsData::Instance();
  bool airplane = level && level->IsAirplaneLevel;
  // In airplane missions the arrow follows the dog's camera object, otherwise the dog itself.
  if (ArrowFollowTarget* arrow = ArrowFollowTarget::Instance())
    arrow->PositionToFollow = At(airplane ? DogsCamerasForAirplaneLevels : Dogs, CurrentDog);
  if (MissionHud* hud = MissionHud::Instance()) hud->DisableDescriptionPanel();
  if (!level) return;
  if (level->ArrowTarget)
    if (auto* marker = level->ArrowTarget->GetComponent<MinimapMarker>()) marker->SetOn(true);
  // The suspect is set running only now, when play opens; an airplane mission is left out even if
  // it is also a hit level.
  if (level->IsHitLevel && !level->IsAirplaneLevel && level->CriminalTarget) {
    GameObject* suspect = level->CriminalTarget;
    if (auto* anim = suspect->GetComponent<Animator>()) anim->SetBool("Run", true);
    if (auto* agent = suspect->GetComponent<NavAgent>()) agent->SetEnabled(true);
    if (auto* walker = suspect->GetComponent<Patrol>()) walker->SetEnabled(true);
  }
}

}  // namespace k9
