// The script driver: parsing, paths, expects and what a failure leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "app/GameDump.h"
#include "app/ScriptDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "game/scenes/Scenes.h"

using namespace pg;

namespace {
// Only clears the path and does not create it, so a run begins with no data left by an earlier
// one. The process id keeps test processes running side by side apart, but two calls with the same
// name in one process give the same directory, so the earlier user must be finished with it. Each
// caller removes the directory itself at the end.
std::filesystem::path TempDir(const std::string& name) {
    auto d = std::filesystem::temp_directory_path() / ("pg-script-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(d);
    return d;
}

// Plays `text` from the main menu on an engine keeping its data in `dir`: the exit code, and what
// went to stderr in `err`.
int RunWithDataDir(const std::filesystem::path& dir, const std::string& text, std::string& err) {
    // The engine is local, so it is gone by the time the caller looks at the directory. What a
    // test then reads from prefs.txt can only have come from disk.
    EngineConfig cfg;
    cfg.dataDir = dir;
    Engine engine(cfg);
    RegisterGameScenes();
    RegisterGameDump();
    engine.Start(kMainMenuScene);
    std::string error;
    auto script = ScriptDriver::Parse(text, error);
    if (!script) {
        // The ASSERT macros need a function returning void, so a refused script is recorded with
        // ADD_FAILURE instead. The -1 also differs from the exit code 1 that the callers expect,
        // and `err` is left as it was.
        ADD_FAILURE() << error;
        return -1;
    }
    std::ostringstream out, errors;
    ScriptDriver driver(engine, out, errors);
    int code = driver.Run(*script);
    err = errors.str();
    return code;
}
}  // namespace

// Every command reads numbers the same way: the whole word, finite, and in range of the type.
TEST(ScriptParse, NumbersAreWholeFiniteWords) {
    // The type of the output variable picks the overload, and with it the range: the same word can
    // be good for the double and refused for the float.
    double d = 0;
    float f = 0;
    int i = 0;
    EXPECT_TRUE(ScriptDriver::ParseNumber("2.5", d));
    EXPECT_EQ(d, 2.5);
    EXPECT_TRUE(ScriptDriver::ParseNumber("-40", f));
    EXPECT_EQ(f, -40.0f);
    EXPECT_TRUE(ScriptDriver::ParseInt("-2147483648", i));
    EXPECT_EQ(i, -2147483648);
    // The last two are well formed but outside a double: 1e999 is above its largest value, about
    // 1.8e308, and 1e-400 is below its smallest subnormal, about 4.9e-324. They must be refused,
    // not turned into infinity or zero.
    for (const char* bad : {"", " 1", "1x", "x1", "nan", "inf", "-inf", "1e999", "1e-400"}) {
        EXPECT_FALSE(ScriptDriver::ParseNumber(bad, d)) << bad;
        EXPECT_FALSE(ScriptDriver::ParseNumber(bad, f)) << bad;
    }
    // The float limits lie between these pairs. The largest float is about 3.4e38, so 1e40 fails.
    // The smallest subnormal is about 1.4e-45, so 1e-50 fails, while 1e-40 is below the normal
    // range but can still be held with fewer digits.
    EXPECT_TRUE(ScriptDriver::ParseNumber("1e40", d));
    EXPECT_FALSE(ScriptDriver::ParseNumber("1e40", f)) << "too large for a float";
    EXPECT_TRUE(ScriptDriver::ParseNumber("1e-50", d));
    EXPECT_FALSE(ScriptDriver::ParseNumber("1e-50", f)) << "too small for a float";
    EXPECT_TRUE(ScriptDriver::ParseNumber("1e-40", f)) << "a subnormal float is held";
    // Parsing must also keep the tiny value: a result flushed to zero would return true above and
    // fail here.
    EXPECT_GT(f, 0.0f);
    EXPECT_TRUE(ScriptDriver::ParseNumber("-4e-320", d)) << "a subnormal double is held";
    EXPECT_LT(d, 0.0);
    // An int takes plain decimal digits only, so 1e3 and 0x10 are refused although they stand for
    // whole numbers. 2147483648 is one past the largest int.
    for (const char* bad : {"", "1.5", "1e3", "2147483648", "99999999999", " 1", "0x10"})
        EXPECT_FALSE(ScriptDriver::ParseInt(bad, i)) << bad;
}

// The check is the conversion: a line that passes it runs with the values it made, so every line
// that could not run is refused, naming its line, before the game starts.
TEST(ScriptParse, BadLinesNameTheirLineAndNothingRuns) {
    // No Engine is made in this test, so each refusal below comes from Parse alone, including
    // those about scene indexes, events and operations.
    RegisterGameDump();
    struct Case {
        const char* text;
        const char* wantInError;
    };
    // Comment and blank lines count towards the line number, as the second case shows. The wait
    // limit fits a count of 60 frames a second kept in an int: 35791395 s would be 2147483700
    // frames, past 2147483647, while 35791394 s gives 2147483640 and passes in the next test.
    const Case cases[] = {
        {"frames 2\nfly away\n", "line 2: unknown command fly"},
        {"# comment\n\nprefs levelno int three\n", "line 3: not an int: three"},
        {"prefs a double 1\n", "line 1: type must be int, float or string"},
        {"prefs levelno int 4\nprefs x float 1e39\n", "line 2: not a float"},
        {"prefs x float 1e-50\n", "line 1: not a float"},
        {"prefs x int 99999999999\n", "line 1: not an int"},
        {"prefs x int 1.5\n", "line 1: not an int"},
        {"wait -1\n", "line 1: not a number of seconds"},
        {"wait 3.6e7\n", "line 1: a wait of 3.6e7 s is longer than a run can count"},
        {"wait 1e10\n", "line 1: a wait of 1e10 s is longer"},
        {"wait 1e300\n", "line 1: a wait of 1e300 s is longer"},
        {"wait 35791395\n", "line 1: a wait of 35791395 s is longer"},
        {"frames 99999999999\n", "line 1: not a frame count"},
        {"load 99999999999\n", "line 1: not a scene index"},
        {"load 9\n", "line 1: no scene with build index 9"},
        {"load -1\n", "line 1: no scene with build index -1"},
        {"expect active Foo maybe\n", "line 1: wants true or false"},
        {"expect timescale 1e-400\n", "line 1: not a number"},
        {"expect scene 3.0\n", "line 1: not a scene index"},
        {"expect log \"unterminated\n", "line 1: unterminated quote"},
        {"raise NoSuchEvent\n", "line 1: no hub event named NoSuchEvent"},
        {"raise ObjectiveDialogeEvent maybe text\n", "line 1: ObjectiveDialogeEvent wants true or false first"},
        {"raise ObjectiveDialogeEvent true\n", "line 1: ObjectiveDialogeEvent takes 2 arguments, got 1"},
        {"raise VehicleChangeEvent x\n", "line 1: VehicleChangeEvent wants an int"},
        {"raise SwitchSteerControlEvent 4\n", "line 1: SwitchSteerControlEvent wants SteeringWheel"},
        {"raise GameCompleteEvent now\n", "line 1: GameCompleteEvent takes 0 arguments"},
        {"raise SwitchVehicleControlsEvent\n", "line 1: SwitchVehicleControlsEvent takes 1 argument"},
        {"key warp down\n", "line 1: no key named warp"},
        {"call NoDot\n", "line 1: usage: call TYPE.OPERATION"},
        {"call LevelManager.Nope\n", "line 1: no operation Nope on LevelManager"},
        {"call GameCompleteEvent.Nothing\n", "line 1: no operation Nothing on GameCompleteEvent"},
        {"call LevelManager.FreezeDumper now\n", "line 1: FreezeDumper takes no argument"},
        {"axis Horizontal nan\n", "line 1: not a finite axis value"},
        {"axis Horizontal 1e39\n", "line 1: not a finite axis value"},
        {"screen 99999999999 720\n", "line 1: usage: screen WIDTH HEIGHT"},
        {"screen 1280.5 720\n", "line 1: usage: screen WIDTH HEIGHT"},
        {"screen 0 720\n", "line 1: usage: screen WIDTH HEIGHT"},
        {"ads behaviour rewarded 1e-50 1 watch\n", "line 1: fill rate must be a float from 0 to 1"},
        {"ads behaviour rewarded 0.5 1e400 watch\n", "line 1: not a latency"},
        {"expect constraints VehicleManager/0 FreezeSome\n", "line 1: unknown constraint flag"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ScriptDriver::Parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.wantInError), std::string::npos) << c.text << "got: " << error;
    }
    // The script text holds backslash-quote pairs inside a quoted word, which must come out as
    // plain quotes in one argument. The argument is at index 1 because `log` is at index 0, and
    // the comment after `load 3` must not become a command or an argument.
    std::string error;
    auto ok = ScriptDriver::Parse("load 3 # trailing comment\nexpect log \"a \\\"quoted\\\" word\"\n", error);
    ASSERT_TRUE(ok) << error;
    ASSERT_EQ(ok->commands.size(), 2u);
    EXPECT_EQ(ok->commands[1].args[1], "a \"quoted\" word");
}

