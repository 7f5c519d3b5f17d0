// The event hub, the level table and set-up, machine activation and the end-of-level bookkeeping,
// on the real game scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"
#include "game/levelflow/EventManager.h"
#include "game/levelflow/Game_EndStatus_Manager.h"
#include "game/levelflow/LevelManager.h"
#include "game/levelflow/VehicleManager.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/Scenes.h"

using namespace pg;

namespace {

// Drives the event hub and the real game scene by raising events and stepping an engine, then
// compares what listeners, machines and preferences show with expected values. The hub tests use a
// tiny scene whose listeners append to this shared log, which is emptied before every test and
// between raises where a test needs a clean start. The game tests build an engine, store the level
// number, start the scene and add a recorder before the first step, because the level set-up
// raises its events during that step. A recorder added after the step would hear none of them.
std::vector<std::string> g_calls;

// A hub listener that records what it hears.
class Listener : public Behaviour {
    PG_COMPONENT(Listener)
public:
    explicit Listener(std::string n) : name(std::move(n)) {}
    std::string name;
    std::function<void()> onPause;
    // The subscription follows the enabled state. The handler built again in OnDisable has to
    // match this one by object and method, since neither method keeps a copy.
    void OnEnable() override { EventManager::GamePauseEvent.Subscribe(Event<bool>::Handler::Of<&Listener::Pause>(this)); }
    void OnDisable() override {
        EventManager::GamePauseEvent.Unsubscribe(Event<bool>::Handler::Of<&Listener::Pause>(this));
    }
    // Logs before it runs the hook, so whatever the hook raises appears after this call in the
    // log. The nested raise test relies on that order.
    void Pause(bool p) {
        g_calls.push_back(name + (p ? ":pause" : ":resume"));
        if (onPause) onPause();
    }
};

// Hears the events the level set-up raises.
class SetUpListener : public Behaviour {
    PG_COMPONENT(SetUpListener)
public:
    std::vector<std::string> objectives;
    std::vector<int> tools;
    // These count raises and ignore the bool the events carry, so a 1 means the event came once,
    // with either value.
    int sandScale = 0, stones = 0, upper = 0, rateUs = 0;
    void OnEnable() override {
        EventManager::ObjectiveDialogeEvent.Subscribe(Event<bool, std::string>::Handler::Of<&SetUpListener::Objective>(this));
        EventManager::ToolSelectEvent.Subscribe(Event<int>::Handler::Of<&SetUpListener::Tool>(this));
        EventManager::DumperSandScaleEvent.Subscribe(Event<>::Handler::Of<&SetUpListener::Sand>(this));
        EventManager::DumperStonesEvent.Subscribe(Event<bool>::Handler::Of<&SetUpListener::Stones>(this));
        EventManager::DumperUpperColliderEvent.Subscribe(Event<bool>::Handler::Of<&SetUpListener::Upper>(this));
        EventManager::RateUSEvent.Subscribe(Event<>::Handler::Of<&SetUpListener::RateUs>(this));
    }
    void OnDisable() override {
        EventManager::ObjectiveDialogeEvent.Unsubscribe(Event<bool, std::string>::Handler::Of<&SetUpListener::Objective>(this));
        EventManager::ToolSelectEvent.Unsubscribe(Event<int>::Handler::Of<&SetUpListener::Tool>(this));
        EventManager::DumperSandScaleEvent.Unsubscribe(Event<>::Handler::Of<&SetUpListener::Sand>(this));
        EventManager::DumperStonesEvent.Unsubscribe(Event<bool>::Handler::Of<&SetUpListener::Stones>(this));
        EventManager::DumperUpperColliderEvent.Unsubscribe(Event<bool>::Handler::Of<&SetUpListener::Upper>(this));
        EventManager::RateUSEvent.Unsubscribe(Event<>::Handler::Of<&SetUpListener::RateUs>(this));
    }
    // Notes the text when the dialog is asked to open; a raise with false leaves no entry. One
    // entry therefore means one opening.
    void Objective(bool show, std::string text) {
        if (show) objectives.push_back(text);
    }
    void Tool(int i) { tools.push_back(i); }
    void Sand() { ++sandScale; }
    void Stones(bool) { ++stones; }
    void Upper(bool) { ++upper; }
    void RateUs() { ++rateUs; }
};

class HubTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        // The order of creation matters: A is enabled before B, and the expected logs are written
        // in that order.
        SceneManager::Register({0, "Hub", {[this](Scene& s) {
                                    a = s.Create("a")->AddComponent<Listener>("A");
                                    b = s.Create("b")->AddComponent<Listener>("B");
                                    late = s.Create("late");
                                    late->AddComponent<Listener>("Late");
                                    // Switched off before the first step, so Late holds no
                                    // subscription and the hub lists two handlers until a test
                                    // activates it.
                                    late->SetActive(false);
                                }}});
        // A scene without listeners, so that any handler still counted after loading it must have
        // been left by scene 0.
        SceneManager::Register({1, "Empty", {[](Scene& s) { s.Create("nothing"); }}});
        engine.Start(0);
        engine.Step(0.02);
    }
    Engine engine;
    Listener *a = nullptr, *b = nullptr;
    SceneObject* late = nullptr;
};

}  // namespace

