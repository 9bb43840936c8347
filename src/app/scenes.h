// The game's scenes and content types, registered on an engine. The first scene that runs is "Boot".
#pragma once

namespace k9 {
class Engine;
inline constexpr const char* kBootScene = "Boot";
// Registers every content type and every scene builder of the game.
void RegisterGame(Engine& engine);
}  // namespace k9