// The edges of what the check lets through, so it refuses no line a script may mean.
TEST(ScriptParse, LinesAtTheEdgesOfTheirRangesPass) {
    RegisterGameDump();
    // These lines have no newline at the end, so a last line without one must parse too.
    // `Anything` names no known object and still passes, because whether the object exists is only
    // found out when the line runs.
    for (const char* line : {"prefs x float 3.4e38", "prefs x float -1.2e-38", "prefs x int -2147483648",
                             "wait 35791394", "wait 0", "frames 2147483647", "screen 1 1", "axis Horizontal -1",
                             "call LevelManager.FreezeDumper", "raise ObjectiveDialogeEvent true \"some text\"",
                             "raise SwitchSteerControlEvent SteeringTilt", "raise SwitchVehicleControlsEvent Anything",
                             "ads behaviour rewarded 0 3600 watch", "expect timescale 0", "load 0", "load 3"}) {
        std::string error;
        EXPECT_TRUE(ScriptDriver::Parse(line, error)) << line << ": " << error;
    }
}

TEST(ScriptRun, AFailedExpectExitsOneAndStillSavesPreferences) {
    auto dir = TempDir("fail");
    std::string err;
    // The sixth line is the one that fails, since the first line stored 2. The seventh must not
    // run, which is why it stores a key that nothing else uses.
    EXPECT_EQ(RunWithDataDir(dir,
                             "prefs levelno int 2\n"
                             "load 3\n"
                             "frames 1\n"
                             "expect scene 3\n"
                             "expect tag VehicleManager/1 Vehicle\n"
                             "expect pref levelno 5\n"
                             "prefs never int 1\n",
                             err),
              1);
    EXPECT_NE(err.find("script line 6"), std::string::npos) << err;
    EXPECT_NE(err.find("wanted levelno = 5, found int 2"), std::string::npos) << err;
    // A new store on the same file shows both halves: the value set before the failure was
    // written, and the line after it left no trace.
    PrefsStore reread(dir / "prefs.txt");
    EXPECT_EQ(reread.GetInt("levelno"), 2);
    EXPECT_FALSE(reread.HasKey("never"));
    std::filesystem::remove_all(dir);
}

