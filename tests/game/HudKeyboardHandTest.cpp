// The keyboard as a second hand on the game scene's on-screen controls: keys work only what is
// shown, steer in every steering mode, toggle once per press, and the README lists the same table.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualAxes.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Screen.h"
#include "game/hud/Generic_UI_Controllers.h"
#include "game/hud/KeyboardHand.h"
#include "game/machines/DumperToolWorking.h"
#include "game/machines/ExcavatorScript.h"
#include "game/scenes/Scenes.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/SteeringWheelScript.h"
#include "tests/game/FindComponent.h"

namespace pg {
namespace {

// Boots the real game scene in an Engine, feeds it keys through InputFeed and checks what they
// reach: buttons, the machine's inputs, the virtual axes, the dialogs. A test calls Play, which
// fills engine, ops and car, then Press or Tap, which step the engine so that the key has been
// handled when they return. The steering choice and the wheel's angle are statics that outlive the
// engine, so they are cleared before and after a test. The README test runs without an engine.
class KeyboardHandTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        // The engine goes first, so no live scene is left to write the statics after they are
        // cleared.
        engine.reset();
        Reset();
    }
    static void Reset() {
        Constants::isSteeringWheel = Constants::isSteerButton = Constants::isSteertilt = false;
        SteeringWheelScript::wheelAngle = 0;
    }
    // The level's objective dismissed and a steering mode chosen, as a player starts (0: neither).
    void Play(int level, int steering = 2) {
        engine = std::make_unique<Engine>();
        Screen::SetSize(1280, 720);
        RegisterGameScenes();
        Prefs::SetInt("levelno", level);
        engine->Start(kGameScene);
        Step();
        ops = Find<Generic_UI_Controllers>();
        ASSERT_TRUE(ops);
        if (steering) {
            // The objective's OK opens the how-to-play dialog, where the steering is chosen: 1 is
            // the wheel, 2 the buttons, 3 tilt. Left open, that dialog would cover the pedals.
            ops->ObjectiveOk();
            ops->SwitchSteer(steering);
        }
        Step();
        car = nullptr;
        // The last tagged object decides: car ends null if that one has no CarController, or if
        // nothing is tagged.
        for (SceneObject* o : SceneObject::FindObjectsWithTag("Vehicle")) car = o->GetComponent<CarController>();
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) engine->Step(1.0 / 60);
    }
    void Press(pg::Key k, bool down) {
        InputFeed::SetKey(k, down);
        Step();
    }
    void Tap(pg::Key k, float seconds) {
        Press(k, true);
        // Press has already run one frame of the hold, hence the -1: 0.1 s is 6 frames, one in
        // Press and 5 here. The frame that sees the release comes on top.
        Step(static_cast<int>(std::lround(seconds * 60)) - 1);
        Press(k, false);
    }
    SceneObject* Control(const std::string& path) { return engine->ActiveScene()->Find("MainCanvas/" + path); }
    bool Pressed(const std::string& path) {
        SceneObject* c = Control(path);
        EXPECT_TRUE(c) << "no control " << path;
        // gtest's fatal asserts need a void function, so a missing control is reported by the
        // EXPECT above and then read as not pressed; the test fails even where it expects false.
        return c && c->GetComponent<Button>()->IsPressed();
    }

    std::unique_ptr<Engine> engine;
    Generic_UI_Controllers* ops = nullptr;
    CarController* car = nullptr;
};

