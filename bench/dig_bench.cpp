// One digging frame on the game's own terrain (the height stamp with its collider refresh, then
// the paint stamp), beside writing the whole heightmap back, as the digger does on unload.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/terrain/Terrain.h"
#include "game/machines/Digg.h"
#include "game/machines/ExcavatorDiging.h"
#include "game/machines/TextureChanger.h"
#include "game/scenes/Scenes.h"

namespace {

// Points at main's local directory and must be set before any case runs, since Config dereferences
// it.
bench::TempDir* g_dataDir = nullptr;

pg::EngineConfig Config() {
    pg::EngineConfig c;
    c.dataDir = g_dataDir->Path() / "dig";
    return c;
}

// Built at the top of each case, outside the timed loop, so loading level 3 is not measured. The
// engine member is constructed before the constructor's body, which needs it to start the scene.
struct GameTerrain {
    pg::Engine engine{Config()};
    pg::Digg* digg = nullptr;
    pg::TextureChanger* paint = nullptr;
    GameTerrain() {
        pg::Log::SetEcho(false);
        pg::RegisterGameScenes();
        pg::Prefs::SetInt("levelno", 3);
        engine.Start(pg::kGameScene);
        engine.RunFrames(3, 0.02);
        pg::SceneObject* t = pg::SceneObject::FindWithTag("terrain");
        digg = t->GetComponent<pg::Digg>();
        paint = t->GetComponent<pg::TextureChanger>();
    }
};

void BM_DigFrame(benchmark::State& state) {
    GameTerrain g;
    pg::ExcavatorDiging::hitPoint = {120, 4, 40};
    // The flag and hit point are statics that outlive this case's engine, so the flag is cleared
    // after the loop; a stop's break still reaches that line.
    pg::ExcavatorDiging::isdigg = true;
    g.digg->DepthofDigg = 1e-7f;  // keeps the ground from reaching its floor over many runs
    for (auto _ : state) {
        if (bench::Stopping(state)) break;
        g.digg->OnFrame();
        g.paint->OnFrame();
    }
    pg::ExcavatorDiging::isdigg = false;
}
BENCHMARK(BM_DigFrame)->Unit(benchmark::kMicrosecond);

void BM_WholeHeightmapWriteBack(benchmark::State& state) {
    GameTerrain g;
    for (auto _ : state) {
        if (bench::Stopping(state)) break;
        // Restores the complete saved map on each iteration, though nothing was dug in between.
        g.digg->tData->RestoreHeights(g.digg->saved);
    }
}
BENCHMARK(BM_WholeHeightmapWriteBack)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    bench::InstallStopHandler();
    bench::TempDir dir("pitgrove-dig-bench");
    g_dataDir = &dir;
    benchmark::Initialize(&argc, argv);
    bench::RememberingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Time gives 0 for a case that did not run, such as one filtered out, and then no ratio is
    // printed. Both cases report microseconds, so the units cancel: 900 over 30 prints 30.0.
    const double dig = reporter.Time("BM_DigFrame"), whole = reporter.Time("BM_WholeHeightmapWriteBack");
    if (dig > 0 && whole > 0) std::printf("whole heightmap write-back / one digging frame: %.1f\n", whole / dig);
    benchmark::Shutdown();
    // Either signal leads to 143, after the results so far have been reported.
    return bench::StopRequested() ? 143 : 0;
}
