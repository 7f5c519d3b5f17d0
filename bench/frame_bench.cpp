// One headless frame of the game scene while the level runs: the frame update plus exactly one
// fixed step (wheels, tracks and the Bullet step included).
#include <benchmark/benchmark.h>

#include "app/ScriptDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "game/scenes/Scenes.h"

static void BM_GameSceneFrame(benchmark::State& state) {
    pg::Log::SetEcho(false);
    pg::Engine engine;
    pg::RegisterGameScenes();
    pg::Prefs::SetInt("levelno", static_cast<int>(state.range(0)));
    engine.Start(pg::kGameScene);
    engine.RunFrames(2, 0.02);
    // The objective dialog pauses the game; its OK (the operation the button calls) resumes it.
    pg::Component* ui = pg::ScriptDriver::FindComponent("Generic_UI_Controllers");
    const pg::OpEntry* ok = pg::OperationRegistry::Find("Generic_UI_Controllers", "ObjectiveOk");
    if (!ui || !ok) {
        state.SkipWithError("no objective OK in the game scene");
        return;
    }
    ok->invoke(*ui, pg::OpArg{});
    engine.RunFrames(60, 0.02);  // past the set-up and the settling
    if (pg::Time::TimeScale() != 1.0f) {
        state.SkipWithError("the level is still paused");
        return;
    }
    for (auto _ : state) engine.Step(0.02);
    state.SetLabel("level " + std::to_string(state.range(0)));
}
BENCHMARK(BM_GameSceneFrame)->Arg(1)->Arg(3)->Arg(31)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