TEST_F(KeyboardHandTest, TheReadmeListsTheKeysOfTheTable) {
    std::ifstream in(std::string(PG_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(in) << "README.md";
    std::stringstream text;
    text << in.rdbuf();
    const std::string readme = text.str();
    const std::string begin = "<!-- keys: written from game/hud/KeyboardHand.cpp -->\n";
    const std::string end = "<!-- end of keys -->";
    size_t a = readme.find(begin), b = readme.find(end);
    ASSERT_NE(a, std::string::npos) << "the README marks where its key list starts";
    ASSERT_NE(b, std::string::npos) << "and where it ends";
    // Moves past the start marker, whose newline is part of it. The comparison then wants one more
    // newline on either side of the list.
    a += begin.size();
    EXPECT_EQ(readme.substr(a, b - a), "\n" + KeyboardHand::KeyListMarkdown() + "\n")
        << "write this between the markers:\n\n"
        << KeyboardHand::KeyListMarkdown();
}

// Each control and operation of the table is looked up when the scene starts; a renamed control
// would leave its keys dead, and is reported.
TEST_F(KeyboardHandTest, EveryControlTheTableNamesIsInTheGameScene) {
    for (int level : {1, 2}) {
        // Capturing starts before Play, because the lookups are reported while the scene starts.
        LogCapture log;
        Play(level);
        EXPECT_EQ(log.Count("keyboard:"), 0u) << "level " << level;
        // Destroyed before the next Play, whose make_unique would otherwise build the new engine
        // while this one is still alive.
        engine.reset();
    }
    LogCapture log;
    Play(1);
    SceneObject* go = Control("VehicleControls/RacePressed");
    go->SetName("Renamed");
    // A second OnStart repeats the lookup, now with the name gone. Up and W both work this
    // control, yet one message is expected, not one for each key.
    Find<KeyboardHand>()->OnStart();
    EXPECT_EQ(log.Count("keyboard: no MainCanvas/VehicleControls/RacePressed"), 1u);
}

TEST_F(KeyboardHandTest, DrivingKeysHoldTheShownPedalsAndTheBrake) {
    Play(1);
    ASSERT_TRUE(car);
    struct Case {
        pg::Key key;
        const char* control;
        float yAxis;
        bool brake;
    };
    const Case cases[] = {{Key::Up, "VehicleControls/RacePressed", 1, false},
                          {Key::W, "VehicleControls/RacePressed", 1, false},
                          {Key::Down, "VehicleControls/ReversePressed", -1, false},
                          {Key::S, "VehicleControls/ReversePressed", -1, false},
                          {Key::Space, "VehicleControls/BreakPressed", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Input::KeyName(c.key)));
        Press(c.key, true);
        EXPECT_TRUE(Pressed(c.control)) << "the key presses the control a pointer would";
        EXPECT_EQ(car->inputs.yAxis, c.yAxis);
        EXPECT_EQ(car->inputs.BreakPress, c.brake);
        Press(c.key, false);
        EXPECT_FALSE(Pressed(c.control));
        EXPECT_EQ(car->inputs.yAxis, 0);
        EXPECT_FALSE(car->inputs.BreakPress);
    }
    // Two keys of one row: the control is let go with the last of them.
    Press(Key::Up, true);
    Press(Key::W, true);
    // Up goes while W is still down, so the pedal must stay at 1; a release that ignored the other
    // key would give 0 here.
    Press(Key::Up, false);
    EXPECT_EQ(car->inputs.yAxis, 1);
    Press(Key::W, false);
    EXPECT_EQ(car->inputs.yAxis, 0);
}

TEST_F(KeyboardHandTest, KeysDoNotReachControlsUnderADialogOrOnAHiddenPanel) {
    Play(1);
    // The pause stops game time but not input: keys are still handled in these steps, as Esc
    // reaching RESUME shows.
    ops->GamePause(true);
    Step();
    Press(Key::Up, true);
    EXPECT_FALSE(Pressed("VehicleControls/RacePressed")) << "the pause dialog covers GO";
    EXPECT_EQ(car->inputs.yAxis, 0);
    Press(Key::Up, false);
    Tap(Key::Escape, 0.1f);
    EXPECT_FALSE(Control("PauseDialoge")->ActiveSelf()) << "Esc reaches RESUME on the dialog";

    // The tool controls shown: the driving keys work the tools and leave the pedals alone.
    ops->SwitchControls();
    ops->HelpScreenCross();
    Step();
    // Without this, the checks below would also pass with neither panel up.
    ASSERT_TRUE(Control("VehicleToolControls")->ActiveInHierarchy());
    Press(Key::Up, true);
    EXPECT_FALSE(Pressed("VehicleControls/RacePressed"));
    EXPECT_EQ(car->inputs.yAxis, 0);
    Press(Key::Up, false);
}

// In level 4 the truck drives loaded; the body's stick is on the hidden tool panel, so the tool
// keys must leave the body and the sand as they were.
TEST_F(KeyboardHandTest, ToolKeysLeaveTheTruckBodyAloneWhileTheDrivingControlsAreShown) {
    Play(4);
    auto* body = Find<DumperToolWorking>();
    ASSERT_TRUE(body && body->dumperBack.Get() && body->dumperSand.Get());
    Vec3 angles = body->dumperBack->transform.LocalEulerAngles();
    Vec3 sand = body->dumperSand->transform.LocalScale();
    for (pg::Key k : {Key::I, Key::K, Key::J, Key::L}) {
        SCOPED_TRACE(std::string(Input::KeyName(k)));
        Tap(k, 2.0f);
        EXPECT_LT(Distance(body->dumperBack->transform.LocalEulerAngles(), angles), 0.01f);
        EXPECT_EQ(body->dumperSand->transform.LocalScale(), sand);
        EXPECT_TRUE(body->dumperSand->ActiveSelf());
    }
    EXPECT_FALSE(Control("GameFailDialoge")->ActiveSelf());
    Tap(Key::F, 0.1f);
    EXPECT_FALSE(Find<ExcavatorScript>()->opened) << "the excavator's door is not the truck's";

    // With the tool controls shown, I works the truck's stick and tips the body.
    ops->SwitchControls();
    ops->HelpScreenCross();
    Step();
    auto* stick = Control("VehicleToolControls/DumperTools/DumperStick")->GetComponent<Joystick>();
    Press(Key::I, true);
    EXPECT_EQ(stick->Value().y, 1) << "the knob moves with the key";
    EXPECT_EQ(VirtualAxes::GetAxis("Vertical1"), 1);
    Step(30);
    EXPECT_GT(Distance(body->dumperBack->transform.LocalEulerAngles(), angles), 5.0f);
    Press(Key::I, false);
    EXPECT_EQ(VirtualAxes::GetAxis("Vertical1"), 0);
}

TEST_F(KeyboardHandTest, ExcavatorToolKeysWorkTheSticksTheArrowsDriveModeAndTheDoor) {
    Play(2);
    auto* tracks = Find<ExcavatorScript>();
    ASSERT_TRUE(tracks);
    // The driving panel shows the excavator's own drive buttons: the driving keys hold them.
    struct Drive {
        pg::Key key;
        const char* control;
        bool* flag;
    };
    // The flags are named the other way round from the buttons: ExcavatorLeft raises rightTurn and
    // ExcavatorRight raises leftTurn. The left arrow further down expects the same pairing.
    for (Drive d : {Drive{Key::W, "VehicleControls/ExcavatorDrive/ExcavatorForward", &tracks->Drive},
                    Drive{Key::Down, "VehicleControls/ExcavatorDrive/ExcavatorBack", &tracks->Reverse},
                    Drive{Key::A, "VehicleControls/ExcavatorDrive/ExcavatorLeft", &tracks->rightTurn},
                    Drive{Key::Right, "VehicleControls/ExcavatorDrive/ExcavatorRight", &tracks->leftTurn}}) {
        SCOPED_TRACE(d.control);
        Press(d.key, true);
        EXPECT_TRUE(Pressed(d.control));
        EXPECT_TRUE(*d.flag);
        Press(d.key, false);
        EXPECT_FALSE(*d.flag);
    }
    Tap(Key::F, 0.1f);
    EXPECT_TRUE(tracks->opened) << "the excavator's controls are shown";
    ops->SwitchControls();
    ops->HelpScreenCross();
    Step();
    struct Case {
        pg::Key key;
        const char* axis;
        float value;
    };
    // With the tools shown, I, K, J and L take one pair of axes and W, S, A and D the other. W,
    // which held the forward button on the driving panel, now gives Vertical 1, while the arrows
    // still drive the tracks.
    for (Case c : {Case{Key::I, "Vertical1", 1}, Case{Key::K, "Vertical1", -1}, Case{Key::L, "Horizontal1", 1},
                   Case{Key::J, "Horizontal1", -1}, Case{Key::W, "Vertical", 1}, Case{Key::S, "Vertical", -1},
                   Case{Key::D, "Horizontal", 1}, Case{Key::A, "Horizontal", -1}}) {
        SCOPED_TRACE(std::string(Input::KeyName(c.key)));
        Press(c.key, true);
        EXPECT_EQ(VirtualAxes::GetAxis(c.axis), c.value);
        Press(c.key, false);
        EXPECT_EQ(VirtualAxes::GetAxis(c.axis), 0);
    }
    Press(Key::Up, true);
    EXPECT_TRUE(tracks->Drive);
    Press(Key::Up, false);
    EXPECT_FALSE(tracks->Drive);
    Press(Key::Left, true);
    EXPECT_TRUE(tracks->rightTurn) << "the left arrow turns left";
    Press(Key::Left, false);
    bool mode = tracks->InDriveMode;
    Tap(Key::Tab, 0.1f);
    EXPECT_EQ(tracks->InDriveMode, !mode);
    // F opened the door on the driving panel and the change of panels left it open; this second
    // tap closes it.
    Tap(Key::F, 0.1f);
    EXPECT_FALSE(tracks->opened);
    EXPECT_EQ(VirtualAxes::GetAxis("Vertical1"), 0) << "F is not an axis key any more";
}

// A level can be started and played from the keys alone: the dialogs' buttons, the steering
// choice and TOOLS have keys too, each only while its button is shown.
TEST_F(KeyboardHandTest, DialogsSteeringChoiceAndToolsFromTheKeys) {
    // Steering 0 leaves the objective up, so the keys have to get through both dialogs themselves.
    Play(1, 0);
    ASSERT_TRUE(Control("ObjectiveDialoge")->ActiveSelf());
    Tap(Key::Alpha1, 0.1f);
    EXPECT_FALSE(Constants::isSteeringWheel) << "the choice is not shown yet";
    // Return serves the button that is shown: here the objective's OK, later the one that closes
    // the help screen.
    Tap(Key::Return, 0.1f);
    EXPECT_FALSE(Control("ObjectiveDialoge")->ActiveSelf());
    ASSERT_TRUE(Control("HowToPlayDialoge")->ActiveSelf());
    Tap(Key::Alpha3, 0.1f);
    EXPECT_TRUE(Constants::isSteertilt);
    EXPECT_FALSE(Control("HowToPlayDialoge")->ActiveSelf());
    Tap(Key::T, 0.1f);
    EXPECT_TRUE(Control("VehicleToolControls")->ActiveInHierarchy());
    ASSERT_TRUE(Control("helpScreen")->ActiveSelf());
    Tap(Key::Return, 0.1f);
    EXPECT_FALSE(Control("helpScreen")->ActiveSelf());
    Tap(Key::T, 0.1f);
    EXPECT_TRUE(Control("VehicleControls")->ActiveInHierarchy());
}

TEST_F(KeyboardHandTest, ToggleKeysFlipOncePerPressHoweverLongHeld) {
    Play(1);
    // Tap holds these for 6, 9, 12 and 21 frames. A toggle that flipped on each held frame would
    // look right after 9 or 21 and wrong after 6 or 12, so odd and even counts are both tried.
    for (float held : {0.10f, 0.15f, 0.20f, 0.35f}) {
        SCOPED_TRACE(held);
        bool awd = car->awd, abs = car->abs;
        Tap(Key::Q, held);
        EXPECT_EQ(car->awd, !awd);
        EXPECT_EQ(car->abs, abs);
        Tap(Key::E, held);
        EXPECT_EQ(car->abs, !abs);
    }
}

TEST_F(KeyboardHandTest, ButtonsModeTheKeysAndThePointerBothSteer) {
    Play(1, 2);
    Press(Key::Left, true);
    EXPECT_TRUE(Pressed("VehicleControls/SteerButtons/LeftTurn"));
    Step(5);
    EXPECT_EQ(car->inputs.xAxis, -1);
    Press(Key::Left, false);
    EXPECT_EQ(car->inputs.xAxis, 0);
    // The mouse on ▶: nothing overwrites it in the steps that follow.
    Vec2 p = Control("VehicleControls/SteerButtons/RightTurn")->GetComponent<RectTransform>()->ScreenCenter();
    InputFeed::SetMousePosition(p);
    InputFeed::SetMouseButton(0, true);
    Step(10);
    EXPECT_EQ(car->inputs.xAxis, 1);
    InputFeed::SetMouseButton(0, false);
    Step();
    EXPECT_EQ(car->inputs.xAxis, 0);
}

TEST_F(KeyboardHandTest, WheelModeTheKeysTurnTheWheelWhichSpringsBack) {
    Play(1, 1);
    auto* wheel = Find<SteeringWheelScript>();
    ASSERT_TRUE(wheel && wheel->Owner().ActiveInHierarchy());
    Press(Key::D, true);
    // Press already ran one frame, so this makes 15: 0.25 s times 400 is 100. The margin of 8
    // covers a count that is off by one frame, which is 6.7 degrees.
    Step(14);  // a quarter of a second at 400 degrees a second
    EXPECT_NEAR(SteeringWheelScript::wheelAngle, 100, 8);
    // 45 frames in all would turn it 300 degrees, so 200 shows the clamp.
    Step(30);
    EXPECT_FLOAT_EQ(SteeringWheelScript::wheelAngle, 200) << "full lock";
    Step();
    EXPECT_FLOAT_EQ(car->inputs.xAxis, 1) << "the truck steers as the picture shows";
    Press(Key::D, false);
    Step(29);  // half a second back at 200 degrees a second
    EXPECT_NEAR(SteeringWheelScript::wheelAngle, 100, 8);
    // 40 more frames could take off 133 degrees where about 100 are left; the exact 0 shows that
    // the wheel stops there and does not swing past.
    Step(40);
    EXPECT_EQ(SteeringWheelScript::wheelAngle, 0);
    Step();
    EXPECT_EQ(car->inputs.xAxis, 0);
}

TEST_F(KeyboardHandTest, TiltModeTheKeysSteerAndOtherwiseTheTiltKeysTiltTheDevice) {
    Play(1, 3);
    Press(Input::kTiltRightKey, true);
    Step();
    EXPECT_NEAR(car->inputs.xAxis, 0.5f, 1e-4f) << "30 degrees of tilt";
    Press(Key::A, true);
    Step();
    EXPECT_EQ(car->inputs.xAxis, -1) << "a held steering key wins";
    // The tilt key is still down, so letting go of the steering key brings back 0.5 and not 0.
    Press(Key::A, false);
    Step();
    EXPECT_NEAR(car->inputs.xAxis, 0.5f, 1e-4f);
    Press(Input::kTiltRightKey, false);
    Step();
    EXPECT_NEAR(car->inputs.xAxis, 0, 1e-4f);
}

}  // namespace
}  // namespace pg