// A line that fails while running, or game code that throws under it, ends the run as a normal
// quit does: exit 1, and what the script stored before is saved.
TEST(ScriptRun, StoredPrefsSurviveALineThatFailsOrThrowsWhileRunning) {
    // The return type is spelled out because a body that only throws would be deduced as void. The
    // command goes into a table that belongs to the class, not to one driver, so it is registered
    // before any driver exists.
    ScriptDriver::AddCommand("test-throw", {nullptr, [](ScriptDriver&, const ScriptCommand&) -> std::string {
                                                throw std::runtime_error("thrown under the command");
                                            }});
    struct Case {
        const char* line;
        const char* want;
    };
    // Both lines get through Parse and fail only in Run, by different ways: the first reports an
    // error itself, the second lets an exception escape from the command.
    const Case cases[] = {
        {"raise SwitchVehicleControlsEvent Nowhere", "no object \"Nowhere\""},
        {"test-throw", "failed: thrown under the command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto dir = TempDir("late");
        std::string err;
        // The line under test is always the third. The preference before it must be saved and the
        // one after it must never be set.
        EXPECT_EQ(RunWithDataDir(dir, std::string("prefs levelno int 6\nframes 1\n") + c.line + "\nprefs never int 1\n", err), 1);
        EXPECT_NE(err.find("script line 3"), std::string::npos) << err;
        EXPECT_NE(err.find(c.want), std::string::npos) << err;
        PrefsStore reread(dir / "prefs.txt");
        EXPECT_EQ(reread.GetInt("levelno"), 6);
        EXPECT_FALSE(reread.HasKey("never"));
        std::filesystem::remove_all(dir);
    }
}

TEST(ScriptRun, PathsCallsRaisesAndDump) {
    Engine engine;
    RegisterGameScenes();
    RegisterGameDump();
    // The level has to be chosen before the scene starts, because the script expects Level7 to be
    // active after a single frame.
    Prefs::SetInt("levelno", 7);
    engine.Start(kGameScene);
    std::string error;
    // The order matters, as each expect sees the state left by the lines before it. A path step
    // can be a child's index or its name, as in LevelManager/0 and LevelManager/Level7.
    // GameCompleteEvent moves levelno from 7 to 8 and stops time, and `dump` comes last so that it
    // records that end state.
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
    // The keys are matched as plain text, so the dump must put no space after its colons. Level 7
    // appears as activeLevelObject 6 because that index counts from zero.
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
    // Each line is well formed and names things Parse accepts, but the main menu has nothing for
    // it to act on. Such a line must end the run with 1 and say why, or a script could pass
    // without having done anything.
    const Case cases[] = {
        {"raise SwitchVehicleControlsEvent Nowhere", "no object \"Nowhere\""},
        {"call Generic_UI_Controllers.ObjectiveOk", "no enabled Generic_UI_Controllers in the loaded scenes"},
        {"expect active Nowhere true", "no object Nowhere"},
        {"expect log \"never said\"", "found none"},
    };
    for (const Case& c : cases) {
        // A new engine for each case keeps objects and state from one failed run out of the next.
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
