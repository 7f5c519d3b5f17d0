#pragma once
// Builds the four scenes by build index: 0 main menu, 1 mode selection, 2 level selection, 3 game.
namespace pg {

enum SceneIndex { kMainMenuScene = 0, kModeSelectionScene = 1, kLevelSelectionScene = 2, kGameScene = 3 };

// The scenes RegisterGameScenes registers, known before any engine is built (a script's `load`
// is checked before it runs).
bool IsGameScene(int index);

void RegisterGameScenes();

}  // namespace pg
