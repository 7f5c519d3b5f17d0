// Ten minutes of scripted play in the desktop game (menus, driving level 1, digging level 3,
// round and round) with the heap and the resident size read after every round. Growth after the
// first round would be a leak; the numbers are printed. With PG_SOAK_MAX_GROWTH_MB set (the
// `soak` CTest configuration), more growth than that makes the program fail.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchGame.h"
#include "bench/BenchSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualAxes.h"
#include "engine/platform/Desktop.h"
#include "engine/ui/RectTransform.h"
#include "game/scenes/Scenes.h"

namespace {

double g_growthMb = 0;
bench::TempDir* g_dataDir = nullptr;
constexpr double kFrame = 1.0 / 60;

using bench::HeapMb;
double RssMb() { return bench::StatusMb("VmRSS"); }

using bench::Tap;

// Stops early, between frames, once SIGTERM asked the soak to end.
void Seconds(pg::Engine& e, double s) {
    for (int i = 0; i < static_cast<int>(s / kFrame) && !bench::StopRequested(); ++i) e.Step(kFrame);
}

void Load(pg::Engine& e, int index) {
    pg::SceneManager::LoadScene(index);
    e.Step(kFrame);
}

// About a minute of game time.
void Round(pg::Engine& e) {
    Load(e, pg::kMainMenuScene);
    Seconds(e, 3);
    Load(e, pg::kModeSelectionScene);
    Seconds(e, 2);
    Load(e, pg::kLevelSelectionScene);
    Seconds(e, 2);

    pg::Prefs::SetInt("levelno", 1);
    Load(e, pg::kGameScene);
    Seconds(e, 0.5);
    Tap(e, "ObjectiveOk");
    Tap(e, "SwitchSteer2");
    Tap(e, "RacePressed", true);  // the forward pedal held, steering with the keys
    for (int i = 0; i < 8; ++i) {
        pg::InputFeed::SetKey(i % 2 ? pg::Key::A : pg::Key::D, true);
        Seconds(e, 3);
        pg::InputFeed::SetKey(i % 2 ? pg::Key::A : pg::Key::D, false);
    }
    pg::InputFeed::SetMouseButton(0, false);
    e.Step(kFrame);

    pg::Prefs::SetInt("levelno", 3);
    Load(e, pg::kGameScene);
    Seconds(e, 0.5);
    Tap(e, "ObjectiveOk");
    Seconds(e, 1.5);
    Tap(e, "SwitchSteer2");
    Tap(e, "HelpScreenCross");
    for (int i = 0; i < 6; ++i) {
        pg::VirtualAxes::Hold("Vertical1", i % 2 ? 1.0f : -1.0f);
        pg::VirtualAxes::Hold("Horizontal", i % 3 ? 0.5f : -0.5f);
        pg::VirtualAxes::Hold("Vertical", i % 2 ? -1.0f : 1.0f);
        Seconds(e, 4);
    }
    pg::VirtualAxes::Release("Vertical1");
    pg::VirtualAxes::Release("Horizontal");
    pg::VirtualAxes::Release("Vertical");
}

void BM_SoakTenMinutes(benchmark::State& state) {
    pg::Log::SetEcho(false);
    pg::EngineConfig config;
    config.headless = false;
    config.dataDir = g_dataDir->Path() / "soak";
    pg::Engine engine(config);
    pg::RegisterGameScenes();
    pg::DesktopConfig dc;
    // The soak is about memory: a small frame keeps ten minutes of play quick to draw.
    dc.window.width = 640;
    dc.window.height = 360;
    dc.window.vsync = false;
    dc.input.deviceInput = false;
    std::string error;
    auto desktop = pg::Desktop::Open(engine, dc, error);
    if (!desktop) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    engine.Start(pg::kMainMenuScene);
    for (auto _ : state) {
        const int rounds = 11;  // a little over ten minutes of play
        double heap0 = 0, rss0 = 0;
        for (int r = 0; r < rounds; ++r) {
            if (bench::Stopping(state)) break;
            Round(engine);
            double heap = HeapMb(), rss = RssMb();
            if (r == 0) heap0 = heap, rss0 = rss;
            std::printf("round %2d (%5.1f min played): heap %7.2f MB, resident %7.2f MB\n", r + 1,
                        pg::Time::RealtimeSinceStartup() / 60.0, heap, rss);
            std::fflush(stdout);
        }
        g_growthMb = HeapMb() - heap0;
        state.counters["heap_growth_MB"] = g_growthMb;
        state.counters["rss_growth_MB"] = RssMb() - rss0;
        state.counters["minutes_played"] = pg::Time::RealtimeSinceStartup() / 60.0;
    }
    pg::InputFeed::Reset();
    engine.Shutdown();
}
BENCHMARK(BM_SoakTenMinutes)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    bench::InstallStopHandler();
    bench::TempDir dir("pitgrove-soak");
    g_dataDir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (bench::StopRequested()) return 143;
    if (const char* limit = std::getenv("PG_SOAK_MAX_GROWTH_MB")) {
        double max = std::atof(limit);
        if (g_growthMb > max) {
            std::fprintf(stderr, "heap grew %.2f MB over the soak (limit %.2f MB)\n", g_growthMb, max);
            return 1;
        }
    }
    return 0;
}
