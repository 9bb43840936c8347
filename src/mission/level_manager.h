// LevelManager: the set-up controller of the "GamePlay" scene. When the scene starts it reads the chosen mission
// and dog from GameManager, switches on that mission's root object, places the dog and runs the opening:
//   0 s  set-up (dummy dog shown under the mission's animated camera)
//   3 s  DisableAnimatedCamera: BlackIn fade shown
//   5 s  swap: StartCamera off, Arrow on, dummy dog off, playable dog and its camera on, BlackOut shown
//   6 s  BlackOut off; SetArrowTarget: arrow follows the dog, PlayUI::DisableDescriptionPanel, marker on,
//        a hit mission's suspect starts running
// All times are game seconds (the opening holds still at time scale 0).
//
// Every field is scene data; the arrays are in catalogue order (dog Id 1 at index 0, mission Id 1 at index 0).
// The objects belong to the scene. Level and CurrentDog are set by SetLevel.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/singleton.h"

namespace k9 {

class LevelManager : public Component {
 public:
  Ref<GameObject> DogControls;        // the on-screen controls panel (the interface shows it, not the set-up)
  Ref<GameObject> BlackIn;            // fade overlay shown at the start of the swap
  Ref<GameObject> BlackOut;           // fade overlay shown after the swap
  Ref<GameObject> Arrow;              // the guidance arrow; inactive until the swap
  std::vector<Ref<GameObject>> Dogs;  // 4 playable dogs of the ground missions
  std::vector<Ref<GameObject>> DogsForAirplaneLevels;         // 4 playable dogs of the cabin
  std::vector<Ref<GameObject>> DummyDogs;                     // 4 dogs of the opening shot
  std::vector<Ref<GameObject>> PoliceManTargets;              // per dog, the point a following officer walks to
  std::vector<Ref<GameObject>> DogsCameras;                   // per dog, the follow camera of the ground missions
  std::vector<Ref<GameObject>> DogsCamerasForAirplaneLevels;  // per dog, the follow camera of the cabin
  std::vector<Ref<GameObject>> Levels;                        // 15 mission root objects, all inactive in the scene
  int32_t Level = 0;                                          // Id of the running mission
  int32_t CurrentDog = 0;                                     // index of the running dog (its Id - 1)
  Ref<GameObject> DummyDogObject;
  Ref<GameObject> DogObject;

  // The controller of the running mission scene; nullptr when none.
  static LevelManager* Instance() { return instance_.get(); }

  // Reads the selection, activates the mission, picks the dog objects, places them (time 0).
  void SetLevel();
  // Copies DogStartPoint's world position, then rotation, onto the dummy dog and DogObject; gives the minimap
  // DogObject as the player.
  void SetDogPosition();
  // 3 s: starts the swap routine and schedules SetArrowTarget 3 s later.
  void DisableAnimatedCamera();
  // The swap: BlackIn, 2 s, swap to the playable dog, BlackOut, 1 s, BlackOut off.
  Routine EnableDogAndControls();
  // 6 s: the arrow follows the dog, the interface closes the story, the marker goes on, a hit suspect runs.
  void SetArrowTarget();

  void Awake() override;

 private:
  static inline SingletonSlot<LevelManager> instance_;
};

}  // namespace k9
