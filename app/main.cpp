// pitgrove: the game. Without a window it runs the same frame loop headless.
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "app/CommandLine.h"
#include "app/GameDump.h"
#include "app/ScriptDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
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

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    pg::EngineConfig config;
    config.dataDir = cl.dataDir;
    config.seed = cl.seed;
    config.headless = cl.headless;
    pg::Engine engine(config);
    pg::RegisterGameScenes();
    if (!cl.headless) pg::Log::Info("no window in this build yet: running headless");

    if (!engine.IsRegistered(cl.scene)) {
        std::cerr << "pitgrove: no scene with build index " << cl.scene << "\n";
        return 2;
    }
    engine.Start(cl.scene);

    int code = 0;
    if (script) {
        pg::ScriptDriver driver(engine, std::cout, std::cerr);
        code = driver.Run(*script);
    } else if (cl.frames >= 0) {
        engine.RunFrames(cl.frames);
    } else {
        pg::RunRealTime(engine);
    }
    engine.Shutdown();
    return code;
}
