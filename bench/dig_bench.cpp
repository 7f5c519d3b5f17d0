// One digging frame on the game's own terrain (the height stamp with its collider refresh, then
// the paint stamp), beside writing the whole heightmap back, as the digger does on unload.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/terrain/Terrain.h"
#include "game/machines/Digg.h"
#include "game/machines/ExcavatorDiging.h"
#include "game/machines/TextureChanger.h"
#include "game/scenes/Scenes.h"

namespace {

struct GameTerrain {
    pg::Engine engine;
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
    pg::ExcavatorDiging::isdigg = true;
    g.digg->DepthofDigg = 1e-7f;  // keeps the ground from reaching its floor over many runs
    for (auto _ : state) {
        g.digg->OnFrame();
        g.paint->OnFrame();
    }
    pg::ExcavatorDiging::isdigg = false;
}
BENCHMARK(BM_DigFrame)->Unit(benchmark::kMicrosecond);

void BM_WholeHeightmapWriteBack(benchmark::State& state) {
    GameTerrain g;
    for (auto _ : state) g.digg->tData->SetHeights(0, 0, g.digg->saved);
}
BENCHMARK(BM_WholeHeightmapWriteBack)->Unit(benchmark::kMicrosecond);

// Prints the usual table, then how many digging frames one whole write-back costs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) times[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto dig = reporter.times.find("BM_DigFrame");
    auto whole = reporter.times.find("BM_WholeHeightmapWriteBack");
    if (dig != reporter.times.end() && whole != reporter.times.end() && dig->second > 0)
        std::printf("whole heightmap write-back / one digging frame: %.1f\n", whole->second / dig->second);
    benchmark::Shutdown();
    return 0;
}
