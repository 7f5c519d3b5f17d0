// The game scene's interface: the HUD controller's handlers, the buttons' operations, the click
// sound, the floating message, the pop-in, the maps and the frame-time overlay, on the real scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/minimap/MiniMap.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/Screen.h"
#include "game/hud/BubbleInfoUGUI.h"
#include "game/hud/DebugOverlays.h"
#include "game/hud/DelayShowObj.h"
#include "game/hud/Generic_UI_Controllers.h"
#include "game/hud/HudAds.h"
#include "game/hud/MapControllers.h"
#include "game/hud/SoundManager.h"
#include "game/hud/UIManager.h"
#include "game/levelflow/EventManager.h"
#include "game/levelflow/LevelManager.h"
#include "game/levelflow/VehicleManager.h"
#include "game/scenes/Scenes.h"
#include "game/vehicle/CarController.h"
#include "tests/game/FindComponent.h"
#include "game/vehicle/Gauges.h"

namespace pg {
namespace {

// Shared by the HubEar handlers, which append, and the tests, which compare the whole vector. That
// checks the order of events and also that nothing else was raised. It outlives each scene, so a
// test clears it just before the action it measures.
std::vector<std::string> g_heard;

// Records the hub events the interface raises, in order.
class HubEar : public Behaviour {
    PG_COMPONENT(HubEar)
public:
    // Play adds the ear after the scene has started, so the HUD's own handlers are already
    // subscribed and run first. The expected order of nested events, such as "help true" before
    // "tool true", depends on that.
    void OnEnable() override {
        EventManager::ReviveEvent.Subscribe(Event<>::Handler::Of<&HubEar::Revive>(this));
        EventManager::ReviveEvent2.Subscribe(Event<>::Handler::Of<&HubEar::Revive2>(this));
        EventManager::RescueEvent.Subscribe(Event<bool>::Handler::Of<&HubEar::Rescue>(this));
        EventManager::GameFailEvent.Subscribe(Event<>::Handler::Of<&HubEar::Fail>(this));
        EventManager::SwitchToolControlsEvent.Subscribe(Event<bool>::Handler::Of<&HubEar::Tool>(this));
        EventManager::ClickSoundEvent.Subscribe(Event<>::Handler::Of<&HubEar::Click>(this));
        EventManager::ShowHelpScreenEvent.Subscribe(Event<bool>::Handler::Of<&HubEar::Help>(this));
    }
    // Mirrors OnEnable entry for entry. A handler is found again by being rebuilt from the same
    // method and object, so an event added above needs its line here too, or the hub keeps a
    // handler to a component that is gone after a reload.
    void OnDisable() override {
        EventManager::ReviveEvent.Unsubscribe(Event<>::Handler::Of<&HubEar::Revive>(this));
        EventManager::ReviveEvent2.Unsubscribe(Event<>::Handler::Of<&HubEar::Revive2>(this));
        EventManager::RescueEvent.Unsubscribe(Event<bool>::Handler::Of<&HubEar::Rescue>(this));
        EventManager::GameFailEvent.Unsubscribe(Event<>::Handler::Of<&HubEar::Fail>(this));
        EventManager::SwitchToolControlsEvent.Unsubscribe(Event<bool>::Handler::Of<&HubEar::Tool>(this));
        EventManager::ClickSoundEvent.Unsubscribe(Event<>::Handler::Of<&HubEar::Click>(this));
        EventManager::ShowHelpScreenEvent.Unsubscribe(Event<bool>::Handler::Of<&HubEar::Help>(this));
    }
    void Revive() { g_heard.push_back("revive"); }
    void Revive2() { g_heard.push_back("revive2"); }
    // The argument is written into the text, so showing and hiding stay distinct entries in the
    // log: "rescue true" is not "rescue false".
    void Rescue(bool b) { g_heard.push_back(std::string("rescue ") + (b ? "true" : "false")); }
    void Fail() { g_heard.push_back("fail"); }
    void Tool(bool b) { g_heard.push_back(std::string("tool ") + (b ? "true" : "false")); }
    void Click() { g_heard.push_back("click"); }
    void Help(bool b) { g_heard.push_back(std::string("help ") + (b ? "true" : "false")); }
};

// Fixture that owns one engine running the real game scene. A test calls Play or
// PlayPastTheDialogs first, since ui and ops are null until then. Both point into the loaded
// scene, so after an operation that loads a scene they must not be used until Play has run again.
class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These values are process-wide and survive from one test to the next, so each test starts
        // by putting them back.
        g_heard.clear();
        // While bInit is true a newly enabled message component does not register itself. Without
        // this reset the scene of a second test would come up with Instance still null.
        BubbleInfoUGUI::bInit = false;
        BubbleInfoUGUI::Instance = nullptr;
        // Null stands for "no video ready": Watch then shows the floating message. A test that
        // wants a video to play installs its own function.
        HudAds::showRewardVideo = nullptr;
        Constants::isSteeringWheel = Constants::isSteerButton = Constants::isSteertilt = false;
    }
    void TearDown() override {
        // The scene goes first, so its components shut down while the process-wide state is still
        // as the test left it. The reward function is dropped afterwards because a test's lambda
        // captures that test's locals by reference and must not outlive them.
        engine.reset();
        HudAds::showRewardVideo = nullptr;
        // Process-wide choices must not leak into later tests.
        Constants::isSteeringWheel = Constants::isSteerButton = Constants::isSteertilt = false;
    }
    void Play(int level, int width = 1280, int height = 720) {
        // The old engine must be gone before the new one is built. The assignment on the next line
        // alone would construct the second engine while the first was still alive.
        engine.reset();
        engine = std::make_unique<Engine>();
        Screen::SetSize(width, height);
        RegisterGameScenes();
        // Stored before Start, because the scene takes its level from this number while it loads.
        Prefs::SetInt("levelno", level);
        engine->Start(kGameScene);
        engine->ActiveScene()->Create("ear")->AddComponent<HubEar>();
        // One frame lets the scene settle before the components are looked up. The ASSERT below
        // needs a function that returns void, which is why Play hands its results over through the
        // members.
        Step();
        ui = Find<UIManager>();
        ops = Find<Generic_UI_Controllers>();
        ASSERT_TRUE(ui && ops);
        // Drops whatever was raised while the scene loaded, so a test that goes straight on starts
        // from an empty log.
        g_heard.clear();
    }
    // The level with its objective dismissed and a steering chosen: no dialog left up.
    void PlayPastTheDialogs(int level, int width = 1280, int height = 720) {
        Play(level, width, height);
        // The order matters: the first ObjectiveOk of a load opens the how-to-play dialog, and
        // SwitchSteer then closes it by choosing mode 2, the steering buttons. Anything these two
        // raise stays in g_heard, so a test that compares the log clears it again.
        ops->ObjectiveOk();
        ops->SwitchSteer(2);
    }
    void Step() { engine->Step(1.0 / 60); }
    // Looks an object up by the name UIManager lists it under, which can differ from its path in
    // the scene. An unknown name is reported as a test failure and gives null.
    SceneObject* Field(const std::string& name) {
        for (auto& [n, o] : ui->Referenced())
            if (n == name) return o;
        ADD_FAILURE() << "no field " << name;
        return nullptr;
    }
    // Reads the object's own flag, not that of its parents: a child of a hidden panel can count as
    // shown. Tests that care about real visibility ask for ActiveInHierarchy. The name must be a
    // listed one, as the result is dereferenced here.
    bool Shown(const std::string& name) { return Field(name)->ActiveSelf(); }
    // Clicks a control through the event system, as a player's mouse would.
    void Click(SceneObject* control) {
        ASSERT_TRUE(control);
        ASSERT_TRUE(control->ActiveInHierarchy()) << control->Name();
        Vec2 p = control->GetComponent<RectTransform>()->ScreenCenter();
        // Checked before the press so that a covered control fails with the name of what covers
        // it. Otherwise the click would go to the covering object and the test would fail later
        // for a less obvious reason.
        EventSystem::Hit hit = EventSystem::Raycast(p);
        ASSERT_EQ(hit.handler, control) << control->Name() << " is covered by "
                                        << (hit.graphic ? hit.graphic->Owner().Name() : std::string("nothing"));
        InputFeed::SetMousePosition(p);
        // Press and release fall in separate frames, so the event system sees both changes. A
        // click therefore costs two frames, about 0.033 s, which counts in tests that measure
        // time.
        InputFeed::SetMouseButton(0, true);
        Step();
        InputFeed::SetMouseButton(0, false);
        Step();
    }
    Rect DialogBoxRect() { return Control("ObjectiveDialoge/Box")->GetComponent<RectTransform>()->ScreenRect(); }
    // Paths are relative to the main canvas. Hidden objects are found as well, which the tests use
    // to reach buttons inside closed dialogs.
    SceneObject* Control(const std::string& path) { return engine->ActiveScene()->Find("MainCanvas/" + path); }

