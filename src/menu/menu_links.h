// What the menu asks of the subsystems around it, in one place: the click and pop sounds (SoundManager) and the
// hand-off to the mission scene through the loading screen (LoadingSimple). Both are skipped quietly when the
// scene carries no such component, as the rest of the game does with a missing clip or object.
#pragma once

namespace k9::MenuLinks {
// SoundManager::Instance()->PlayButtonClickSound(), when there is a sound manager.
void ClickSound();
// SoundManager::Instance()->PlayPop(): a pop-up opening, as the mission's pop-ups sound.
void PopSound();
// Starts LoadingSimple::LoadAsynchronously("GamePlay") on the loading screen's own instance; without a loading
// screen in the scene, loads "GamePlay" directly (logged).
void LoadMissionScene();
}  // namespace k9::MenuLinks