TEST_F(HubTest, HandlersRunInEnablingOrderAndReEnablingMovesToTheEnd) {
    EventManager::GamePauseEvent.Raise(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A:pause", "B:pause"}));
    // Disabling takes A out of the list and enabling appends it: A, B becomes B, then B, A.
    a->SetEnabled(false);
    a->SetEnabled(true);
    g_calls.clear();
    EventManager::GamePauseEvent.Raise(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"B:resume", "A:resume"}));
}

TEST_F(HubTest, AHandlerListedTwiceRunsTwiceAndOneUnsubscribeRemovesOne) {
    auto h = Event<bool>::Handler::Of<&Listener::Pause>(a);
    // A already subscribed itself when enabled, so the list becomes A, B, A and one raise logs A
    // twice.
    EventManager::GamePauseEvent.Subscribe(h);
    EventManager::GamePauseEvent.Raise(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A:pause", "B:pause", "A:pause"}));
    // Removes the later of the two equal entries: A, B, A becomes A, B. Removing the first would
    // leave B, A and fail the comparison below.
    EventManager::GamePauseEvent.Unsubscribe(h);
    g_calls.clear();
    EventManager::GamePauseEvent.Raise(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A:pause", "B:pause"}));
    // Unsubscribing what is not listed changes nothing.
    EventManager::GamePauseEvent.Unsubscribe(Event<bool>::Handler::Of<&Listener::Pause>(late->GetComponent<Listener>()));
    // Late is inactive and has no entry, so the handlers of A and B both stay.
    EXPECT_EQ(EventManager::GamePauseEvent.Count(), 2u);
}

TEST_F(HubTest, ARaiseCallsItsSnapshotAndAnObjectActivatedDuringItHearsOnlyTheNext) {
    // The hook changes the list in the middle of a raise. The running raise goes on with the A, B
    // it began with; the next one sees A, Late.
    a->onPause = [this] {
        b->SetEnabled(false);   // still called in this raise
        late->SetActive(true);  // subscribes now, hears the next raise
        a->onPause = nullptr;
    };
    EventManager::GamePauseEvent.Raise(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A:pause", "B:pause"}));
    g_calls.clear();
    EventManager::GamePauseEvent.Raise(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A:pause", "Late:pause"}));
}

TEST_F(HubTest, NestedRaiseRunsCompletelyBeforeTheOuterGoesOn) {
    int depth = 0;
    // The depth check lets just the first call raise again, otherwise A would call itself without
    // end. The outer raise logs A:pause, the inner one A:resume and B:resume, and then the outer
    // one goes on to B:pause.
    a->onPause = [&] {
        if (depth++ == 0) EventManager::GamePauseEvent.Raise(false);
    };
    EventManager::GamePauseEvent.Raise(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A:pause", "A:resume", "B:resume", "B:pause"}));
}

TEST_F(HubTest, NothingIsLeftAfterTheSceneUnloads) {
    EXPECT_EQ(EventManager::TotalHandlers(), 2u);
    EventManager::GameCompleteEvent.Raise();  // no listener: nothing happens
    // The handler count is read after a step, by which time the old scene has gone and its
    // listeners have unsubscribed.
    SceneManager::LoadScene(1);
    engine.Step(0.02);
    EXPECT_EQ(EventManager::TotalHandlers(), 0u);
    EventManager::GamePauseEvent.Raise(true);
    // The log was emptied in SetUp and no pause was raised before this one, so an empty log proves
    // that the raise reached nobody.
    EXPECT_TRUE(g_calls.empty());
}

// ---------------- the game scene ----------------

namespace {

// Holds one engine at a time. The lookups search the loaded scene by name at each call, so they
// need a started scene, and their pointers should not be kept across another start.
class GameSceneTest : public ::testing::Test {
protected:
    // A new engine (fresh preferences in memory) with the game's scenes.
    Engine& Fresh(uint32_t seed = 1) {
        // Destroys the old engine first. Assigning the new one directly would construct it while
        // the old one was still alive, and Engine::Get() serves a single current engine.
        engine.reset();
        EngineConfig cfg;
        cfg.seed = seed;
        engine = std::make_unique<Engine>(cfg);
        RegisterGameScenes();
        return *engine;
    }
    // Loads the game scene for a stored level number and runs its first frame.
    void Play(int level) {
        Fresh();
        // Has to follow Fresh, which starts with empty preferences, and precede the step in which
        // the set-up reads the number.
        Prefs::SetInt("levelno", level);
        engine->Start(kGameScene);
        listener = Engine::Get().ActiveScene()->Create("listener")->AddComponent<SetUpListener>();
        engine->Step(1.0 / 60);
    }
    // The child index is the machine number used throughout: 0 is the dumper truck, 1 the
    // excavator.
    SceneObject* Machine(int i) { return &SceneObject::Find("VehicleManager")->transform.GetChild(i)->Owner(); }
    RigidBody* Body(int i) { return Machine(i)->GetComponent<RigidBody>(); }
    LevelManager* Levels() { return SceneObject::Find("LevelManager")->GetComponent<LevelManager>(); }

    std::unique_ptr<Engine> engine;
    SetUpListener* listener = nullptr;
};

}  // namespace

TEST_F(GameSceneTest, LevelTable) {
    // One stored level number and what the set-up must make of it. The last three fields are how
    // often each dumper event is raised. The machine cannot be worked out from the totals: level 7
    // drives the excavator but counts its five tasks for the dumper.
    struct Case {
        int stored;
        const char* objective;
        int machine;  // -1: either
        int dumperTotal, excavatorTotal, total;
        int levelObject;  // -1: none
        int sand, stones, upper;
    };
    // Levels 1 to 10 use level object number minus one, so level 4 uses object 3; 11 and 31 both
    // play free mode and use none. The objective texts are compared whole, so their spelling has
    // to equal the game's strings.
    const Case cases[] = {
        {1, "Park the Dumper truck on contruction site.", 0, 1, 0, 1, 0, 0, 0, 0},
        {2, "Park the Excavator machine on contruction site.", 1, 0, 1, 1, 1, 0, 0, 0},
        {3, "Dig up the surface and pour it into dumper truck", 1, 0, 3, 3, 2, 0, 0, 1},
        {4, "Drive the dumper truck and dump the sand on another site.", 0, 2, 0, 2, 3, 1, 0, 0},
        {5, "Drive the dumper truck on construction site", 0, 1, 0, 1, 4, 0, 0, 0},
        {6, "Drive the Excavator on material collection site", 1, 0, 1, 1, 5, 0, 0, 0},
        {7, "Pick up Stone and put it into dumper truck.", 1, 5, 0, 5, 6, 0, 0, 1},
        {8, "Dump these stones on site", 0, 2, 0, 2, 7, 0, 1, 0},
        {9, "Park the dumper truck", 0, 1, 0, 1, 8, 0, 0, 0},
        {10, "Park the Excavator machine", 1, 0, 1, 1, 9, 0, 0, 0},
        {11, "Drive CareFully and Explore the dangerous track!", -1, 1000, 1000, 2000, -1, 0, 0, 0},
        {31, "Drive CareFully and Explore the dangerous track!", -1, 1000, 1000, 2000, -1, 0, 0, 0},
        // Below 1 plays level 1 and stores it, so that completing it advances to 2.
        {0, "Park the Dumper truck on contruction site.", 0, 1, 0, 1, 0, 0, 0, 0},
        {-3, "Park the Dumper truck on contruction site.", 0, 1, 0, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored level " + std::to_string(c.stored));
        Engine& e = Fresh();
        Prefs::SetInt("levelno", c.stored);
        // A static outlives each row's engine. Starting from a value other than zero is what gives
        // the check for 0 below its meaning.
        LevelManager::dumperTasks = 7;  // zeroed by the set-up
        e.Start(kGameScene);
        auto* l = e.ActiveScene()->Create("listener")->AddComponent<SetUpListener>();
        e.Step(1.0 / 60);
        // Asserted because the next line reads element 0. A failure here ends the whole test, so
        // the remaining rows do not run.
        ASSERT_EQ(l->objectives.size(), 1u);
        EXPECT_EQ(l->objectives[0], c.objective);
        EXPECT_EQ(LevelManager::dumperTotalTasks, c.dumperTotal);
        EXPECT_EQ(LevelManager::excavatorTotalTasks, c.excavatorTotal);
        EXPECT_EQ(LevelManager::totalTasks, c.total);
        EXPECT_EQ(LevelManager::dumperTasks, 0);
        EXPECT_EQ(Levels()->ActiveLevelObject(), c.levelObject);
        ASSERT_EQ(l->tools.size(), 1u);
        // Free mode may draw either machine, so those rows check just that the event, the current
        // index and the active object agree.
        if (c.machine >= 0) {
            EXPECT_EQ(l->tools[0], c.machine);
        }
        EXPECT_EQ(VehicleManager::currentVehicleIndex, l->tools[0]);
        EXPECT_TRUE(Machine(l->tools[0])->ActiveInHierarchy());
        EXPECT_EQ(Machine(l->tools[0])->Tag(), "Vehicle");
        EXPECT_EQ(l->sandScale, c.sand);
        EXPECT_EQ(l->stones, c.stones);
        EXPECT_EQ(l->upper, c.upper);
        // Free mode has no level object and so no start spot to compare with.
        if (c.levelObject >= 0) {
            Vec3 start = SceneObject::Find("LevelManager")->transform.GetChild(c.levelObject)->Find("vehiclepos")->Position();
            EXPECT_LT(Distance(Machine(l->tools[0])->transform.Position(), start), 1e-3f);
        }
        if (c.stored < 1) {
            EXPECT_EQ(Prefs::GetInt("levelno"), 1);
        }
        // The set-up resumes the game, then the objective dialog it opened pauses it again.
        EXPECT_FLOAT_EQ(Time::TimeScale(), 0.0f);
    }
}

// The draw depends on the engine's seed, so twelve seeds are tried and together they must yield
// both 0 and 1.
TEST_F(GameSceneTest, FreeModeDrawsBothMachinesAndLeavesThemWhereTheSceneHasThem) {
    std::set<int> drawn;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        Engine& e = Fresh(seed);
        Prefs::SetInt("levelno", 31);
        e.Start(kGameScene);
        SceneObject* vm = SceneObject::Find("VehicleManager");
        // Read before the step, because the set-up in that step is what moves a machine to its
        // start spot in the numbered levels.
        Vec3 scenePos[2] = {vm->transform.GetChild(0)->Position(), vm->transform.GetChild(1)->Position()};
        e.Step(1.0 / 60);
        int i = VehicleManager::currentVehicleIndex;
        drawn.insert(i);
        EXPECT_LT(Distance(vm->transform.GetChild(i)->Position(), scenePos[i]), 0.05f);
    }
    EXPECT_EQ(drawn, (std::set<int>{0, 1}));
}

TEST_F(GameSceneTest, Level3ParksAndFreezesTheTruckOneSecondAfterTheObjectiveCloses) {
    Play(3);
    Vec3 spot = SceneObject::Find("LevelManager")->transform.GetChild(2)->Find("dumperpos")->Position();
    // The truck stands at its spot from the first frame; what comes a second later is the freeze.
    EXPECT_LT(Distance(Machine(0)->transform.Position(), spot), 1e-3f);
    EXPECT_EQ(Body(0)->Constraints(), RigidbodyConstraints::None);
    // The objective dialog pauses the game; the delayed calls wait for it.
    Time::SetTimeScale(0.0f);
    // Three seconds is well past the one second delay, so calls timed by the real clock would have
    // fired by now.
    engine->RunSeconds(3.0);
    EXPECT_EQ(Body(0)->Constraints(), RigidbodyConstraints::None);
    EXPECT_EQ(Body(1)->Constraints(), RigidbodyConstraints::None);
    Time::SetTimeScale(1.0f);
    // Paused time counts for nothing, so the delay has run 0.9 s here, still short of one second.
    // The 0.2 s below bring it to 1.1 s, and the freeze must have happened.
    engine->RunSeconds(0.9);
    EXPECT_EQ(Body(0)->Constraints(), RigidbodyConstraints::None);
    engine->RunSeconds(0.2);
    EXPECT_EQ(Body(0)->Constraints(), RigidbodyConstraints::FreezeAll);
    // DelayInSwitching switched to the tool controls, which freeze the excavator on all axes.
    EXPECT_EQ(Body(1)->Constraints(), RigidbodyConstraints::FreezeAll);
    // Leaving the tool controls releases the active excavator and must not undo the truck's own
    // freeze.
    EventManager::SwitchToolControlsEvent.Raise(false);
    EXPECT_EQ(Body(1)->Constraints(), RigidbodyConstraints::None);
    EXPECT_EQ(Body(0)->Constraints(), RigidbodyConstraints::FreezeAll);  // the other machine is not touched
}

TEST_F(GameSceneTest, ToolModeFreezesOnlyWorldZInLevel7AndEverythingElsewhere) {
    struct Case {
        int level;
        RigidbodyConstraints frozen;
    };
    // Levels 7 and 2 use the excavator and level 4 the truck, so the full freeze is checked on
    // both machines and the exception on one.
    for (Case c : {Case{7, RigidbodyConstraints::FreezePositionZ}, Case{2, RigidbodyConstraints::FreezeAll},
                   Case{4, RigidbodyConstraints::FreezeAll}}) {
        SCOPED_TRACE(c.level);
        Engine& e = Fresh();
        Prefs::SetInt("levelno", c.level);
        e.Start(kGameScene);
        e.Step(1.0 / 60);
        // Known once the step has run, since the set-up chooses the machine.
        int active = VehicleManager::currentVehicleIndex;
        EventManager::SwitchToolControlsEvent.Raise(true);
        EXPECT_EQ(Body(active)->Constraints(), c.frozen);
        EventManager::SwitchToolControlsEvent.Raise(false);
        EXPECT_EQ(Body(active)->Constraints(), RigidbodyConstraints::None);
    }
}

TEST_F(GameSceneTest, ActivatingAMachineLeavesTheOtherAlone) {
    Play(1);
    // A marker that differs from both None and FreezeAll, so activation that either released or
    // froze the truck would show.
    Body(0)->SetConstraints(RigidbodyConstraints::FreezeRotation);
    EventManager::VehicleChangeEvent.Raise(1);
    EXPECT_TRUE(Machine(0)->ActiveInHierarchy());
    EXPECT_EQ(Machine(0)->Tag(), "Vehicle");
    EXPECT_EQ(Body(0)->Constraints(), RigidbodyConstraints::FreezeRotation);
    EXPECT_EQ(VehicleManager::currentVehicleIndex, 1);
    EventManager::VehicleChangeEvent.Raise(5);  // no such machine: ignored
    EXPECT_EQ(VehicleManager::currentVehicleIndex, 1);
}

TEST_F(GameSceneTest, CompletionBookkeeping) {
    struct Case {
        int level, unlocked, cash;
        int wantLevel, wantUnlocked;
    };
    // Completing a level raises the stored level by one, but the unlocked level moves only when it
    // equals the level just played: 3 with 3 unlocked gives 4, while 2 with 5 unlocked stays at 5.
    const Case cases[] = {
        {3, 3, 0, 4, 4},    {2, 5, 100, 3, 5}, {10, 10, 0, 11, 11},
        {31, 5, 0, 32, 5},  {1, 0, 0, 2, 0},   // a missing unlock key compares as 0 and unlocks nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Engine& e = Fresh();
        Prefs::SetInt("levelno", c.level);
        // A zero leaves the key unset, so that row really plays with a missing key.
        if (c.unlocked) Prefs::SetInt("unlocklevelno", c.unlocked);
        Prefs::SetInt("cash", c.cash);
        e.Start(kGameScene);
        e.Step(1.0 / 60);
        EventManager::GameCompleteEvent.Raise();
        EventManager::GameCompleteEvent.Raise();  // a second completion changes nothing
        EXPECT_EQ(Prefs::GetInt("levelno"), c.wantLevel);
        EXPECT_EQ(Prefs::GetInt("unlocklevelno"), c.wantUnlocked);
        // The reward is paid once for the two raises: a row starting with 100 must end at 2600,
        // not 5100.
        EXPECT_EQ(Prefs::GetInt("cash"), c.cash + 2500);
        EXPECT_EQ(Time::TimeScale(), 0.0f);
    }
}

TEST_F(GameSceneTest, FailFirstStoresNothingAndCompletionAfterItIsIgnored) {
    Play(2);
    // Equal to the level being played, the one case in which a completion that counted would
    // unlock the next level.
    Prefs::SetInt("unlocklevelno", 2);
    EventManager::GameFailEvent.Raise();
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    // The failure left the scale at 0, which is also what a completion sets. Back at 1, a write by
    // the ignored completion becomes visible.
    Time::SetTimeScale(1.0f);
    EventManager::GameCompleteEvent.Raise();
    EXPECT_EQ(Prefs::GetInt("levelno"), 2);
    EXPECT_EQ(Prefs::GetInt("unlocklevelno"), 2);
    // The preferences began empty and a paid reward would have created this key.
    EXPECT_FALSE(Prefs::HasKey("cash"));
    EXPECT_EQ(Time::TimeScale(), 1.0f);  // the ignored completion does not touch the time scale
}

TEST_F(GameSceneTest, RateUsOpensAtEverySecondCompletionAcrossLoadsUntilAccepted) {
    Play(1);
    // The default of 99 tells a stored 0 from a missing key.
    EXPECT_EQ(Prefs::GetInt("rateuscount", 99), 0);  // stored at once on a fresh install
    std::vector<int> opened;
    for (int round = 0; round < 4; ++round) {
        // Starts the scene again on the same engine, not through Fresh, so the preferences and
        // with them the count carry over. Each completion also stores the next level, so the four
        // rounds play levels 1 to 4.
        engine->Start(kGameScene);
        auto* l = engine->ActiveScene()->Create("l")->AddComponent<SetUpListener>();
        engine->Step(1.0 / 60);
        EventManager::GameCompleteEvent.Raise();
        opened.push_back(l->rateUs);
    }
    // The first and third completions just count; the second and fourth open the dialog, after
    // which the count is back at 0.
    EXPECT_EQ(opened, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(Prefs::GetInt("rateuscount"), 0);
    Prefs::SetInt("rateuscount", -1);  // accepted
    engine->Start(kGameScene);
    auto* l = engine->ActiveScene()->Create("l")->AddComponent<SetUpListener>();
    engine->Step(1.0 / 60);
    EventManager::GameCompleteEvent.Raise();
    EXPECT_EQ(l->rateUs, 0);
    // The mark has to survive a completion. A count that simply went on would turn -1 into 0 and
    // let the dialog come back.
    EXPECT_EQ(Prefs::GetInt("rateuscount"), -1);
}
