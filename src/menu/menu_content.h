// The main-menu scene "MainMenu" and the menu's content types ("MainView", "SettingsView", "LevelSelection").
// The scene is content/scenes/mainmenu.json, whose object lists may include the panels of content/ui/menu_*.json
// by an entry {"include": "ui/menu_x.json"}; its "navigation" entry gives the floor of the carousel's
// navigation mesh, built while the scene is prepared.
#pragma once

namespace k9 {
class Engine;
inline constexpr const char* kMainMenuScene = "MainMenu";
// Registers the content types of the menu.
void RegisterMenuContent();
// Registers the menu content types and the builder of "MainMenu" on `engine`.
void RegisterMainMenuScene(Engine& engine);
}  // namespace k9
