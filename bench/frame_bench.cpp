// One headless frame of the game scene: the frame update plus exactly one fixed step.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/scenes/Scenes.h"

static void BM_GameSceneFrame(benchmark::State& state) {
    pg::Log::SetEcho(false);
    pg::Engine engine;
    pg::RegisterGameScenes();
    pg::Prefs::SetInt("levelno", static_cast<int>(state.range(0)));
    engine.Start(pg::kGameScene);
    engine.RunFrames(60, 0.02);  // past the set-up
    for (auto _ : state) engine.Step(0.02);
    state.SetLabel("level " + std::to_string(state.range(0)));
}
BENCHMARK(BM_GameSceneFrame)->Arg(1)->Arg(3)->Arg(31)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