    std::unique_ptr<Engine> engine;
    UIManager* ui = nullptr;
    Generic_UI_Controllers* ops = nullptr;
};

TEST_F(HudTest, TheSceneStartsWithTheDrivingControlsAndOnlyTheObjectiveUp) {
    Play(1);
    for (const char* n : {"VehicleControls", "SteerButtons", "BrakeButton", "ObjectiveDialoge"}) EXPECT_TRUE(Shown(n)) << n;
    for (const char* n : {"SteeringWheel", "VehicleToolControls", "HowToPlayDialoge", "PauseDialoge", "GameCompleteDialoge",
                          "GameCompleteDialoge2", "GameFailDialoge", "RateUsDialoge", "helpScreen", "revivePanel"})
        EXPECT_FALSE(Shown(n)) << n;
    // The first child holds the truck's tools and the second the excavator's. The set-up marks one
    // of them active while the parent panel stays hidden, so ActiveSelf is true and
    // ActiveInHierarchy is false.
    SceneObject* tools = Field("VehicleToolControls");
    ASSERT_EQ(tools->transform.ChildCount(), 2);
    // The set-up has picked the truck's tools, which wait for tool mode.
    EXPECT_TRUE(tools->transform.GetChild(0)->Owner().ActiveSelf());
    EXPECT_FALSE(tools->transform.GetChild(0)->Owner().ActiveInHierarchy());
    EXPECT_FALSE(tools->transform.GetChild(1)->Owner().ActiveSelf());
    // A reference that was never bound would otherwise show up only when some handler first used
    // it.
    for (auto& [n, o] : ui->Referenced()) EXPECT_TRUE(o) << n;
}

TEST_F(HudTest, TheObjectivePausesUntilItsOkAndOnlyTheFirstOkOpensHowToPlay) {
    Play(1);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_EQ(ui->objectiveDialogeText->text, "Park the Dumper truck on contruction site.");
    Click(Control("ObjectiveDialoge/Box/ObjectiveOk"));
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FALSE(Shown("ObjectiveDialoge"));
    EXPECT_EQ(ui->objectiveDialogeText->text, "");
    EXPECT_TRUE(Shown("HowToPlayDialoge"));
    EXPECT_EQ(g_heard, (std::vector<std::string>{"click"}));
    // The second objective of the load: a second show replaces the text and keeps the pause.
    EventManager::ObjectiveDialogeEvent.Raise(true, "first");
    // The how-to-play dialog from the first OK is still up here. The text and the pause take
    // effect at once all the same, without waiting for the objective's own turn on screen.
    EventManager::ObjectiveDialogeEvent.Raise(true, "Now drop all sands here");
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_EQ(ui->objectiveDialogeText->text, "Now drop all sands here");
    // Hides the how-to-play dialog left by the first OK. The check after the next OK then proves
    // that a second OK does not open it again.
    EventManager::HowToplayDialogeEvent.Raise(false);
    ops->ObjectiveOk();
    EXPECT_FALSE(Shown("HowToPlayDialoge"));
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    // Hiding resumes even when something else paused the game.
    EventManager::ObjectiveDialogeEvent.Raise(true, "x");
    // Two separate causes of a pause are now in force. Hiding the objective sets the time scale to
    // 1 outright: pauses are not counted, and no earlier scale is restored.
    ops->GamePause(true);
    EventManager::ObjectiveDialogeEvent.Raise(false, "ignored");
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(ui->objectiveDialogeText->text, "");
}

TEST_F(HudTest, EveryObjectiveFitsItsDialog) {
    Play(1);
    Text* t = ui->objectiveDialogeText.Get();
    // The box is taken as its local rectangle and the text at its own font size, so the comparison
    // is in canvas units and does not depend on the window.
    Rect box = t->GetRect()->LocalRect();
    // The two texts outside the numbered levels: the one shown part way through a level and the
    // free mode's. Levels 1 to 10 are added below, and a new level needs the loop's upper bound
    // raised.
    std::vector<std::string> texts{"Now drop all sands here", LevelManager::Row(LevelManager::kFreeModeLevel).objective};
    for (int level = 1; level <= 10; ++level) texts.push_back(LevelManager::Row(level).objective);
    for (auto& text : texts) {
        Font::Extent e = Font::Default().Measure(text, t->fontSize);
        EXPECT_LE(e.width, box.width) << text;
        EXPECT_LE(e.height, box.height) << text;
    }
    // And the dialog itself fits a 4:3 window, the narrowest the game runs in.
    Screen::SetSize(1024, 768);
    // Read without a frame in between, so the rectangle has to follow the new window size
    // immediately. The 0.01 pixel on the right edge allows for rounding in the scaling.
    Rect r = DialogBoxRect();
    EXPECT_GE(r.x, 0);
    EXPECT_LE(r.x + r.width, 1024.01f);
}

TEST_F(HudTest, ToolModeSwitchesThePanelsAndRaisesTheHelpScreenOncePerLoad) {
    PlayPastTheDialogs(1);
    // Off before it was ever on: the driving controls, and the help still to come.
    EventManager::SwitchToolControlsEvent.Raise(false);
    EXPECT_TRUE(Shown("VehicleControls"));
    EXPECT_FALSE(ui->HelpScreenDone());
    // Choosing a tool turns its child on but does not turn the other one off, so both children
    // have their own flag set after this. The hidden parent keeps both off the screen.
    EventManager::ToolSelectEvent.Raise(1);
    SceneObject* tools = Field("VehicleToolControls");
    EXPECT_TRUE(tools->transform.GetChild(1)->Owner().ActiveSelf());
    EXPECT_FALSE(tools->transform.GetChild(1)->Owner().ActiveInHierarchy());  // not until tool mode
    EXPECT_TRUE(tools->transform.GetChild(0)->Owner().ActiveSelf());  // left as the set-up made it
    g_heard.clear();
    EventManager::SwitchToolControlsEvent.Raise(true);
    // The help is raised from inside the HUD's handling, before later listeners hear the switch.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"help true", "tool true"}));
    EXPECT_TRUE(Shown("helpScreen"));
    EXPECT_FALSE(Shown("VehicleControls"));
    EXPECT_TRUE(tools->transform.GetChild(1)->Owner().ActiveInHierarchy());
    ops->HelpScreenCross();
    EXPECT_FALSE(Shown("helpScreen"));
    // On, off and on again within the same load: the help was used up by the first switch, so none
    // of these brings it back.
    EventManager::SwitchToolControlsEvent.Raise(true);
    EventManager::SwitchToolControlsEvent.Raise(false);
    EXPECT_TRUE(Shown("VehicleControls"));
    EXPECT_FALSE(Shown("VehicleToolControls"));
    EventManager::SwitchToolControlsEvent.Raise(true);
    EXPECT_FALSE(Shown("helpScreen"));
    // A new load shows it again.
    PlayPastTheDialogs(1);
    EventManager::SwitchToolControlsEvent.Raise(true);
    EXPECT_TRUE(Shown("helpScreen"));
}

