// The built-in catalogue: four dogs and fifteen missions, made in code. Each call builds fresh records with
// the catalogue's own lock flags; the caller owns the list (the game manager keeps it for the whole run).
#pragma once
#include <vector>

#include "game/dog_item.h"
#include "game/level_item.h"

namespace k9 {

class DataProvider {
 public:
  static std::vector<DogItem> GetVehiclesDataList();
  static std::vector<LevelItem> GetLevelsDataList();
};

}  // namespace k9
