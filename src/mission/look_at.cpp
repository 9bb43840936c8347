/*
 * Faces its object toward the dog chosen in Start, once per Update; without a manager or dog,
 * Target stays as it was.
 */
#include "mission/look_at.h"

#include "mission/level_manager.h"

namespace k9 {

void LookAt::Start() {
  LevelManager* manager = LevelManager::Instance();
  if (!manager) return;
  // A negative index wraps to a huge value and fails the size test below.
  auto index = static_cast<size_t>(manager->CurrentDog);
  if (index < manager->Dogs.size() && manager->Dogs[index]) Target = &manager->Dogs[index]->transform();
}

void LookAt::Update() {
  if (Target) transform()->LookAt(*Target);
}

}  // namespace k9