TEST_F(HudTest, SteeringChoicesLayOutTheControlsAndSetTheFlags) {
    // One row per steering mode. wheel, buttons, anchor, pivot and pos are compared only when
    // layout is true. The flags and the mark are checked for every row.
    struct Case {
        int mode;
        bool wheel, buttons, wheelFlag, buttonFlag, tiltFlag;
        int mark;  // 0 steer, 1 buttons, 2 tilt
        bool layout;
        Vec2 anchor, pivot, pos;
    };
    // Mode 7 shows that the parts treat an unknown value differently: the flags and the selection
    // mark take it as tilt, while the layout ignores it. Its empty vectors are never read.
    const Case cases[] = {
        {1, true, false, true, false, false, 0, true, {1, 0}, {1, 0}, {-139.4f, 7}},
        {2, false, true, false, true, false, 1, true, {1, 0}, {1, 0}, {-139.4f, 7}},
        {3, false, false, false, false, true, 2, true, {0, 0}, {0, 0}, {50, 7}},
        {7, false, false, false, false, true, 2, false, {}, {}, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Play(1);
        ops->ObjectiveOk();
        // Start from a layout no mode gives, to see which modes move it.
        auto* brake = Field("BrakeButton")->GetComponent<RectTransform>();
        // An odd position such as (1, 2) cannot be confused with a real layout. If the brake still
        // has it afterwards the mode moved nothing; if it has changed, the mode placed it.
        brake->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {1, 2}, {110, 110});
        // Both steering controls are switched on, so tilt has to hide both to pass, and a mode
        // that leaves the layout alone must leave both on.
        Field("SteeringWheel")->SetActive(true);
        Field("SteerButtons")->SetActive(true);
        // The dialog has a button for each of the modes 1 to 3, named by the number, for example
        // SwitchSteer2. Any other value can be reached only by calling the operation.
        if (c.mode <= 3) {
            Click(Control("HowToPlayDialoge/Box/SwitchSteer" + std::to_string(c.mode)));
        } else {
            ops->SwitchSteer(c.mode);
        }
        EXPECT_FALSE(Shown("HowToPlayDialoge"));
        EXPECT_EQ(Constants::isSteeringWheel, c.wheelFlag);
        EXPECT_EQ(Constants::isSteerButton, c.buttonFlag);
        EXPECT_EQ(Constants::isSteertilt, c.tiltFlag);
        SceneObject* marks[3] = {ops->steerSelected.Get(), ops->buttonSelected.Get(), ops->tiltSelected.Get()};
        // Exactly one mark may be lit. Checking all three also catches a mark left over from an
        // earlier choice.
        for (int m = 0; m < 3; ++m) EXPECT_EQ(marks[m]->ActiveSelf(), m == c.mark) << m;
        if (c.layout) {
            EXPECT_EQ(Shown("SteeringWheel"), c.wheel);
            EXPECT_EQ(Shown("SteerButtons"), c.buttons);
            EXPECT_EQ(brake->AnchorMin(), c.anchor);
            EXPECT_EQ(brake->AnchorMax(), c.anchor);
            EXPECT_EQ(brake->Pivot(), c.pivot);
            EXPECT_NEAR(brake->AnchoredPosition().x, c.pos.x, 1e-4f);
            EXPECT_NEAR(brake->AnchoredPosition().y, c.pos.y, 1e-4f);
        } else {
            EXPECT_TRUE(Shown("SteeringWheel"));
            EXPECT_TRUE(Shown("SteerButtons"));
            EXPECT_EQ(brake->AnchoredPosition(), (Vec2{1, 2}));
        }
    }
    // A value of 0 or 4 leaves the layout alone too.
    Play(1);
    // Raised straight on the hub, past the operation, with values just outside 1 to 3. The scene
    // must keep its starting layout, which is buttons on and wheel off.
    EventManager::SwitchSteerControlEvent.Raise(static_cast<eSteerControlType>(0));
    EventManager::SwitchSteerControlEvent.Raise(static_cast<eSteerControlType>(4));
    EXPECT_TRUE(Shown("SteerButtons"));
    EXPECT_FALSE(Shown("SteeringWheel"));
}

TEST_F(HudTest, TheBrakeButtonStaysOnScreenAtEveryLayoutAndWindow) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{2340, 1080}, std::pair{1080, 2340}}) {
        Play(1, w, h);
        ops->ObjectiveOk();
        // The modes follow one another in the same scene, so each layout is also tested as a
        // change from the one before.
        for (int mode : {1, 2, 3}) {
            ops->SwitchSteer(mode);
            for (const char* path : {"VehicleControls/BreakPressed", "VehicleControls/RacePressed", "VehicleControls/ReversePressed"}) {
                SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " mode " + std::to_string(mode) + " " + path);
                SceneObject* b = Control(path);
                Rect r = b->GetComponent<RectTransform>()->ScreenRect();
                EXPECT_GE(r.x, 0);
                EXPECT_LE(r.x + r.width, static_cast<float>(w) + 0.01f);
                // The edges are checked sideways only. The raycast covers the rest: the button's
                // centre must be on screen, and nothing may lie over it.
                EXPECT_EQ(EventSystem::Raycast(r.Center()).handler, b);
            }
        }
    }
}

// Every control a player can reach in each layout, at desktop windows and at phone sizes: the
// smaller ones shrink the canvas's units but not the axle buttons, which sit in screen pixels.
TEST_F(HudTest, NoTwoReachableControlsOverlapInAnyLayout) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{2340, 1080}, std::pair{1600, 1200}, std::pair{1280, 576},
                        std::pair{1024, 576}, std::pair{800, 600}, std::pair{1600, 720}}) {
        Play(1, w, h);
        ops->ObjectiveOk();
        struct Layout {
            const char* name;
            std::function<void()> set;
        };
        // The entries build on each other and must run in this order. "excavator tools" relies on
        // the tool mode that "truck tools" switched on, and the help screen closed there does not
        // return within the load.
        const Layout layouts[] = {
            {"wheel", [&] { ops->SwitchSteer(1); }},
            {"buttons", [&] { ops->SwitchSteer(2); }},
            {"tilt", [&] { ops->SwitchSteer(3); }},
            {"truck tools", [&] { EventManager::ToolSelectEvent.Raise(0); EventManager::SwitchToolControlsEvent.Raise(true); ops->HelpScreenCross(); }},
            {"excavator tools", [&] {
                 // Selecting the excavator leaves the truck's tools active, so they are hidden by
                 // hand here. Otherwise both sets would be measured on top of each other.
                 Field("VehicleToolControls")->transform.GetChild(0)->Owner().SetActive(false);
                 EventManager::ToolSelectEvent.Raise(1);
             }},
        };
        for (auto& l : layouts) {
            l.set();
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " " + l.name);
            std::vector<std::pair<std::string, Rect>> controls;
            std::vector<SceneObject*> all;
            engine->ActiveScene()->CollectObjects(all);
            for (SceneObject* o : all) {
                if (!o->ActiveInHierarchy() || !SceneObject::Find("MainCanvas") ||
                    !o->transform.IsChildOf(SceneObject::Find("MainCanvas")->transform))
                    continue;
                bool control = false;
                // A control is any object with at least one component that handles the pointer,
                // whatever its concrete class, so new kinds of button are covered without a change
                // here.
                for (auto& c : o->Components()) control |= dynamic_cast<PointerHandler*>(c.get()) != nullptr;
                if (!control) continue;
                Rect r = o->GetComponent<RectTransform>()->ScreenRect();
                EXPECT_GE(r.x, -0.01f) << o->Name();
                EXPECT_GE(r.y, -0.01f) << o->Name();
                EXPECT_LE(r.x + r.width, static_cast<float>(w) + 0.01f) << o->Name();
                EXPECT_LE(r.y + r.height, static_cast<float>(h) + 0.01f) << o->Name();
                controls.push_back({o->Name(), r});
            }
            // Guards against an empty pass: if the search found nothing, the pair loop below would
            // have nothing to compare and would succeed.
            EXPECT_GT(controls.size(), 6u);
            for (size_t i = 0; i < controls.size(); ++i)
                for (size_t j = i + 1; j < controls.size(); ++j) {
                    const Rect& a = controls[i].second;
                    const Rect& b = controls[j].second;
                    // The comparisons are strict, so controls that merely touch are allowed. With
                    // one from x 0 to 100 and the next starting at 100, 100 < 100 is false and
                    // there is no overlap.
                    bool overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
                    EXPECT_FALSE(overlap) << controls[i].first << " and " << controls[j].first;
                }
        }
    }
}

