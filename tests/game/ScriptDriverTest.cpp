// The script driver: parsing, paths, expects and what a failure leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/GameDump.h"
#include "app/ScriptDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "game/scenes/Scenes.h"

using namespace pg;

namespace {
std::filesystem::path TempDir(const std::string& name) {
    auto d = std::filesystem::temp_directory_path() / ("pg-script-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(d);
    return d;
}
}  // namespace

// Every command reads numbers the same way: the whole word, finite, and in range of the type.
TEST(ScriptParse, NumbersAreWholeFiniteWords) {
    double d = 0;
    float f = 0;
    EXPECT_TRUE(ScriptDriver::ParseNumber("2.5", d));
    EXPECT_EQ(d, 2.5);
    EXPECT_TRUE(ScriptDriver::ParseNumber("-40", f));
    EXPECT_EQ(f, -40.0f);
    for (const char* bad : {"", "1x", "x1", "nan", "inf", "-inf", "1e999"}) {
        EXPECT_FALSE(ScriptDriver::ParseNumber(bad, d)) << bad;
        EXPECT_FALSE(ScriptDriver::ParseNumber(bad, f)) << bad;
    }
    EXPECT_TRUE(ScriptDriver::ParseNumber("1e40", d));
    EXPECT_FALSE(ScriptDriver::ParseNumber("1e40", f)) << "too large for a float";
}

TEST(ScriptParse, BadLinesNameTheirLineAndNothingRuns) {
    RegisterGameDump();
    struct Case {
        const char* text;
        const char* wantInError;
    };
    const Case cases[] = {
        {"frames 2\nfly away\n", "line 2: unknown command fly"},
        {"# comment\n\nprefs levelno int three\n", "line 3: not an int: three"},
        {"prefs a double 1\n", "line 1: type must be int, float or string"},
        {"wait -1\n", "line 1: not a number of seconds"},
        {"expect active Foo maybe\n", "line 1: wants true or false"},
        {"expect log \"unterminated\n", "line 1: unterminated quote"},
        {"raise NoSuchEvent\n", "line 1: no hub event named NoSuchEvent"},
        {"key warp down\n", "line 1: no key named warp"},
        {"call NoDot\n", "line 1: usage: call TYPE.OPERATION"},
        {"axis Horizontal nan\n", "line 1: not a finite axis value"},
        {"expect constraints VehicleManager/0 FreezeSome\n", "line 1: unknown constraint flag"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ScriptDriver::Parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.wantInError), std::string::npos) << "got: " << error;
    }
    std::string error;
    auto ok = ScriptDriver::Parse("load 3 # trailing comment\nexpect log \"a \\\"quoted\\\" word\"\n", error);
    ASSERT_TRUE(ok) << error;
    ASSERT_EQ(ok->commands.size(), 2u);
    EXPECT_EQ(ok->commands[1].args[1], "a \"quoted\" word");
}

TEST(ScriptRun, AFailedExpectExitsOneAndStillSavesPreferences) {
    auto dir = TempDir("fail");
    {
        EngineConfig cfg;
        cfg.dataDir = dir;
        Engine engine(cfg);
        RegisterGameScenes();
        RegisterGameDump();
        engine.Start(kMainMenuScene);
        std::string error;
        auto script = ScriptDriver::Parse(
            "prefs levelno int 2\n"
            "load 3\n"
            "frames 1\n"
            "expect scene 3\n"
            "expect tag VehicleManager/1 Vehicle\n"
            "expect pref levelno 5\n"
            "prefs never int 1\n",
            error);
        ASSERT_TRUE(script) << error;
        std::ostringstream out, err;
        ScriptDriver driver(engine, out, err);
        EXPECT_EQ(driver.Run(*script), 1);
        EXPECT_NE(err.str().find("script line 6"), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("wanted levelno = 5, found int 2"), std::string::npos) << err.str();
    }
    PrefsStore reread(dir / "prefs.txt");
    EXPECT_EQ(reread.GetInt("levelno"), 2);
    EXPECT_FALSE(reread.HasKey("never"));
    std::filesystem::remove_all(dir);
}

TEST(ScriptRun, PathsCallsRaisesAndDump) {
    Engine engine;
    RegisterGameScenes();
    RegisterGameDump();
    Prefs::SetInt("levelno", 7);
    engine.Start(kGameScene);
    std::string error;
    auto script = ScriptDriver::Parse(
        "frames 1\n"
        "expect active VehicleManager/1 true\n"
        "expect active LevelManager/Level7 true\n"
        "expect active LevelManager/0 false\n"
        "call LevelManager.FreezeDumper\n"
        "expect constraints VehicleManager/0 FreezeAll\n"
        "raise SwitchToolControlsEvent true\n"
        "expect constraints VehicleManager/1 FreezePositionZ\n"
        "raise GameCompleteEvent\n"
        "expect pref levelno 8\n"
        "expect timescale 0\n"
        "dump\n",
        error);
    ASSERT_TRUE(script) << error;
    std::ostringstream out, err;
    ScriptDriver driver(engine, out, err);
    EXPECT_EQ(driver.Run(*script), 0) << err.str();
    std::string dump = out.str();
    for (const char* key : {"\"scene\":3", "\"sceneName\":\"Game\"", "\"timeScale\":0", "\"levelno\":8",
                            "\"dumperTotalTasks\":5", "\"currentVehicleIndex\":1", "\"activeLevelObject\":6",
                            "\"name\":\"Excavator\"", "\"tag\":\"Vehicle\"", "\"FreezePositionZ\"", "\"log\":["})
        EXPECT_NE(dump.find(key), std::string::npos) << key << " in " << dump;
}

TEST(ScriptRun, CommandsThatMustActFailWhenTheyCannot) {
    struct Case {
        const char* line;
        const char* want;
    };
    const Case cases[] = {
        {"call GameCompleteEvent.Nothing", "no operation Nothing on GameCompleteEvent"},
        {"load 9", "no scene with build index 9"},
        {"raise VehicleChangeEvent x", "wants an int"},
        {"raise SwitchVehicleControlsEvent Nowhere", "no object \"Nowhere\""},
        {"expect active Nowhere true", "no object Nowhere"},
        {"expect log \"never said\"", "found none"},
    };
    for (const Case& c : cases) {
        Engine engine;
        RegisterGameScenes();
        RegisterGameDump();
        engine.Start(kMainMenuScene);
        std::string error;
        auto script = ScriptDriver::Parse(c.line, error);
        ASSERT_TRUE(script) << error;
        std::ostringstream out, err;
        ScriptDriver driver(engine, out, err);
        EXPECT_EQ(driver.Run(*script), 1) << c.line;
        EXPECT_NE(err.str().find(c.want), std::string::npos) << err.str();
    }
}
