#include "game/scenes/Scenes.h"

#include "engine/core/Engine.h"
#include "game/scenes/GameScene.h"

namespace pg {

namespace {
// The menus are filled in by the front end; until then each holds a named root.
SceneDefinition Placeholder(int index, const std::string& name) {
    return {index, name, {[name](Scene& s) { s.Create(name); }}};
}
}  // namespace

void RegisterGameScenes() {
    SceneManager::Register(Placeholder(kMainMenuScene, "MainMenu"));
    SceneManager::Register(Placeholder(kModeSelectionScene, "ModeSelection"));
    SceneManager::Register(Placeholder(kLevelSelectionScene, "LevelSelection"));
    SceneManager::Register(GameSceneDefinition());
}

}  // namespace pg
