// GameManager: the one object that lives for the whole run. It holds the catalogue with its saved lock flags,
// the player's cash (it is the only writer of "FreeCash"), the dog and mission chosen in the menus, and the
// flags that pass between the menu scene and the mission scene. Other classes read and write its fields directly.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "game/dog_item.h"
#include "game/level_item.h"
#include "platform/core/component.h"
#include "platform/core/singleton.h"

namespace k9 {

class GameManager : public Component {
 public:
  bool ShowDebugLogs = false;
  std::vector<LevelItem> LevelsDataList;
  std::vector<DogItem> DogsDataList;
  bool IsGameFirstLoop = true;
  bool IsVideoRewardEarned = false;
  int32_t Currency = 0;
  LevelItem* SelectedLevel = nullptr;  // points into LevelsDataList
  DogItem* SelectedDog = nullptr;      // points into DogsDataList
  bool IsNextLevelCicked = false;
  bool IsBusted = false;
  bool IsGameEnded = false;
  int32_t UpdatedDogIndex = 0;
  // Only ever cleared; nothing reads them.
  bool IsGamePaused = false;
  bool IsRewardedVideoAvailable = false;
  bool IsSettingsOn = false;
  static inline bool ApplicationIsQuitting = false;

  // The one manager: the registered one, or else the first found in the loaded scenes (then registered and kept
  // across scene loads). Never creates one; nullptr when there is none.
  static GameManager* Instance();

  // Adds `value` (negative for a purchase) to the cash, saturating at the 32-bit limits; stores and flushes it.
  void UpdateCurrencyStatus(int value);
  // Records the list index of the dog bought last; stores and flushes it.
  void UpdateVehicleIndex(int value);
  // Restores cash, dog index and lock flags from the preference store (first-run defaults on an empty store).
  void SetSavedStates();
  // Prints "GameManager >> " + message when ShowDebugLogs is on.
  void LogDebug(std::string_view message) const;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

 private:
  static inline SingletonSlot<GameManager> instance_;
};

// Hands the stored look speed and inversion ("_lookSensitivity", "_invertLook") to the input module; at the
// start of the game and whenever the settings screen changes them.
void ApplyStoredLook();
// Hands the player's stored rebinding ("_keyBindings") to the input module, over the settings' "keys"; an
// unknown name in it is logged and skipped. At the start of the game, with ApplyStoredLook.
void ApplyStoredBindings();

}  // namespace k9
