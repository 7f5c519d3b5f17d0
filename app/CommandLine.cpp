/*
 * Turns the program's arguments into settings, loads a script's text and drives the engine on the
 * wall clock. The parser and the file reader share one convention: they return false and leave a
 * message in error. Parsing stops at the first bad option, so the settings are then partly filled
 * and should not be used.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"

namespace pg {
namespace {
// The whole word must be the number. "12abc" stops at the "a" and is refused, as are an empty
// word, a leading plus or space, and a value out of T's range. An unsigned T also refuses "-1". v
// may already be changed when the result is false, as with "12abc".
template <typename T>
bool ParseNumber(const std::string& s, T& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

std::string Usage() {
    return "usage: pitgrove [options]\n"
           "  --headless        no window, no sound\n"
           "  --data-dir DIR    where preferences are kept (default $XDG_DATA_HOME/pitgrove)\n"
           "  --seed N          seed of the random source\n"
           "  --scene N         start in scene N (0 main menu, 1 mode, 2 levels, 3 game)\n"
           "  --frames N        run N frames of 1/60 s, then quit\n"
           "  --script FILE     play a script (see README), then quit\n"
           "  --phone           play as on a phone: touch controls, Z and X tilt the phone\n"
           "  --screenshot FILE write the last frame as a PNG when the run ends\n"
           "                    (with --frames N or --script; alone it takes the first frame)\n"
           "  --fullscreen      start in fullscreen (F11 or Alt+Enter toggles it)\n"
           "  --help            this text\n";
}

std::filesystem::path DefaultDataDir() {
    // A variable that is set but empty counts as unset, and the next choice is tried.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "pitgrove";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/pitgrove";
    return std::filesystem::current_path() / "pitgrove-data";
}

bool ParseCommandLine(int argc, char** argv, CommandLine& out, std::string& error) {
    // Set before the loop so that --data-dir can replace it.
    out.dataDir = DefaultDataDir();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next word and moves i past it, so the loop does not read it as an option. The
        // word is taken whatever it looks like: after --script, "--phone" is a file name.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--data-dir") {
            if (!value(v)) return false;
            // The comma stores the message and then yields false as the result.
            if (v.empty()) return error = "--data-dir needs a directory", false;
            out.dataDir = v;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!ParseNumber(v, out.seed)) return error = "--seed wants a whole number, not " + v, false;
        } else if (a == "--scene") {
            if (!value(v)) return false;
            if (!ParseNumber(v, out.scene)) return error = "--scene wants a build index, not " + v, false;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            // Negative counts are refused because -1 is the default that means no limit. Zero is
            // accepted.
            if (!ParseNumber(v, out.frames) || out.frames < 0) return error = "--frames wants a count, not " + v, false;
        } else if (a == "--script") {
            if (!value(out.scriptFile)) return false;
        } else if (a == "--phone") {
            out.phone = true;
        } else if (a == "--fullscreen") {
            out.fullscreen = true;
        } else if (a == "--screenshot") {
            if (!value(out.screenshotFile)) return false;
            if (out.screenshotFile.empty()) return error = "--screenshot needs a file name", false;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    // Tested after the loop, so the two options clash in whichever order they were given.
    if (out.headless && !out.screenshotFile.empty()) {
        error = "--screenshot needs a window: headless runs draw nothing";
        return false;
    }
    return true;
}

bool ReadTextFile(const std::string& path, std::string& text, std::string& error) {
    // A directory opens as a stream and reads as nothing, which would pass as an empty script.
    std::error_code ec;
    // The error_code form does not throw. If the path cannot be examined, the open below reports
    // it.
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot read " + path + ": it is a directory";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream s;
    // An empty file inserts nothing and marks s as failed, but s.str() is still "", so it counts
    // as read.
    s << in.rdbuf();
    text = s.str();
    return true;
}

void RunRealTime(Engine& engine) {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    const auto frame = std::chrono::microseconds(16667);
    while (!Application::QuitRequested() && !engine.IsShutDown()) {
        // dt is the time since the previous pass began, so it covers both that step and its sleep.
        // The first one is close to zero.
        auto now = clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        engine.Step(dt);
        // Counted from the start of the frame, so the step's own time comes off the sleep: a 5 ms
        // step leaves about 11.7 ms. A step longer than 16.667 ms is past the deadline and there
        // is no sleep. Lost time is not caught up with extra steps; it shows in the next dt.
        auto next = now + frame;
        std::this_thread::sleep_until(next);
    }
}

}  // namespace pg
