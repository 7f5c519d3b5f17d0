// Frames per second of the game scene drawn at 1280x720 through the real window and GL renderer
// (SDL's offscreen driver when there is no display). Printed, never asserted.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/platform/Desktop.h"
#include "engine/ui/RectTransform.h"
#include "game/scenes/Scenes.h"

namespace {

pg::SceneObject* FindActive(pg::SceneObject& o, const std::string& name) {
    if (o.Name() == name && o.ActiveInHierarchy()) return &o;
    for (pg::Transform* c : o.transform.Children())
        if (auto* f = FindActive(c->Owner(), name)) return f;
    return nullptr;
}

// Puts the pointer down on an element and, unless `hold`, lifts it again a frame later.
void Tap(pg::Engine& engine, const std::string& name, bool hold = false) {
    for (pg::Scene* s : engine.LoadedScenes())
        for (pg::SceneObject* r : s->Roots())
            if (pg::SceneObject* o = FindActive(*r, name)) {
                pg::InputFeed::SetMousePosition(pg::RectOf(o)->ScreenCenter());
                pg::InputFeed::SetMouseButton(0, true);
                engine.Step(1.0 / 60);
                if (hold) return;
                pg::InputFeed::SetMouseButton(0, false);
                engine.Step(1.0 / 60);
                return;
            }
}

void BM_GameSceneFrame720p(benchmark::State& state) {
    pg::Log::SetEcho(false);
    pg::EngineConfig config;
    config.headless = false;
    config.dataDir = std::filesystem::temp_directory_path() / "pitgrove-render-bench";
    std::filesystem::remove_all(config.dataDir);
    pg::Engine engine(config);
    pg::RegisterGameScenes();
    pg::DesktopConfig dc;
    dc.window.vsync = false;
    dc.input.deviceInput = false;
    std::string error;
    auto desktop = pg::Desktop::Open(engine, dc, error);
    if (!desktop) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    pg::Prefs::SetInt("levelno", static_cast<int>(state.range(0)));
    engine.Start(pg::kGameScene);
    engine.RunFrames(10);
    Tap(engine, "ObjectiveOk");
    Tap(engine, "SwitchSteer2");
    Tap(engine, "RacePressed", true);  // the pedal held down: driving, so the picture changes every frame
    engine.RunFrames(60);
    for (auto _ : state) engine.Step(1.0 / 60);
    const auto& stats = desktop->Renderer().Stats();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["draws"] = stats.drawCalls;
    state.SetLabel("level " + std::to_string(state.range(0)) + ", " + std::to_string(desktop->Renderer().FrameWidth()) + "x" +
                   std::to_string(desktop->Renderer().FrameHeight()));
    pg::InputFeed::Reset();
    engine.Shutdown();
}
BENCHMARK(BM_GameSceneFrame720p)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