// Every control of the HUD (not of a dialog) with its name, as the pointer would try it.
std::vector<SceneObject*> HudControls(Scene& scene, const std::vector<SceneObject*>& dialogs) {
    std::vector<SceneObject*> all, out;
    scene.CollectObjects(all);
    SceneObject* main = scene.Find("MainCanvas");
    for (SceneObject* o : all) {
        if (!o->ActiveInHierarchy() || !o->transform.IsChildOf(main->transform)) continue;
        bool inDialog = false;
        for (SceneObject* d : dialogs) inDialog |= o->transform.IsChildOf(d->transform);
        if (inDialog) continue;
        // Stops at the first handler, so an object with several pointer components is listed once.
        for (auto& c : o->Components())
            if (dynamic_cast<PointerHandler*>(c.get())) {
                out.push_back(o);
                break;
            }
    }
    return out;
}

TEST_F(HudTest, EveryDialogBlocksTheHudFromTheMomentItIsShownPopInIncluded) {
    // show raises the event that brings the dialog up, the same way the game does, so the dialog
    // passes through the HUD controller and its one-at-a-time rule.
    struct Case {
        const char* dialog;
        std::function<void()> show;
    };
    const Case cases[] = {
        {"ObjectiveDialoge", [] { EventManager::ObjectiveDialogeEvent.Raise(true, "Now drop all sands here"); }},
        {"HowToPlayDialoge", [] { EventManager::HowToplayDialogeEvent.Raise(true); }},
        {"helpScreen", [] { EventManager::ShowHelpScreenEvent.Raise(true); }},
        {"PauseDialoge", [] { EventManager::GamePauseEvent.Raise(true); }},
        {"GameCompleteDialoge", [] { EventManager::GameCompleteEvent.Raise(); }},
        {"GameFailDialoge", [] { EventManager::GameFailEvent.Raise(); }},
        {"revivePanel", [] { EventManager::RescueEvent.Raise(true); }},
        {"RateUsDialoge", [] { EventManager::RateUSEvent.Raise(); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        PlayPastTheDialogs(1);
        std::vector<SceneObject*> dialogs;
        // Dialogs are recognised by their field name. A new one whose name does not contain
        // "Dialoge" has to be added to this condition, or its buttons would count as part of the
        // HUD.
        for (auto& [n, o] : ui->Referenced())
            if (o && (n.find("Dialoge") != std::string::npos || n == "helpScreen" || n == "revivePanel")) dialogs.push_back(o);
        // Collected before the dialog appears, while the HUD is as the player last saw it. The
        // same points are then tried again under the dialog.
        auto controls = HudControls(*engine->ActiveScene(), dialogs);
        ASSERT_GT(controls.size(), 8u);
        c.show();
        ASSERT_TRUE(Shown(c.dialog));
        SceneObject* dialog = Field(c.dialog);
        for (SceneObject* control : controls) {
            // No frame is run between showing the dialog and this raycast, so the box is still at
            // zero scale. What has to take the hit is the dimmer around it, which does not pop in.
            EventSystem::Hit hit = EventSystem::Raycast(RectOf(control)->ScreenCenter());
            ASSERT_TRUE(hit.graphic) << control->Name();
            EXPECT_TRUE(hit.graphic->Owner().transform.IsChildOf(dialog->transform))
                << control->Name() << " is reachable under " << c.dialog << " (hit " << hit.graphic->Owner().Name() << ")";
        }
    }
    // A finished level stays stopped: pause and resume pressed during the pop-in reach nothing.
    PlayPastTheDialogs(1);
    EventManager::GameCompleteEvent.Raise();
    ASSERT_EQ(Time::TimeScale(), 0.0f);
    g_heard.clear();
    for (const char* path : {"GamePauseTrue", "PauseDialoge/Box/GamePauseFalse"}) {
        // The mouse is driven directly because Click would refuse both buttons: one is covered and
        // the other sits in a hidden dialog. The point of the check is that pressing there does
        // nothing.
        InputFeed::SetMousePosition(RectOf(Control(path))->ScreenCenter());
        InputFeed::SetMouseButton(0, true);
        Step();
        InputFeed::SetMouseButton(0, false);
        Step();
    }
    EXPECT_TRUE(g_heard.empty());
    EXPECT_FALSE(Shown("PauseDialoge"));
    EXPECT_EQ(Time::TimeScale(), 0.0f);
}

TEST_F(HudTest, OneDialogAtATimeTheLaterOneWaitsItsTurn) {
    // Level 3: the tool help comes a second after the objective, while the steering choice is up.
    Play(3);
    Click(Control("ObjectiveDialoge/Box/ObjectiveOk"));
    engine->RunSeconds(1.5);
    // The flag is set when the help is asked for, not when it becomes visible. It can therefore be
    // true here while the help still waits behind the how-to-play dialog.
    ASSERT_TRUE(ui->HelpScreenDone()) << "the level has switched to the tools";
    EXPECT_TRUE(Shown("HowToPlayDialoge"));
    EXPECT_FALSE(Shown("helpScreen"));
    Click(Control("HowToPlayDialoge/Box/SwitchSteer2"));
    EXPECT_FALSE(Shown("HowToPlayDialoge"));
    EXPECT_TRUE(Shown("helpScreen"));
    Click(Control("helpScreen/Box/HelpScreenCross"));
    EXPECT_FALSE(Shown("helpScreen"));

    // The rate-us prompt comes first at a completion (the bookkeeping hears it first); the
    // completion dialog follows once it is answered.
    PlayPastTheDialogs(1);
    // With this count stored, the completion brings up the rate-us prompt as well as its own
    // dialog, which gives two dialogs from a single event.
    Prefs::SetInt("rateuscount", 1);
    EventManager::GameCompleteEvent.Raise();
    EXPECT_TRUE(Shown("RateUsDialoge"));
    EXPECT_FALSE(Shown("GameCompleteDialoge"));
    Click(Control("RateUsDialoge/Box/RateUsLater"));
    EXPECT_TRUE(Shown("GameCompleteDialoge"));

    // Waiting dialogs come in the order asked; a hide of a waiting one drops it.
    PlayPastTheDialogs(1);
    // The pause dialog occupies the screen, so the two requests that follow have to wait.
    ops->GamePause(true);
    EventManager::RescueEvent.Raise(true);
    EventManager::RateUSEvent.Raise();
    EventManager::RateUSEvent.Raise();  // asked twice, waits once
    EXPECT_EQ(ui->WaitingDialogs(), (std::vector<SceneObject*>{Field("revivePanel"), Field("RateUsDialoge")}));
    EventManager::RescueEvent.Raise(false);
    EXPECT_EQ(ui->WaitingDialogs(), (std::vector<SceneObject*>{Field("RateUsDialoge")}));
    // Closing the shown dialog brings up the next in the queue. The revive panel was withdrawn
    // while it waited, so it is skipped and the rate-us prompt comes directly.
    ops->GamePause(false);
    EXPECT_FALSE(Shown("revivePanel"));
    EXPECT_TRUE(Shown("RateUsDialoge"));
    EXPECT_TRUE(ui->WaitingDialogs().empty());
}

// The needle drawn in the game scene turns about the dial's centre and its tip lies on the
// dial's drawn scale: lower left at no revs, straight up at half, lower right at the maximum.
TEST_F(HudTest, TheRevNeedleTurnsAboutTheDialsCentreAlongItsScale) {
    PlayPastTheDialogs(1);
    auto* gui = Find<GUIController>();
    CarController* car = Find<CarController>();
    ASSERT_TRUE(gui && car);
    SceneObject* dial = Control("Gauges/Dial");
    SceneObject* image = Control("Gauges/Dial/rpmNeedle/NeedleImage");
    ASSERT_TRUE(dial && image);
    Rect d = RectOf(dial)->ScreenRect();
    // On an oval dial the same angle would point at a different place on the drawn scale, and the
    // comparison below would mean nothing.
    ASSERT_NEAR(d.width, d.height, 0.5f) << "a round dial, so the scale's angles are the needle's";
    for (float share : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(share);
        car->SetEnabled(false);  // hold the revs where the test puts them
        car->engine.currentRpm = share * car->engine.maxRpm;
        // The needle is given two seconds to reach its reading before it is measured. The car
        // component is off, so the revs cannot move in the meantime.
        engine->RunSeconds(2.0);
        EXPECT_EQ(gui->maxRpm, car->engine.maxRpm);
        Vec3 pivot = image->transform.Position();
        EXPECT_NEAR(pivot.x, d.Center().x, 0.5f);
        EXPECT_NEAR(pivot.y, d.Center().y, 0.5f);
        // The tip: the top middle of the needle image.
        Rect local = RectOf(image)->LocalRect();
        // The tip is taken in the image's own space and then carried through its transform, so it
        // includes the turn of every parent.
        Vec3 tip = image->transform.TransformPoint({local.x + local.width * 0.5f, local.y + local.height, 0});
        Vec2 v{tip.x - d.Center().x, tip.y - d.Center().y};
        // The tip's distance from the centre as a share of the dial's radius: 0 is the centre and
        // 1 the outer edge.
        float along = v.Length() / (d.width * 0.5f);
        EXPECT_GT(along, 0.6f) << "reaches the ticks";
        EXPECT_LT(along, 0.9f) << "stays inside the ring";
        // The scale sweeps 270 degrees clockwise from 225. A share of 0 gives 225 degrees, 0.5
        // gives 90 and 1 gives -45. Comparing sine and cosine avoids trouble with equal angles
        // written differently, such as -45 and 315.
        float want = (225.0f - 270.0f * share) * kDeg2Rad;
        EXPECT_NEAR(v.x / v.Length(), std::cos(want), 0.02f);
        EXPECT_NEAR(v.y / v.Length(), std::sin(want), 0.02f);
    }
}

TEST_F(HudTest, TheCompletionDialogFollowsTheAdvancedLevelNumber) {
    struct Case {
        int level;
        const char* dialog;
    };
    // The bookkeeping is enabled first, so the handler reads the number it has advanced.
    for (Case c : {Case{4, "GameCompleteDialoge"}, Case{9, "GameCompleteDialoge"}, Case{10, "GameCompleteDialoge2"},
                   Case{31, "GameCompleteDialoge2"}}) {
        SCOPED_TRACE(c.level);
        Play(c.level);
        ops->ObjectiveOk();
        ops->SwitchSteer(2);  // one dialog at a time: the steering choice goes first
        EventManager::GameCompleteEvent.Raise();
        EXPECT_TRUE(Shown(c.dialog));
        // The two booleans add up as numbers, so 1 means that one dialog is up and the other is
        // not.
        EXPECT_EQ(Shown("GameCompleteDialoge") + Shown("GameCompleteDialoge2"), 1);
        EXPECT_EQ(Time::TimeScale(), 0.0f);
        // Restart after a completion starts the finished level again.
        ops->GameCompleteRestart();
        // The completion had already advanced the number, so the restart takes one off again: 4
        // became 5 and goes back to 4.
        EXPECT_EQ(Prefs::GetInt("levelno"), c.level);
        EXPECT_EQ(Time::TimeScale(), 1.0f);
    }
}

TEST_F(HudTest, PauseAndResumeClickStopTheMusicAndAskForAnAdvert) {
    PlayPastTheDialogs(2);
    g_heard.clear();
    auto* sm = Find<SoundManager>();
    ASSERT_TRUE(sm);
    AudioSource* music = sm->backGroundMusicSource.Get();
    AudioSource* general = sm->generalMusicSource.Get();
    ASSERT_TRUE(music && general);
    // Throws away sounds queued while the scene was set up, so the sizes checked later count just
    // this test's clicks.
    general->TakeOneShots();
    // The request counter is process-wide and is not reset between tests, so differences are
    // compared, not totals.
    int ads = HudAds::interstitialRequests;
    g_heard.clear();
    Click(Control("GamePauseTrue"));
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_TRUE(Shown("PauseDialoge"));
    EXPECT_EQ(g_heard, (std::vector<std::string>{"click"}));
    EXPECT_EQ(HudAds::interstitialRequests, ads + 1);
    EXPECT_EQ(HudAds::lastDelay, 0.5f);
    ASSERT_EQ(general->PendingOneShots().size(), 1u);  // the click went out before the stop
    EXPECT_EQ(general->PendingOneShots()[0].clip, "click");
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_FALSE(general->IsPlaying());
    Click(Control("PauseDialoge/Box/GamePauseFalse"));
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FALSE(Shown("PauseDialoge"));
    EXPECT_EQ(HudAds::interstitialRequests, ads + 1);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(general->IsPlaying());
    // Two clicks in one frame overlap; a resume without a pause starts both sources.
    general->TakeOneShots();
    EventManager::ClickSoundEvent.Raise();
    EventManager::ClickSoundEvent.Raise();
    EXPECT_EQ(general->PendingOneShots().size(), 2u);
    // Both sources are stopped by hand, with no pause before. The resume event must start them
    // anyway, so it cannot depend on remembering what a pause stopped.
    music->Stop();
    general->Stop();
    EventManager::GamePauseEvent.Raise(false);
    EXPECT_TRUE(music->IsPlaying() && general->IsPlaying());
    // The stored sound setting plays no part.
    Prefs::SetInt("sound", 1);
    EventManager::ClickSoundEvent.Raise();
    // The two earlier clicks are still in the queue, as nothing has taken them, so the third makes
    // 3.
    EXPECT_EQ(general->PendingOneShots().size(), 3u);
}

TEST_F(HudTest, TheReviveOfferWatchesOrRefusesWithEitherMachine) {
    struct Case {
        int machine;
        bool watched;
        std::vector<std::string> heard;
    };
    // The machine's index decides which revive event is raised, and the revival comes before the
    // panel is hidden. A video closed early raises nothing at all.
    const Case cases[] = {
        {0, true, {"revive", "rescue false"}},
        {1, true, {"revive2", "rescue false"}},
        {1, false, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.machine) + (c.watched ? " watched" : " closed early"));
        PlayPastTheDialogs(1);
        // Silence is set up first, so that the return to full volume after a watched video can be
        // seen. A video closed early has to leave it at 0.
        AudioListener::SetVolume(0);
        EventManager::RescueEvent.Raise(true);
        ASSERT_TRUE(Shown("revivePanel"));
        VehicleManager::currentVehicleIndex = c.machine;
        // Stands in for the advert and answers at once, inside Watch itself, so all effects can be
        // checked without running a frame.
        HudAds::showRewardVideo = [&](HudAds::OnCloseAdCallback cb) { cb(c.watched); };
        g_heard.clear();
        // A value that is neither paused nor full speed: if Watch wrote 0 or 1 to the time scale,
        // the check below would notice. It is put back to 1 before the next case.
        Time::SetTimeScale(0.5f);
        ops->Watch();
        EXPECT_EQ(g_heard, c.heard);
        EXPECT_EQ(Shown("revivePanel"), !c.watched);
        EXPECT_EQ(AudioListener::Volume(), c.watched ? 1.0f : 0.0f);
        EXPECT_EQ(Time::TimeScale(), 0.5f);
        Time::SetTimeScale(1);
    }
}

TEST_F(HudTest, NoVideoReadyShowsTheMessageAndKeepsTheOfferUp) {
    PlayPastTheDialogs(1);
    EventManager::RescueEvent.Raise(true);
    g_heard.clear();
    ops->Watch();
    EXPECT_TRUE(g_heard.empty());
    EXPECT_TRUE(Shown("revivePanel"));
    ASSERT_TRUE(BubbleInfoUGUI::Instance);
    EXPECT_EQ(BubbleInfoUGUI::Instance->m_Text->text, "VIDEO IS NOT READY!");
    EXPECT_TRUE(BubbleInfoUGUI::Instance->m_Text->Owner().ActiveSelf());
}

// Where the measured text of the message is drawn now, in screen pixels.
Rect DrawnText(const Text& t) {
    // The measured text, not the whole text box, which may be larger. Two opposite corners are
    // enough as long as the text is not rotated.
    Rect local = t.TextRect();
    Vec3 a = t.GetTransform().TransformPoint({local.x, local.y, 0});
    Vec3 b = t.GetTransform().TransformPoint({local.x + local.width, local.y + local.height, 0});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

// The message's whole rise covers no control, and least of all the WATCH VIDEO just pressed.
TEST_F(HudTest, TheFloatingMessageRisesWhereItCoversNoControl) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{800, 600}, std::pair{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        BubbleInfoUGUI::bInit = false;  // a new process for each size: the message registers again
        BubbleInfoUGUI::Instance = nullptr;
        PlayPastTheDialogs(1, w, h);
        EventManager::RescueEvent.Raise(true);
        Click(Control("revivePanel/Box/Watch"));  // no video is ready
        ASSERT_TRUE(BubbleInfoUGUI::Instance);
        const Text& text = *BubbleInfoUGUI::Instance->m_Text;
        ASSERT_EQ(text.text, "VIDEO IS NOT READY!");
        Rect start = DrawnText(text);
        // Stops just short of the hide at 1.05 s. The click's own frames add at most 0.033 s,
        // which makes about 0.98 s, so the message is still up and close to its highest point.
        engine->RunSeconds(0.95);
        ASSERT_TRUE(text.Owner().ActiveSelf());
        Rect end = DrawnText(text);
        EXPECT_GT(end.y, start.y + 40) << "it rises";
        // The area swept by the whole rise, from the bottom of the text at the start to its top at
        // the end. The text moves upwards only, so the starting x and width hold throughout.
        Rect path{start.x, start.y, start.width, end.y + end.height - start.y};
        EXPECT_GE(path.x, 0);
        EXPECT_GE(path.y, 0);
        EXPECT_LE(path.x + path.width, static_cast<float>(w));
        EXPECT_LE(path.y + path.height, static_cast<float>(h));
        std::vector<SceneObject*> all;
        engine->ActiveScene()->CollectObjects(all);
        int controls = 0;
        // Goes through the whole scene, not just the main canvas, because a control on any canvas
        // could be covered.
        for (SceneObject* o : all) {
            if (!o->ActiveInHierarchy()) continue;
            bool control = false;
            for (auto& c : o->Components()) control |= dynamic_cast<PointerHandler*>(c.get()) != nullptr;
            if (!control) continue;
            ++controls;
            Rect r = RectOf(o)->ScreenRect();
            EXPECT_FALSE(path.Overlaps(r)) << "over " << o->Name();
        }
        EXPECT_GT(controls, 8);
    }
}

TEST_F(HudTest, RefusingTheOfferHidesItBeforeTheFailureAndRestoresTheSound) {
    PlayPastTheDialogs(1);
    AudioListener::SetVolume(0);
    EventManager::RescueEvent.Raise(true);
    int ads = HudAds::interstitialRequests;
    g_heard.clear();
    Click(Control("revivePanel/Box/CancelWatch"));
    // The offer is withdrawn first and the failure raised second. Dialogs are shown one at a time,
    // so the failure dialog finds the screen free and appears at once.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"rescue false", "fail"}));
    EXPECT_FALSE(Shown("revivePanel"));
    EXPECT_TRUE(Shown("GameFailDialoge"));
    EXPECT_EQ(AudioListener::Volume(), 1.0f);
    EXPECT_EQ(HudAds::interstitialRequests, ads + 1);
    EXPECT_EQ(Time::TimeScale(), 0.0f);  // paused by the level flow
}

TEST_F(HudTest, LeavingTheSceneWithTheOfferUpDoesNotLeaveLaterScenesSilent) {
    Play(1);
    ops->ObjectiveOk();
    AudioListener::SetVolume(0);  // what the water zone does
    EventManager::RescueEvent.Raise(true);
    ops->MainMenu();
    // The operation only asks for the new scene; the change takes place in the next frame.
    Step();
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
    EXPECT_EQ(AudioListener::Volume(), 1.0f);
}

TEST_F(HudTest, RateUsAnswersAndRescueFalseOnlyHide) {
    PlayPastTheDialogs(1);
    Prefs::SetInt("rateuscount", 4);
    // Both answers are raised with no prompt on screen. They must neither open anything nor touch
    // the stored count, which is still 4 when it is read further down.
    EventManager::RateUSNotNowEvent.Raise();
    EventManager::RateUSLikeitEvent.Raise();
    EventManager::RescueEvent.Raise(false);
    EXPECT_FALSE(Shown("RateUsDialoge"));
    EXPECT_FALSE(Shown("revivePanel"));
    EventManager::RateUSEvent.Raise();
    EXPECT_TRUE(Shown("RateUsDialoge"));
    Click(Control("RateUsDialoge/Box/RateUsLater"));
    EXPECT_FALSE(Shown("RateUsDialoge"));
    EXPECT_EQ(Prefs::GetInt("rateuscount"), 4);
    EventManager::RateUSEvent.Raise();
    Click(Control("RateUsDialoge/Box/RateUsOk"));
    EXPECT_FALSE(Shown("RateUsDialoge"));
    // Accepting stores -1 in place of the count, whereas "later" left the 4 alone.
    EXPECT_EQ(Prefs::GetInt("rateuscount"), -1);
}

TEST_F(HudTest, TheToolToggleKeepsItsOwnState) {
    PlayPastTheDialogs(1);
    g_heard.clear();
    Click(Control("SwitchControls"));
    Click(Control("helpScreen/Box/HelpScreenCross"));  // the first switch brought up the help
    Click(Control("SwitchControls"));
    Click(Control("SwitchControls"));
    // The toggle starts at off and flips on each press: true, false, true. Closing the help in
    // between raises its own event but does not disturb that sequence.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"help true", "tool true", "help false", "tool false", "tool true"}));
}

TEST_F(HudTest, RestartNextLevelAndMainMenuReloadAtFullSpeed) {
    struct Case {
        const char* op;
        int stored, expectStored, scene;
    };
    // Restarting after a completion steps back one level, so 11 becomes 10. The other operations
    // load with the stored number as it is. The last column is the scene index expected after the
    // load.
    for (Case c : {Case{"GameRestart", 5, 5, 3}, Case{"NextLevel", 6, 6, 3}, Case{"GameCompleteRestart", 11, 10, 3},
                   Case{"GameCompleteRestart", 32, 31, 3}, Case{"MainMenu", 2, 2, 0}}) {
        SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.stored));
        Play(1);
        Prefs::SetInt("levelno", c.stored);
        // Starting from a stopped game proves that each operation sets the speed back itself.
        // Otherwise the next scene would load frozen.
        Time::SetTimeScale(0);
        LogCapture log;
        // Looked up and called by name, so the check also covers the operation's entry in the
        // registry.
        const OpEntry* e = OperationRegistry::Find("Generic_UI_Controllers", c.op);
        ASSERT_TRUE(e);
        e->invoke(*ops, {});
        EXPECT_EQ(Time::TimeScale(), 1.0f);
        EXPECT_EQ(Prefs::GetInt("levelno"), c.expectStored);
        if (std::string(c.op) == "GameCompleteRestart") {
            EXPECT_TRUE(log.Contains("level num : " + std::to_string(c.expectStored)));
        }
        Step();
        EXPECT_EQ(SceneManager::ActiveSceneIndex(), c.scene);
    }
}

