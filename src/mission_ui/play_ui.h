// PlayUI, minimal: just enough of the in-mission interface for a mission to run from start to end — the story
// panel closing at 6 s, the countdown (real seconds), the three action buttons and the tutorial's skip button
// as handlers bound by name, and the two endings (each happens once; the completion pays the mission's reward
// and unlocks the next one). The full interface (panels, tweens, banners, ads) replaces this file.
// Fields are scene data; the objects belong to the scene.
#pragma once
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace k9 {

class Text;

class PlayUI : public Component {
 public:
  GameObject* DescriptionPanel = nullptr;
  GameObject* DogControls = nullptr;
  GameObject* AttackButton = nullptr;   // shown and hidden by Player
  GameObject* PickBagButton = nullptr;  // shown and hidden by Player
  Text* DistanceText = nullptr;         // written by Player every physics step
  Text* TimeText = nullptr;             // "mm:ss"
  GameObject* TutorialPanel = nullptr;
  GameObject* MissionCompletePanel = nullptr;
  GameObject* MissionFailPanel = nullptr;
  int32_t MissionTime = 0;              // seconds left on the countdown

  // The controller of the current mission scene; nullptr when none.
  static PlayUI* Instance() { return instance_.get(); }

  // 6 s: closes the story, shows the controls, starts the tutorial (mission 1) or the countdown.
  void DisableDescriptionPanel();
  // Ends the mission as completed (once): pays the reward, unlocks the next mission, traces the outcome.
  void MissionComplete();
  // Ends the mission as failed (once).
  void MissionFailed();
  void OnSkipClick();
  void OnPickBagButtonClick();
  void OnAttackButtonClick();
  void OnBarkButtonClick();
  Routine TimeLeft();

  void Awake() override;
  void OnDestroy() override;

 private:
  static inline Ref<PlayUI> instance_;
};

// Registers the content type "PlayUI".
void RegisterPlayUIContent();

}  // namespace k9
