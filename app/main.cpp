// pitgrove: the game. It opens a window; with --headless it runs the same frame loop with no
// window and no sound.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/CommandLine.h"
#include "app/GameDump.h"
#include "app/ScriptDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Desktop.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/RenderBackend.h"
#include "engine/services/Services.h"
#include "game/scenes/Scenes.h"

namespace {
void OnSignal(int) { pg::Application::Quit(); }
}  // namespace

int main(int argc, char** argv) {
    pg::CommandLine cl;
    std::string error;
    if (!pg::ParseCommandLine(argc, argv, cl, error)) {
        std::cerr << "pitgrove: " << error << "\n" << pg::Usage();
        return 2;
    }
    if (cl.help) {
        std::cout << pg::Usage();
        return 0;
    }

    // Game commands and dump keys join the script language before any script is parsed.
    pg::RegisterGameDump();
    // Parsed before the engine and window exist, so an unreadable or malformed script ends the run
    // with code 2 and nothing to tear down. It stays empty when no script was named, and later
    // choices test that.
    std::optional<pg::Script> script;
    if (!cl.scriptFile.empty()) {
        std::string text;
        if (!pg::ReadTextFile(cl.scriptFile, text, error)) {
            std::cerr << "pitgrove: " << error << "\n";
            return 2;
        }
        script = pg::ScriptDriver::Parse(text, error);
        if (!script) {
            std::cerr << "pitgrove: " << cl.scriptFile << ": " << error << "\n";
            return 2;
        }
    }
    // A negative count means an open-ended run. A screenshot with neither script nor count would
    // wait for the window loop to end, so it becomes a single frame; a given count such as 30 is
    // kept.
    if (!cl.screenshotFile.empty() && !script && cl.frames < 0) cl.frames = 1;

    // Replaces the default action, which would end the process before the shutdown at the end of
    // main.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    pg::EngineConfig config;
    config.dataDir = cl.dataDir;
    config.seed = cl.seed;
    config.headless = cl.headless;
    if (cl.phone) config.platform = pg::RuntimePlatform::Android;
    pg::Engine engine(config);
    pg::RegisterGameScenes();

    std::unique_ptr<pg::Desktop> desktop;
    std::unique_ptr<pg::NullRenderer> nullRenderer;
    if (!cl.headless) {
        pg::DesktopConfig dc;
        dc.window.fullscreen = cl.fullscreen;
        dc.input.phone = cl.phone;
        // A script is the only input of a scripted run.
        dc.input.deviceInput = !script;
        desktop = pg::Desktop::Open(engine, dc, error);
        if (!desktop) {
            // A screenshot needs a real window, so failing to open one ends the run here; other
            // runs carry on without it.
            if (!cl.screenshotFile.empty()) {
                std::cerr << "pitgrove: cannot take a screenshot: " << error << "\n";
                return 1;
            }
            pg::Log::Warn("no window (" + error + "): running headless");
            // Nobody could close a card: the simulated viewers do, as in any headless run.
            pg::ads::Services::Get().SetInteractive(false);
        } else {
            pg::InstallDesktopUrlOpener();
        }
    }
    // Covers both a headless run and a window that failed to open.
    if (!desktop) {
        nullRenderer = std::make_unique<pg::NullRenderer>();
        engine.AddModule(nullRenderer.get());
    }

    if (!engine.IsRegistered(cl.scene)) {
        std::cerr << "pitgrove: no scene with build index " << cl.scene << "\n";
        return 2;
    }
    engine.Start(cl.scene);

    int code = 0;
    // A script takes precedence over a frame count, and only a script can set a non-zero code in
    // this chain.
    if (script) {
        pg::ScriptDriver driver(engine, std::cout, std::cerr);
        code = driver.Run(*script);
    } else if (cl.frames >= 0) {
        engine.RunFrames(cl.frames);
    } else if (desktop) {
        desktop->RunLoop();
    } else {
        pg::RunRealTime(engine);
    }
    if (!cl.screenshotFile.empty() && desktop) {
        if (!desktop->Renderer().Screenshot(cl.screenshotFile, error)) {
            std::cerr << "pitgrove: " << error << "\n";
            // A failed script's own code is kept; only a successful run is turned into a failure.
            if (code == 0) code = 1;
        }
    }
    engine.Shutdown();
    // The engine is declared first and so destroyed last; removing the module now keeps it from
    // holding a pointer to a freed renderer.
    if (nullRenderer) engine.RemoveModule(nullRenderer.get());
    return code;
}
