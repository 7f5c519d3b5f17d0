#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace pg {

class Engine;

struct CommandLine {
    bool headless = false;
    bool help = false;
    std::filesystem::path dataDir;
    uint32_t seed = 1;
    int scene = 0;
    int frames = -1;  // -1: run until quit
    std::string scriptFile;
    // Reports a phone platform: the mouse is a touch and two keys tilt the phone.
    bool phone = false;
    // Written from the last frame when the run ends (after --frames or --script).
    std::string screenshotFile;
    bool fullscreen = false;
};

bool ParseCommandLine(int argc, char** argv, CommandLine& out, std::string& error);
std::string Usage();
// $XDG_DATA_HOME/pitgrove, or ~/.local/share/pitgrove.
std::filesystem::path DefaultDataDir();
bool ReadTextFile(const std::string& path, std::string& text, std::string& error);
// Frames on the wall clock at about 60 a second until the game quits.
void RunRealTime(Engine& engine);

}  // namespace pg
