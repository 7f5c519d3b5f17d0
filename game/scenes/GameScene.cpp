/*
 * Declares the game scene as an ordered list of build steps, map first, interface last.
 */
#include "game/scenes/GameScene.h"

#include "game/scenes/GameSceneParts.h"
#include "game/scenes/Scenes.h"

namespace pg {

SceneDefinition GameSceneDefinition() {
    return {kGameScene, "Game", {BuildMap, BuildLevels, BuildMachines, BuildDrivingAndCameras, BuildManagers, BuildGameInterface}};
}

}  // namespace pg
