/*
 * Runs the game-wide state from start to quit. Awake claims the singleton slot, then Start resets
 * the run's flags, rebuilds the catalogue and lays the stored progress over it. During play the
 * two Update methods change the field first, then write and flush the preference, so memory and
 * store agree. The free functions at the end pass stored input preferences to the input module.
 */
#include "game/game_manager.h"

#include <algorithm>
#include <limits>

#include "game/data_provider.h"
#include "game/pref_keys.h"
#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"

namespace k9 {

GameManager* GameManager::Instance() { return instance_.GetOrFind(/*keepAcrossScenes=*/true); }

void GameManager::Awake() {
  LogDebug("created");
  // A scene that carries its own copy, loaded again later, keeps the first manager.
  if (instance_.Claim(this, SingletonRule::KeepFirstDestroyLater)) DontDestroyOnLoad(gameObject());
}

void GameManager::OnEnable() { LogDebug("enabled"); }

void GameManager::Start() {
  LogDebug("starting");
  Device::SetKeepScreenOn(true);
  IsGameEnded = false;
  IsVideoRewardEarned = false;
  IsGamePaused = false;
  IsRewardedVideoAvailable = false;
  UpdatedDogIndex = 0;
  IsGameFirstLoop = true;
  // Both pointers refer to elements of the lists replaced just below, so they are cleared first.
  SelectedLevel = nullptr;
  SelectedDog = nullptr;
  LevelsDataList = DataProvider::GetLevelsDataList();
  DogsDataList = DataProvider::GetVehiclesDataList();
  // Must come after both lists are filled: it edits the records in place and finds nothing to
  // unlock in empty lists.
  SetSavedStates();
}

void GameManager::OnApplicationQuit() {
  LogDebug("application quitting");
  ApplicationIsQuitting = true;
}

void GameManager::OnDestroy() {
  LogDebug("application quitting");
  ApplicationIsQuitting = true;
}

void GameManager::UpdateCurrencyStatus(int value) {
  // Saturate rather than wrap: a wrapped total would turn a rich player's cash negative.
  int64_t total = static_cast<int64_t>(Currency) + value;
  // With 2147483000 in cash and a value of 1000, the 64-bit sum 2147484000 is cut to 2147483647.
  total = std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  Currency = static_cast<int32_t>(total);
  Prefs::SetInt(PrefKeys::FreeCash, Currency);
  IsVideoRewardEarned = true;
  Prefs::Save();
}

void GameManager::UpdateVehicleIndex(int value) {
  UpdatedDogIndex = value;
  Prefs::SetInt(PrefKeys::UpdatedVehicle, UpdatedDogIndex);
  Prefs::Save();
}

void GameManager::SetSavedStates() {
  Currency = Prefs::GetInt(PrefKeys::FreeCash, 0);
  ApplyStoredLook();
  ApplyStoredBindings();
  UpdatedDogIndex = Prefs::GetInt(PrefKeys::UpdatedVehicle, 0);
  // Dogs are only ever unlocked here: dog 1 stays owned whatever is stored.
  for (auto& dog : DogsDataList)
    if (Prefs::GetInt(PrefKeys::IsLocked(dog.Name), 1) == 0) dog.IsLocked = false;
  // The mission check below reads index 1, so a shorter list stops here.
  if (LevelsDataList.size() < 2) return;
  // Mission 2 still locked means no mission has been completed: only mission 1 opens, whatever else is stored.
  if (Prefs::GetInt(PrefKeys::IsLocked(LevelsDataList[1].Name), 1) == 1) {
    // The list itself needs no change, as the catalogue already has mission 1 open; only the store
    // is brought in line.
    Prefs::SetInt(PrefKeys::IsLocked(LevelsDataList[0].Name), 0);
    Prefs::SetInt(PrefKeys::EarnedStars(LevelsDataList[0].Name), 0);
    Prefs::Save();
    return;
  }
  // A missing key reads as 1 and leaves the mission locked. With 0 stored for Level2 and Level3,
  // missions 1 to 3 are open and 4 onward stay closed.
  for (auto& level : LevelsDataList)
    if (Prefs::GetInt(PrefKeys::IsLocked(level.Name), 1) == 0) level.IsLocked = false;
}

void ApplyStoredLook() {
  Input::SetLookSensitivity(Prefs::GetFloat(PrefKeys::LookSensitivity, 1.0f));
  Input::SetInvertLook(Prefs::GetInt(PrefKeys::InvertLook, 0) == 1);
}

void ApplyStoredBindings() {
  const std::string stored = Prefs::GetString(PrefKeys::KeyBindings, "");
  if (!stored.empty()) Input::ApplyBindingsJson(stored, "preference \"" + std::string(PrefKeys::KeyBindings) + "\"");
}

void GameManager::LogDebug(std::string_view message) const {
  if (ShowDebugLogs) LogInfo("GameManager >> " + std::string(message));
}

}  // namespace k9