TEST_F(HudTest, TheFloatingMessageRunsOnRealTimeWhilePaused) {
    Play(1);  // the objective has paused the game
    ASSERT_EQ(Time::TimeScale(), 0.0f);
    ASSERT_TRUE(BubbleInfoUGUI::Instance);
    Text* text = BubbleInfoUGUI::Instance->m_Text.Get();
    SceneObject& obj = text->Owner();
    BubbleInfoUGUI::s_ShowText("VIDEO IS NOT READY!");
    EXPECT_TRUE(obj.ActiveSelf());
    EXPECT_EQ(obj.transform.LocalPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(text->color.a, 1.0f);
    // The full rise is 80 units. After about half of the message's life it has covered less than
    // half the way, while the fade is nearly finished.
    engine->RunSeconds(0.5);
    EXPECT_GT(obj.transform.LocalPosition().y, 0.0f);
    EXPECT_LT(obj.transform.LocalPosition().y, 40.0f);  // slow first
    EXPECT_LT(text->color.a, 0.1f);                     // fades fast first
    // A second message half a second later restarts everything and cancels the first hide.
    BubbleInfoUGUI::s_ShowText("again");
    EXPECT_EQ(text->color.a, 1.0f);
    EXPECT_EQ(obj.transform.LocalPosition(), (Vec3{0, 0, 0}));
    // That is 1.2 s after the first message, whose hide would have come at 1.05 s. The text is
    // still up, so the second call cancelled it.
    engine->RunSeconds(0.7);  // past the first message's 1.05 s
    EXPECT_TRUE(obj.ActiveSelf());
    // Brings the second message to 1.07 s, just past its own end: it stands at the full height and
    // is hidden.
    engine->RunSeconds(0.37);
    EXPECT_NEAR(obj.transform.LocalPosition().y, 80.0f, 1e-3f);
    EXPECT_FALSE(obj.ActiveSelf());
    // It lives on a kept object: the next scene still shows messages.
    Find<Generic_UI_Controllers>()->MainMenu();
    Step();
    Step();
    BubbleInfoUGUI::s_ShowText("still here");
    EXPECT_TRUE(obj.ActiveSelf());
}

TEST_F(HudTest, OnlyTheFirstMessageComponentEverServes) {
    Play(1);
    BubbleInfoUGUI* first = BubbleInfoUGUI::Instance;
    ASSERT_TRUE(first);
    SceneObject* o = engine->ActiveScene()->Create("second");
    auto* second = o->AddComponent<BubbleInfoUGUI>();
    EXPECT_EQ(BubbleInfoUGUI::Instance, first);
    // The destruction takes effect in the following frame. Instance is then cleared while bInit
    // stays true, so the second component does not move up into the free place.
    SceneObject::Destroy(&first->Owner());
    Step();
    EXPECT_EQ(BubbleInfoUGUI::Instance, nullptr);
    BubbleInfoUGUI::s_ShowText("nobody");  // does nothing, and does not crash
    EXPECT_TRUE(BubbleInfoUGUI::bInit);
    (void)second;
}

TEST_F(HudTest, CounterIconsShowTheFirstPositiveCount) {
    Play(1);
    SceneObject* root = engine->ActiveScene()->Find("MainCanvas");
    // Called directly on a component of its own, so it does not matter whether this one is the
    // registered Instance.
    auto* bubble = root->AddComponent<BubbleInfoUGUI>();
    std::vector<SceneObject*> icons;
    for (int i = 0; i < 3; ++i) {
        SceneObject* icon = CreateUiObject(*engine->ActiveScene(), root, "Icon" + std::to_string(i), {0.5f, 0.5f},
                                           {0.5f, 0.5f}, {0, 0}, {60, 30});
        icon->AddComponent<CanvasGroup>();
        CreateUiObject(*engine->ActiveScene(), icon, "Count", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 30})
            ->AddComponent<Text>("", 20);
        // The icons start hidden, so any that is on afterwards was switched on by the call. It
        // also means the label has to be searched for with inactive children included.
        icon->SetActive(false);
        bubble->m_TextAndIcons.push_back(icon);
        icons.push_back(icon);
    }
    // Zero and negative counts both mean there is nothing to show.
    bubble->ShowTextAndIcon({0, -2, 0});
    for (auto* i : icons) EXPECT_FALSE(i->ActiveSelf());
    // Index 1 holds the first positive count, so it appears as "+5". The 2 behind it is also
    // positive but is left out, as one call shows a single icon.
    bubble->ShowTextAndIcon({0, 5, 2});
    EXPECT_FALSE(icons[0]->ActiveSelf());
    EXPECT_TRUE(icons[1]->ActiveSelf());
    EXPECT_FALSE(icons[2]->ActiveSelf());
    EXPECT_EQ(icons[1]->GetComponentInChildren<Text>(true)->text, "+5");
    // The icon stays for about two seconds: still on at 2.0 and off by 2.1. The objective has
    // paused the game, so this is real time as well.
    engine->RunSeconds(2.0);
    EXPECT_TRUE(icons[1]->ActiveSelf());
    engine->RunSeconds(0.1);
    EXPECT_FALSE(icons[1]->ActiveSelf());
}

