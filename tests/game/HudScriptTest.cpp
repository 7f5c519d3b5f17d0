// The interface script commands: they act through the event system, and a pointer command that
// cannot reach its control fails the script instead of clicking nothing.
#include <gtest/gtest.h>

#include <sstream>

#include "app/GameDump.h"
#include "app/ScriptDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "game/hud/BubbleInfoUGUI.h"
#include "game/scenes/Scenes.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/SteeringWheelScript.h"

namespace pg {
namespace {

// Runs short command scripts against the real game scene and checks the exit code and the error
// text. RunScript parses the text, starts a fresh Engine, lets ScriptDriver run the commands and
// hands back an Outcome. Code 0 is a script that passed, 1 one that failed while running, 2 one
// that did not parse.
struct Outcome {
    int code;
    std::string out, err;
};

Outcome RunScript(const std::string& text) {
    BubbleInfoUGUI::bInit = false;
    // Instance could still point into an engine already destroyed, so it is cleared before a new
    // scene starts.
    BubbleInfoUGUI::Instance = nullptr;
    RegisterGameDump();
    std::string error;
    auto script = ScriptDriver::Parse(text, error);
    EXPECT_TRUE(script) << error;
    // EXPECT does not leave the function, so a null script has to be stopped here before Run
    // dereferences it.
    if (!script) return {2, "", error};
    Engine engine;
    RegisterGameScenes();
    engine.Start(kGameScene);
    std::ostringstream out, err;
    ScriptDriver driver(engine, out, err);
    int code = driver.Run(*script);
    // Shut down before the statics are cleared, so the scene can no longer write them.
    engine.Shutdown();
    // The steering choice and the wheel's angle live for the process: leave them as found.
    Constants::isSteeringWheel = Constants::isSteerButton = Constants::isSteertilt = false;
    SteeringWheelScript::wheelAngle = 0;
    return {code, out.str(), err.str()};
}

TEST(HudScriptTest, PointerCommandsThatCannotReachTheirControlFail) {
    struct Case {
        const char* what;
        std::string script;
        int line;
        std::string message;
    };
    const std::string start = "prefs levelno int 1\nload 3\nframes 2\n";
    const Case cases[] = {
        {"missing", start + "click NoSuchButton\n", 4, "no object NoSuchButton"},
        {"inactive", start + "click GamePauseFalse\n", 4, "GamePauseFalse is not active"},
        {"covered by a dialog", start + "click GamePauseTrue\n", 4, "GamePauseTrue is covered by ObjectiveDialoge"},
        {"covered after the objective", start + "click ObjectiveOk\npress RacePressed\n", 5,
         "RacePressed is covered by HowToPlayDialoge"},
        {"released without a press", start + "click ObjectiveOk\nclick SwitchSteer2\nrelease RacePressed\n", 6,
         "RacePressed is not being pressed"},
        {"several active of one name", start + "click Label\n", 4, "active objects are named Label; give a path"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome o = RunScript(c.script);
        EXPECT_EQ(o.code, 1);
        EXPECT_NE(o.err.find("script line " + std::to_string(c.line)), std::string::npos) << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    }
}

TEST(HudScriptTest, APathReachesOneOfSeveralControlsAndTextsCanBeExpected) {
    Outcome o = RunScript(
        "prefs levelno int 1\nload 3\nframes 2\n"
        "expect text objectiveDialogeText \"Park the Dumper truck on contruction site.\"\n"
        "click ObjectiveOk\nclick SwitchSteer1\n"
        "frames 1\n"  // the wheel sets up its pointer entries when it first runs
        "drag SteeringWheel 120 -120\n"
        "click GamePauseTrue\nexpect timescale 0\n"
        "click PauseDialoge/MainMenu\nframes 2\nexpect scene 0\n");
    EXPECT_EQ(o.code, 0) << o.err;
    // The wrong text must fail, or the passing script above would prove little. The message quotes
    // what the control shows, spelling included.
    Outcome bad = RunScript("prefs levelno int 1\nload 3\nframes 2\nexpect text objectiveDialogeText \"nope\"\n");
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("found \"Park the Dumper truck on contruction site.\""), std::string::npos) << bad.err;
}

TEST(HudScriptTest, MalformedCommandsAreRefusedBeforeAnythingRuns) {
    for (const char* line : {"click", "click a b", "drag X 1", "drag X one 2", "expect text X", "screen 0 100", "press"}) {
        // Declared inside the loop, so an earlier line's message cannot satisfy the check below.
        std::string error;
        RegisterGameDump();
        EXPECT_FALSE(ScriptDriver::Parse(line, error)) << line;
        EXPECT_NE(error.find("line 1"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace pg
