// One playable dog of the catalogue: a plain record. Its list position is Id - 1; Name is the prefix of its
// saved lock key ("Dog2" + "_isLocked"). The three powers only fill the stat bars of the dog garage.
#pragma once
#include <cstdint>
#include <string>

namespace k9 {

struct DogItem {
  int32_t Id = 0;
  std::string Name;
  bool IsLocked = false;
  int32_t Price = 0;
  float SpeedPower = 0;
  float AttackPower = 0;
  float StaminaPower = 0;

  DogItem() = default;
  DogItem(int32_t id, std::string name, bool isLocked, int32_t price, float speedPower, float attackPower,
          float staminaPower)
      : Id(id),
        Name(std::move(name)),
        IsLocked(isLocked),
        Price(price),
        SpeedPower(speedPower),
        AttackPower(attackPower),
        StaminaPower(staminaPower) {}
};

}  // namespace k9