TEST_F(HudTest, ThePopInWaitsASecondOfRealTimeAndKeepsTheDesignedScale) {
    Play(1);
    SceneObject* dialog = Field("GameFailDialoge");
    // The box pops in; the dimmer around it is there from the start.
    SceneObject* box = Control("GameFailDialoge/Box");
    ASSERT_TRUE(box->GetComponent<DelayShowObj>());
    // A scale other than 1 tells the two possibilities apart: the pop-in must return to the
    // designed size, not simply to 1.
    box->transform.SetLocalScale({2, 2, 1});
    ASSERT_EQ(Time::TimeScale(), 0.0f);
    dialog->SetActive(true);
    EXPECT_EQ(box->transform.LocalScale(), (Vec3{0, 0, 0}));
    engine->RunSeconds(0.95);
    EXPECT_EQ(box->transform.LocalScale(), (Vec3{0, 0, 0}));
    engine->RunSeconds(0.1);
    EXPECT_EQ(box->transform.LocalScale(), (Vec3{2, 2, 1}));
    // Hidden within its first second, then shown again: it still comes back at its designed size.
    dialog->SetActive(false);
    dialog->SetActive(true);
    // The box is hidden while its scale is still zero. If the designed size were read afresh at
    // each show, zero would be taken for it here and the dialog would never appear.
    engine->RunSeconds(0.3);
    dialog->SetActive(false);
    dialog->SetActive(true);
    EXPECT_EQ(box->transform.LocalScale(), (Vec3{0, 0, 0}));
    // The second is counted from the latest show. The 0.3 s spent before the hide is not credited.
    engine->RunSeconds(1.05);
    EXPECT_EQ(box->transform.LocalScale(), (Vec3{2, 2, 1}));
}

