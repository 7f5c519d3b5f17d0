#pragma once
// The three menu scenes, built in code: 0 main menu, 1 mode selection, 2 level selection.
#include <string>
#include <vector>

#include "engine/core/Scene.h"

namespace pg {

// Builds scene 0's objects into `scene`: the menu with its splash, settings, quit dialog, links
// and the store window behind the cash button.
void BuildMainMenu(Scene& scene);
void BuildModeSelection(Scene& scene);
void BuildLevelSelection(Scene& scene);

SceneDefinition ModeSelectionSceneDefinition();
SceneDefinition LevelSelectionSceneDefinition();

// The cash packs of the main menu's store window: ids and values are scene settings.
struct StorePackSetting {
    std::string id;
    int value;
};
const std::vector<StorePackSetting>& MainMenuStorePacks();

// The link the menus' "game page" buttons open: the game's page in the store, as a web link.
std::string GamePageLink();

}  // namespace pg
