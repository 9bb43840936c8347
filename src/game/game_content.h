// Registers the content types of the game-state folder (GameManager) with the content loader.
#pragma once

namespace k9 {
void RegisterGameStateContent();
}
