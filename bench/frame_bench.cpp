// One headless frame of every scene: the menus, and the game scene with its machine at work (a
// truck driving with its pedal held, an excavator digging as its base turns) or standing still.
// Each game frame runs exactly one fixed step (wheels, tracks and the Bullet step included). The
// last case times the physics world's step alone in level 3 with the excavator at rest, its
// scoop's triggers lying in the ground.
#include <benchmark/benchmark.h>

#include "bench/BenchGame.h"
#include "bench/BenchSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/machines/ExcavatorDiging.h"

namespace {

constexpr double kStep = 0.02;  // one fixed step a frame

bench::TempDir* g_dataDir = nullptr;

pg::EngineConfig Config() {
    pg::EngineConfig c;
    c.dataDir = g_dataDir->Path() / "frame";
    return c;
}

void BM_MenuSceneFrame(benchmark::State& state) {
    pg::Log::SetEcho(false);
    pg::Engine engine(Config());
    pg::RegisterGameScenes();
    engine.Start(static_cast<int>(state.range(0)));
    engine.RunFrames(300, bench::kFrame);  // past the splash and the menus' entrances
    for (auto _ : state) {
        if (bench::Stopping(state)) break;
        engine.Step(kStep);
    }
    state.SetLabel("scene " + std::to_string(state.range(0)));
}
BENCHMARK(BM_MenuSceneFrame)->Arg(pg::kMainMenuScene)->Arg(pg::kModeSelectionScene)->Arg(pg::kLevelSelectionScene)
    ->Unit(benchmark::kMicrosecond);

// Arg 0 the level, arg 1 what the machine does: 0 standing still, 1 driving, 2 digging.
void BM_GameSceneFrame(benchmark::State& state) {
    pg::Log::SetEcho(false);
    pg::Engine engine(Config());
    pg::RegisterGameScenes();
    const int level = static_cast<int>(state.range(0));
    const int what = static_cast<int>(state.range(1));
    const bool ok = what == 0 ? bench::StartLevel(engine, level)
                              : bench::StartWorking(engine, level, what == 1 ? bench::Play::Driving : bench::Play::Digging);
    if (!ok) {
        state.SkipWithError("the level's controls were not found");
        return;
    }
    for (int i = 0; i < 60; ++i) {  // past the set-up and the settling
        if (what == 1) bench::HoldPace();
        engine.Step(kStep);
    }
    if (pg::Time::TimeScale() != 1.0f) {
        state.SkipWithError("the level is still paused");
        return;
    }
    for (auto _ : state) {
        if (bench::Stopping(state)) break;
        if (what == 1) bench::HoldPace();
        engine.Step(kStep);
    }
    static const char* kWhat[] = {"standing still", "driving", "digging"};
    state.SetLabel("level " + std::to_string(level) + " " + kWhat[what]);
    if (what == 2) state.counters["digging"] = pg::ExcavatorDiging::isdigg ? 1 : 0;
    if (pg::SceneObject* v = pg::SceneObject::FindWithTag("Vehicle")) {
        pg::Vec3 p = v->transform.Position();
        state.counters["x"] = p.x, state.counters["z"] = p.z;
    }
    state.counters["running"] = pg::Time::TimeScale();
    bench::StopWorking();
}
BENCHMARK(BM_GameSceneFrame)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({3, 0})
    ->Args({3, 2})
    ->Args({31, 0})
    ->Unit(benchmark::kMicrosecond);

void BM_Level3StandingStillPhysicsStep(benchmark::State& state) {
    pg::Log::SetEcho(false);
    pg::Engine engine(Config());
    pg::RegisterGameScenes();
    if (!bench::StartLevel(engine, 3)) {
        state.SkipWithError("the level's controls were not found");
        return;
    }
    engine.RunFrames(60, kStep);
    pg::PhysicsWorld* world = pg::PhysicsWorld::Find(*pg::SceneManager::ActiveScene());
    if (!world) {
        state.SkipWithError("no physics world");
        return;
    }
    for (auto _ : state) {
        if (bench::Stopping(state)) break;
        world->Step(pg::Time::kFixedDelta);
    }
}
BENCHMARK(BM_Level3StandingStillPhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    bench::InstallStopHandler();
    bench::TempDir dir("pitgrove-frame-bench");
    g_dataDir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return bench::StopRequested() ? 143 : 0;
}
