// Every button of the four scenes is bound to something it can call, in every level; the scene
// table a script is checked against.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/ui/Controls.h"
#include "game/scenes/Scenes.h"

namespace pg {
namespace {

// Loads a scene the way the game does and runs frames until it is in.
void LoadAndSettle(Engine& engine, int index) {
    SceneManager::LoadScene(index);
    for (int frame = 0; frame < 10 && SceneManager::ActiveSceneIndex() != index; ++frame) engine.Step(1.0 / 60);
    ASSERT_EQ(SceneManager::ActiveSceneIndex(), index);
    engine.Step(1.0 / 60);
}

int Buttons(const Scene& scene) {
    std::vector<Component*> comps;
    scene.CollectComponents(comps);
    int n = 0;
    for (Component* c : comps) n += std::string(c->TypeName()) == Button::kTypeName;
    return n;
}

TEST(SceneBindings, AllFourScenesResolveEveryBindingInEveryLevel) {
    LogCapture log;
    Engine engine;
    RegisterGameScenes();
    engine.Start(kMainMenuScene);
    EXPECT_GT(Buttons(*engine.ActiveScene()), 0);
    LoadAndSettle(engine, kModeSelectionScene);
    EXPECT_GT(Buttons(*engine.ActiveScene()), 0);
    LoadAndSettle(engine, kLevelSelectionScene);
    EXPECT_GT(Buttons(*engine.ActiveScene()), 0);
    // The ten career levels and the free mode.
    for (int level : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 31}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Prefs::SetInt("levelno", level);
        LoadAndSettle(engine, kGameScene);
        EXPECT_GT(Buttons(*engine.ActiveScene()), 0);
    }
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("interface binding"), std::string::npos) << line;
}

// A script's `load` is checked against the table known before the engine exists: it must be the
// one the engine is given.
TEST(SceneTable, TheStaticTableIsExactlyTheRegisteredScenes) {
    Engine engine;
    RegisterGameScenes();
    for (int index = -2; index < 12; ++index) EXPECT_EQ(IsGameScene(index), engine.IsRegistered(index)) << index;
}

}  // namespace
}  // namespace pg