TEST_F(HudTest, TheFullMapPausesAndItsCloseResumesInEveryLevel) {
    Play(3);
    auto* map = Find<MapController>();
    ASSERT_TRUE(map);
    EXPECT_FALSE(map->minimapCanvas->ActiveSelf());  // level 3 plays without a mini-map
    ops->ObjectiveOk();
    ops->SwitchSteer(2);  // the how-to-play dialog covers the HUD until a choice
    g_heard.clear();
    Click(Control("zoom"));
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_FALSE(map->mainCanvas->ActiveSelf());
    EXPECT_TRUE(map->mapCamera->ActiveSelf());
    EXPECT_TRUE(map->crossBtn->ActiveSelf());
    // No play button can be pressed while it is up.
    EXPECT_EQ(EventSystem::Raycast(Control("GamePauseTrue")->GetComponent<RectTransform>()->ScreenCenter()).handler, nullptr);
    Click(map->crossBtn.Get());
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_TRUE(map->mainCanvas->ActiveSelf());
    // Closing the map turns the mini-map canvas on, even in this level, which began with it off.
    EXPECT_TRUE(map->minimapCanvas->ActiveSelf());
    EXPECT_FALSE(map->mapCamera->ActiveSelf());
    EXPECT_FALSE(map->crossBtn->ActiveSelf());
    // Closing resumes even a game another dialog paused.
    ops->GamePause(true);
    map->zoom();
    map->Cross();
    EXPECT_EQ(Time::TimeScale(), 1.0f);
}

