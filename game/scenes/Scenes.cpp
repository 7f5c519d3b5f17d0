#include "game/scenes/Scenes.h"

#include "engine/core/Engine.h"
#include "game/frontend/MenuScenes.h"
#include "game/hud/DebugOverlays.h"
#include "game/hud/FloatingMessage.h"
#include "game/hud/HudAds.h"
#include "game/scenes/AdsBuild.h"
#include "game/scenes/GameScene.h"

namespace pg {

bool IsGameScene(int index) { return index >= kMainMenuScene && index <= kGameScene; }

void RegisterGameScenes() {
    RegisterHudAdHooks();
    SceneDefinition mainMenu{kMainMenuScene, "MainMenu", {BuildMainMenu}};
    // Whoever builds the menu keeps this step: the advert and analytics objects live here.
    mainMenu.steps.push_back(BuildAdsObjects);
    // The floating message is kept across loads, so a "video not ready" can show in the menus too.
    mainMenu.steps.push_back(BuildFloatingMessage);
    SceneDefinition scenes[] = {std::move(mainMenu), ModeSelectionSceneDefinition(), LevelSelectionSceneDefinition(),
                                GameSceneDefinition()};
    for (SceneDefinition& d : scenes) {
        // Whichever scene a run starts in, F3 shows the frame rate. Part of the last step, so a
        // scene loads in as many steps as it builds.
        auto last = d.steps.empty() ? std::function<void(Scene&)>{} : d.steps.back();
        auto withDisplay = [last](Scene& s) {
            if (last) last(s);
            BuildFrameRateDisplay(s);
        };
        if (d.steps.empty())
            d.steps.push_back(withDisplay);
        else
            d.steps.back() = withDisplay;
        SceneManager::Register(std::move(d));
    }
}

}  // namespace pg
