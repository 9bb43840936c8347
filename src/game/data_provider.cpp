/*
 * Builds the dog and mission tables from literals, returned by value in Id order. The lock flags
 * given here are the first-run state: GameManager::Start copies both lists, then SetSavedStates
 * clears flags from the store and never sets one. Names are part of the saved keys and positions
 * are used as indexes, so renaming or reordering an entry detaches it from what players have
 * stored.
 */
#include "game/data_provider.h"

namespace k9 {

// Arguments after the price are speed, attack and stamina: Dog2 costs 15000 and has 0.7, 0.6 and
// 0.65. Append new dogs at the end, because the saved "_UpdatedVehicle" is a list index.
std::vector<DogItem> DataProvider::GetVehiclesDataList() {
  return {
      DogItem(1, "Dog1", false, 0, 0.6f, 0.5f, 0.45f),
      DogItem(2, "Dog2", true, 15000, 0.7f, 0.6f, 0.65f),
      DogItem(3, "Dog3", true, 25000, 0.8f, 0.75f, 0.8f),
      DogItem(4, "Dog4", true, 40000, 0.8f, 0.75f, 0.8f),
  };
}

// The two numbers after the lock flag are seconds and cash: Level1 allows 150 s and pays 1500.
// Level2 must stay second, since SetSavedStates tests that position for any progress.
std::vector<LevelItem> DataProvider::GetLevelsDataList() {
  // Every line break of a story is followed by one space: the story panel types it that way.
  return {
      LevelItem(1, "Level1", false, 150, 1500, "MISSION 01\n criminal is running away, go catch him!"),
      LevelItem(2, "Level2", true, 120, 2500, "MISSION 02\n man planting suspicious bag at the airport\n go get him!"),
      LevelItem(3, "Level3", true, 180, 3500,
                "MISSION 03\n go search the suspicious bag and bring it\n back to the officer!"),
      LevelItem(4, "Level4", true, 150, 4500, "MISSION 04\n criminal kill innocent guy, go get him before he escape!"),
      LevelItem(5, "Level5", true, 150, 5500, "MISSION 05\n airplane hijacked, go get the hijacker"),
      LevelItem(6, "Level6", true, 120, 6500, "MISSION 06\n criminal is running away, go catch him!"),
      LevelItem(7, "Level7", true, 150, 7500, "MISSION 07\n man planting suspicious bag at the airport\n go get him!"),
      LevelItem(8, "Level8", true, 120, 8500,
                "MISSION 08\n go search the suspicious bag and bring it\n back to the officer!"),
      LevelItem(9, "Level9", true, 140, 9500, "MISSION 09\n criminal kill innocent guy, go get him before he escape!"),
      LevelItem(10, "Level10", true, 130, 10000,
                "MISSION 10\n go search the suspicious bag and bring it\n back to the officer!"),
      LevelItem(11, "Level11", true, 120, 11000,
                "MISSION 11\n man planting suspicious bag at the airport\n go get him!"),
      LevelItem(12, "Level12", true, 130, 12500, "MISSION 12\n airplane hijacked, go get the hijacker"),
      LevelItem(13, "Level13", true, 120, 13500,
                "MISSION 13\n go search the suspicious bag and bring it\n back to the officer!"),
      LevelItem(14, "Level14", true, 150, 14500,
                "MISSION 14\n criminal kill innocent guy, go get him before he escape!"),
      LevelItem(15, "Level15", true, 150, 15000,
                "MISSION 15\n criminal kill innocent guy, go get him before he escape!"),
  };
}

}  // namespace k9
