// The script driver's `vehicle` dump key and its `expect vehicle` check.
#include <gtest/gtest.h>

#include <sstream>

#include "app/GameDump.h"
#include "app/ScriptDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "game/hud/BubbleInfoUGUI.h"
#include "game/scenes/Scenes.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/SteeringWheelScript.h"

namespace pg {
namespace {

// Checks the vehicle lines of the script language, first their refusal while parsing and then a
// whole scripted drive with its dump. RegisterGameDump comes before Parse in both tests, because
// Parse already judges the vehicle checks. The parsed script runs against a started engine, and
// the dump and the failure message land in two separate streams.
TEST(VehicleDumpTest, MalformedChecksAreRefusedBeforeAnythingRuns) {
    RegisterGameDump();
    // The lines lack both bounds or one, name an unknown field, give a word or nan as a bound, or
    // carry one bound too many.
    for (const char* line : {"expect vehicle gear", "expect vehicle gear 1", "expect vehicle gears 1 2",
                             "expect vehicle speed low 3", "expect vehicle speed 1 nan", "expect vehicle rpm 1 2 3"}) {
        std::string error;
        EXPECT_FALSE(ScriptDriver::Parse(line, error)) << line;
        EXPECT_NE(error.find("vehicle"), std::string::npos) << error;
    }
}

TEST(VehicleDumpTest, DumpsTheDrivenTruckAndChecksItsNumbers) {
    BubbleInfoUGUI::bInit = false;
    BubbleInfoUGUI::Instance = nullptr;
    RegisterGameDump();
    std::string error;
    auto script = ScriptDriver::Parse(
        "prefs levelno int 1\nload 3\nframes 2\nclick ObjectiveOk\nclick SwitchSteer2\nwait 2\n"
        "press RacePressed\nwait 3\nexpect vehicle gear 3 6\nexpect vehicle yAxis 1 1\ndump\n"
        "expect vehicle speed 50 60\n",
        error);
    ASSERT_TRUE(script) << error;
    Engine engine;
    RegisterGameScenes();
    engine.Start(kGameScene);
    std::ostringstream out, err;
    ScriptDriver driver(engine, out, err);
    EXPECT_EQ(driver.Run(*script), 1) << "the last check fails: the truck is not that fast";
    engine.Shutdown();
    // The steering choice and the wheel angle are static and outlive the engine, so they are
    // cleared for later tests.
    Constants::isSteeringWheel = Constants::isSteerButton = Constants::isSteertilt = false;
    SteeringWheelScript::wheelAngle = 0;
    std::string dump = out.str();
    for (const char* key : {"\"vehicle\":{\"name\":\"DumperTruck\"", "\"speed\":", "\"velocity\":", "\"gear\":",
                            "\"rpm\":", "\"brake\":false", "\"awd\":true", "\"abs\":true", "\"yAxis\":1",
                            "\"xAxis\":", "\"direction\":1"})
        EXPECT_NE(dump.find(key), std::string::npos) << key;
    EXPECT_NE(err.str().find("vehicle speed is"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace pg
