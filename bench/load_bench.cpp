// Loading the game scene from the menus, headless: wall-clock milliseconds from the press (a level
// button on the grid, or Play on the mode screen's free path) to the end of the first frame of
// scene 3. Frames run at 1/60 s of game time; the build steps take one frame each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/ScriptDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Controls.h"
#include "game/scenes/Scenes.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

pg::Button* ButtonAt(const char* path) {
    pg::SceneObject* o = pg::ScriptDriver::ResolvePath(path);
    return o ? o->GetComponent<pg::Button>() : nullptr;
}

// Opens `scene`, runs `before` on it, then times `press` up to the first frame of scene 3.
template <typename Before>
void TimeLoad(benchmark::State& state, int scene, Before before, const char* pressPath) {
    pg::Log::SetEcho(false);
    long frames = 0;
    for (auto _ : state) {
        auto engine = std::make_unique<pg::Engine>();
        pg::RegisterGameScenes();
        pg::Prefs::SetInt("unlocklevelno", 10);
        engine->Start(scene);
        engine->Step(kFrame);
        before();
        pg::Button* press = ButtonAt(pressPath);
        if (!press) {
            state.SkipWithError("no button to press");
            return;
        }
        auto start = std::chrono::steady_clock::now();
        press->onClick.Invoke();
        while (pg::SceneManager::ActiveSceneIndex() != pg::kGameScene && frames < 1000000) {
            engine->Step(kFrame);
            ++frames;
        }
        engine->Step(kFrame);  // the first frame of the game scene
        ++frames;
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        engine.reset();
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}

void BM_LevelGridToGameScene(benchmark::State& state) {
    TimeLoad(state, pg::kLevelSelectionScene, [] {}, "LevelSelectionCanvas/LevelSelection/LevelSelect3");
}
BENCHMARK(BM_LevelGridToGameScene)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FreeModeToGameScene(benchmark::State& state) {
    TimeLoad(
        state, pg::kModeSelectionScene,
        [] {
            if (pg::Button* free = ButtonAt("ModeSelectionCanvas/ModeSelection/Free")) free->onClick.Invoke();
        },
        "ModeSelectionCanvas/ModeSelection/Play");
}
BENCHMARK(BM_FreeModeToGameScene)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
