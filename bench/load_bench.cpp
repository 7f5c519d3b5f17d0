// Loading the game scene from the menus: wall-clock milliseconds from the press (a level button
// on the grid, or Play on the mode screen's free path) to the end of the first frame of scene 3,
// headless and drawn in the window at 1280x720 (SDL's offscreen driver when there is no
// display). Frames run at 1/60 s of game time; the build steps take one frame each. The map is
// made once a process and the renderer's shaders are readied on their first use, so the first
// load of a run ("first_ms") pays for both and the rest do not.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "app/ScriptDriver.h"
#include "bench/BenchSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/platform/Desktop.h"
#include "engine/ui/Controls.h"
#include "game/scenes/Scenes.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
bench::TempDir* g_dataDir = nullptr;

pg::Button* ButtonAt(const char* path) {
    pg::SceneObject* o = pg::ScriptDriver::ResolvePath(path);
    return o ? o->GetComponent<pg::Button>() : nullptr;
}

// In one engine (and window, when drawn) for the whole case, as a player goes back to the menus
// and in again: loads `scene`, runs `before` on it, then times `press` up to the first frame of
// scene 3.
template <typename Before>
void TimeLoad(benchmark::State& state, int scene, Before before, const char* pressPath) {
    pg::Log::SetEcho(false);
    const bool drawn = state.range(0) != 0;
    pg::EngineConfig config;
    config.headless = !drawn;
    config.dataDir = g_dataDir->Path() / "load";
    pg::Engine engine(config);
    pg::RegisterGameScenes();
    std::unique_ptr<pg::Desktop> desktop;
    if (drawn) {
        pg::DesktopConfig dc;
        dc.window.vsync = false;
        dc.input.deviceInput = false;
        dc.audio = false;
        std::string error;
        desktop = pg::Desktop::Open(engine, dc, error);
        if (!desktop) {
            state.SkipWithError(("no window: " + error).c_str());
            return;
        }
    }
    pg::Prefs::SetInt("unlocklevelno", 10);
    engine.Start(scene);
    long frames = 0;
    double first = -1;
    for (auto _ : state) {
        if (bench::Stopping(state)) break;
        pg::SceneManager::LoadScene(scene);
        engine.RunFrames(3, kFrame);
        before();
        pg::Button* press = ButtonAt(pressPath);
        if (!press) {
            state.SkipWithError("no button to press");
            break;
        }
        auto start = std::chrono::steady_clock::now();
        press->onClick.Invoke();
        for (int i = 0; i < 600 && pg::SceneManager::ActiveSceneIndex() != pg::kGameScene; ++i) {
            engine.Step(kFrame);
            ++frames;
        }
        engine.Step(kFrame);  // the first frame of the game scene
        ++frames;
        auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        if (first < 0) first = seconds * 1000.0;
        state.SetIterationTime(seconds);
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["first_ms"] = first;
    state.SetLabel(drawn ? "drawn" : "headless");
    engine.Shutdown();
}

void BM_LevelGridToGameScene(benchmark::State& state) {
    TimeLoad(state, pg::kLevelSelectionScene, [] {}, "LevelSelectionCanvas/LevelSelection/LevelSelect3");
}
BENCHMARK(BM_LevelGridToGameScene)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FreeModeToGameScene(benchmark::State& state) {
    TimeLoad(
        state, pg::kModeSelectionScene,
        [] {
            if (pg::Button* free = ButtonAt("ModeSelectionCanvas/ModeSelection/Free")) free->onClick.Invoke();
        },
        "ModeSelectionCanvas/ModeSelection/Play");
}
BENCHMARK(BM_FreeModeToGameScene)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    bench::InstallStopHandler();
    bench::TempDir dir("pitgrove-load-bench");
    g_dataDir = &dir;
    benchmark::Initialize(&argc, argv);
    bench::RememberingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"BM_LevelGridToGameScene", "BM_FreeModeToGameScene"}) {
        const std::string n = name;
        std::printf("%s: headless %.1f ms, drawn %.1f ms from the press to the first frame\n", name,
                    reporter.Time(n + "/0"), reporter.Time(n + "/1"));
    }
    benchmark::Shutdown();
    return bench::StopRequested() ? 143 : 0;
}
