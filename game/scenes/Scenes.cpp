#include "game/scenes/Scenes.h"

#include "engine/core/Engine.h"
#include "game/frontend/MenuScenes.h"
#include "game/hud/FloatingMessage.h"
#include "game/hud/HudAds.h"
#include "game/scenes/AdsBuild.h"
#include "game/scenes/GameScene.h"

namespace pg {

void RegisterGameScenes() {
    RegisterHudAdHooks();
    SceneDefinition mainMenu{kMainMenuScene, "MainMenu", {BuildMainMenu}};
    // Whoever builds the menu keeps this step: the advert and analytics objects live here.
    mainMenu.steps.push_back(BuildAdsObjects);
    // The floating message is kept across loads, so a "video not ready" can show in the menus too.
    mainMenu.steps.push_back(BuildFloatingMessage);
    SceneManager::Register(std::move(mainMenu));
    SceneManager::Register(ModeSelectionSceneDefinition());
    SceneManager::Register(LevelSelectionSceneDefinition());
    SceneManager::Register(GameSceneDefinition());
}

}  // namespace pg
