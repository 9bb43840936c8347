// One mission of the catalogue: a plain record. Its list position is Id - 1, which is also the index of its
// mission object in the mission scene; Name prefixes its saved keys ("Level3" + "_isLocked").
#pragma once
#include <cstdint>
#include <string>

namespace k9 {

struct LevelItem {
  int32_t Id = 0;
  std::string Name;
  bool IsLocked = false;
  int32_t TimeSeconds = 0;  // length of the countdown
  int32_t MaxReward = 0;    // cash paid on completion
  std::string Description;  // the story; holds line breaks

  LevelItem() = default;
  LevelItem(int32_t id, std::string name, bool isLocked, int32_t timeSeconds, int32_t maxReward,
            std::string description)
      : Id(id),
        Name(std::move(name)),
        IsLocked(isLocked),
        TimeSeconds(timeSeconds),
        MaxReward(maxReward),
        Description(std::move(description)) {}
};

}  // namespace k9