TEST_F(HudTest, TheMiniMapFollowsTheActivatedMachineAndLeavesNoHandlerBehind) {
    Play(2);
    auto* mm = Find<MiniMapManager>();
    ASSERT_TRUE(mm && mm->target);
    SceneObject* machine = &SceneObject::Find("VehicleManager")->transform.GetChild(VehicleManager::currentVehicleIndex)->Owner();
    EXPECT_EQ(mm->target->FollowTarget(), machine);
    EXPECT_TRUE(machine->transform.Find("VMapPoint")->GetChild(0)->Owner().ActiveSelf());
    // The hub outlives the scene. After a reload the old manager must have unsubscribed and the
    // new one subscribed, which leaves the count unchanged; a forgotten handler would make it grow
    // by one per load.
    size_t handlers = EventManager::MiniMapTargetEvent.Count();
    ops->GameRestart();
    Step();
    EXPECT_EQ(EventManager::MiniMapTargetEvent.Count(), handlers);
}

TEST_F(HudTest, TheFrameTimeText) {
    struct Case {
        float dt;
        const char* text;
    };
    // The time is shown in milliseconds and the rate is its inverse: 0.0125 s gives 12.5 ms and 80
    // fps. A zero time has no inverse, so a dash takes the rate's place.
    for (Case c : {Case{1.0f / 60, "16.7 ms (60 fps)"}, Case{1.0f / 30, "33.3 ms (30 fps)"}, Case{0.0f, "0.0 ms (- fps)"},
                   Case{0.001f, "1.0 ms (1000 fps)"}, Case{0.0125f, "12.5 ms (80 fps)"}})
        EXPECT_EQ(FPSDisplay::Label(c.dt), c.text) << c.dt;
}

TEST_F(HudTest, TheFrameTimeOverlaySmoothsAndSizesWithTheScreen) {
    Play(1, 1920, 1080);
    ops->ObjectiveOk();
    // The scene's own display, hidden until F3.
    SceneObject* display = SceneObject::Find("FrameRateDisplay");
    ASSERT_TRUE(display);
    auto* fps = display->GetComponent<FPSDisplay>();
    ASSERT_TRUE(fps);
    // The display moves a tenth of the way to the current frame time in each frame, so 200 frames
    // leave practically nothing of the starting value.
    engine->RunFrames(200);
    // Finds the display's label by its wording among everything drawn in the last frame, and gives
    // null if it was not drawn. The pointer refers into the overlay's own list, so it is fetched
    // again after further frames.
    auto shownLabel = [] {
        const OverlayLabel* found = nullptr;
        for (auto& l : Overlay::LastFrame())
            if (l.text.find(" ms (") != std::string::npos) found = &l;
        return found;
    };
    EXPECT_FALSE(shownLabel()) << "off by default";
    // The key is held for one frame and then released, so the display sees one press and toggles
    // once.
    InputFeed::SetKey(Key::F3, true);
    engine->Step(1.0 / 60);
    InputFeed::SetKey(Key::F3, false);
    engine->RunFrames(3);
    ASSERT_TRUE(fps->shown);
    EXPECT_NEAR(fps->deltaTime, 1.0f / 60, 1e-5f);
    float before = fps->deltaTime;
    engine->Step(1.0 / 30);
    // One slow frame shifts the average by a tenth of the difference: from about 16.67 ms towards
    // 33.33 ms gives about 18.33 ms.
    EXPECT_NEAR(fps->deltaTime, before + (1.0f / 30 - before) * 0.1f, 1e-6f);
    engine->Step(1.0 / 60);
    const OverlayLabel* label = shownLabel();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->style.fontSize, 64);
    EXPECT_EQ(label->rect.height, 21.0f);
    EXPECT_EQ(label->rect.width, 1920.0f);
    EXPECT_EQ(label->style.textColor, (Color{0, 0, 0.5f, 1}));
    // Paused, the frame time falls towards zero.
    Time::SetTimeScale(0);
    // Each frame at zero time keeps nine tenths of the value, and 0.9 to the power 30 is about
    // 0.042. Even from the slightly raised start this ends near 0.046 of before, under the limit
    // of 0.05.
    engine->RunFrames(30);
    EXPECT_LT(fps->deltaTime, before * 0.05f);
    // F3 again hides it; and what it chose holds in the next scene.
    Time::SetTimeScale(1);
    InputFeed::SetKey(Key::F3, true);
    engine->Step(1.0 / 60);
    InputFeed::SetKey(Key::F3, false);
    engine->RunFrames(3);
    EXPECT_FALSE(shownLabel());
    InputFeed::SetKey(Key::F3, true);
    engine->Step(1.0 / 60);
    InputFeed::SetKey(Key::F3, false);
    SceneManager::LoadScene(kMainMenuScene);
    engine->RunFrames(5);
    // The very same object, not a new one of that name: it is kept across the load, and its shown
    // state with it.
    EXPECT_EQ(SceneObject::Find("FrameRateDisplay"), display);
    EXPECT_TRUE(shownLabel());
}

}  // namespace
}  // namespace pg
