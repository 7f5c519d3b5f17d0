// The truck's tipping body, its load and its zones, on a small scene of their own.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/input/VirtualAxes.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Mesh.h"
#include "game/levelflow/EventManager.h"
#include "game/levelflow/LevelManager.h"
#include "game/machines/DumperToolWorking.h"
#include "game/machines/DumperTruckTasks.h"
#include "game/machines/MachineAds.h"
#include "game/scenes/GameSceneParts.h"
#include "game/scenes/Scenes.h"

using namespace pg;

namespace {

// Counts what the game announces over the static EventManager events, so a test can assert on
// plain numbers after running frames. It sits on an object of the test scene, and its counts start
// again from zero each time that scene is built.
class TruckHub : public Behaviour {
    PG_COMPONENT(TruckHub)
public:
    int complete = 0, fail = 0, tools = 0;
    // Game time of the latest completion; -1 means that none has arrived yet.
    double completeAt = -1;
    std::vector<std::string> objectives;
    void OnEnable() override {
        EventManager::GameCompleteEvent.Subscribe(Event<>::Handler::Of<&TruckHub::Complete>(this));
        EventManager::GameFailEvent.Subscribe(Event<>::Handler::Of<&TruckHub::Fail>(this));
        EventManager::SwitchToolControlsEvent.Subscribe(Event<bool>::Handler::Of<&TruckHub::Tools>(this));
        EventManager::ObjectiveDialogeEvent.Subscribe(Event<bool, std::string>::Handler::Of<&TruckHub::Objective>(this));
    }
    // Mirrors OnEnable one for one. The events are static and outlive the scene, so a handler left
    // behind would still point at this component after the engine has destroyed it.
    void OnDisable() override {
        EventManager::GameCompleteEvent.Unsubscribe(Event<>::Handler::Of<&TruckHub::Complete>(this));
        EventManager::GameFailEvent.Unsubscribe(Event<>::Handler::Of<&TruckHub::Fail>(this));
        EventManager::SwitchToolControlsEvent.Unsubscribe(Event<bool>::Handler::Of<&TruckHub::Tools>(this));
        EventManager::ObjectiveDialogeEvent.Unsubscribe(Event<bool, std::string>::Handler::Of<&TruckHub::Objective>(this));
    }
    void Complete() {
        ++complete;
        completeAt = Time::Now();
    }
    void Fail() { ++fail; }
    // Adding the bool counts only the switch-on events; a switch-off adds 0.
    void Tools(bool on) { tools += on; }
    void Objective(bool show, std::string text) {
        if (show) objectives.push_back(text);
    }
};

class Truck : public ::testing::Test {
protected:
    // Some tests call this again inside a loop, once per case. The old engine is therefore
    // destroyed before the new one is constructed; assigning straight over it would have both
    // alive for a moment.
    void SetUp() override {
        engine.reset();
        engine = std::make_unique<Engine>();
        // These counters are static and survive the engine, so without this line one test's tasks
        // would count towards the next one's total.
        LevelManager::dumperTasks = LevelManager::excavatorTasks = LevelManager::totalTasks = 0;
        // The builder runs when the scene is started and fills the fixture's raw pointers. The
        // scene owns the objects, so the pointers are good only until the engine is reset, and a
        // second SetUp replaces them all.
        SceneManager::Register({52, "Truck", {[this](Scene& s) {
                                    hub = s.Create("hub")->AddComponent<TruckHub>();
                                    SceneObject* floor = s.Create("Floor");
                                    // A box 1 high centred at -0.5 puts the ground's top at y = 0.
                                    // The truck's box is 2 high and centred at 1.05, so it starts
                                    // 0.05 above the ground.
                                    floor->transform.SetPosition({0, -0.5f, 0});
                                    floor->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
                                    parking = s.Create("parking");
                                    parking->SetTag("parking");
                                    // The zone covers z from 17 to 23 and the truck at the origin
                                    // covers -3 to 3, so nothing touches it until a test moves the
                                    // truck.
                                    parking->transform.SetPosition({0, 1, 20});
                                    auto* pc = parking->AddComponent<BoxCollider>();
                                    pc->SetSize({6, 2, 6});
                                    pc->SetTrigger(true);
                                    truck = s.Create("DumperTruck");
                                    truck->SetTag("Vehicle");
                                    truck->transform.SetPosition({0, 1.05f, 0});
                                    body = truck->AddComponent<RigidBody>();
                                    body->SetMass(9000);
                                    truck->AddComponent<BoxCollider>()->SetSize({2.6f, 2, 6});
                                    back = s.Create("TippingBody", truck);
                                    bar = s.Create("TippingBar", truck);
                                    // The loads are children of the tipping body and so turn with
                                    // it. They start inactive, which lets a test see an event or a
                                    // pour switch them on.
                                    sand = s.Create("Sand", back);
                                    sand->SetActive(false);
                                    stones = s.Create("Stones", back);
                                    stones->SetActive(false);
                                    dust = s.Create("Dust", truck);
                                    dust->SetActive(false);
                                    upper = s.Create("UpperCollider", truck);
                                    upper->SetActive(false);
                                    tool = truck->AddComponent<DumperToolWorking>();
                                    tool->dumperBack = back;
                                    tool->dumperBackBar = bar;
                                    tool->dumperSand = sand;
                                    tool->DumperStones = stones;
                                    tool->dumperParticles = dust;
                                    tasks = truck->AddComponent<DumperTruckTasks>();
                                    // Both components hold the same sand object: the tasks
                                    // component grows and resets it, the tool drains it. A test
                                    // can therefore load through one and unload through the other.
                                    tasks->DumperSand = sand;
                                    tasks->stones = stones;
                                    tasks->UperCollider = upper;
                                    tasks->carPosition = truck;
                                }}});
        engine->Start(52);
        engine->RunFrames(3);
    }
    void TearDown() override {
        engine.reset();
    }
    float Tip() const { return back->transform.LocalEulerAngles().x; }
    // Holds the stick up until the body reaches `angle`.
    void RaiseTo(float angle) {
        // Checks the angle after every single frame, so the overshoot is at most one frame of
        // travel. The cap of 600 frames is ten seconds; at 25 degrees a second even the full 55
        // needs only 2.2. Falling short is a non-fatal failure, so the calling test carries on.
        VirtualAxes::Hold("Vertical1", 1);
        for (int i = 0; i < 600 && Tip() < angle; ++i) engine->RunFrames(1);
        VirtualAxes::Release("Vertical1");
        if (Tip() < angle) ADD_FAILURE() << "the body stopped at " << Tip() << " degrees, short of " << angle;
    }

    std::unique_ptr<Engine> engine;
    TruckHub* hub = nullptr;
    SceneObject *truck = nullptr, *back = nullptr, *bar = nullptr, *sand = nullptr, *stones = nullptr, *dust = nullptr,
               *upper = nullptr, *parking = nullptr;
    RigidBody* body = nullptr;
    DumperToolWorking* tool = nullptr;
    DumperTruckTasks* tasks = nullptr;
};

// The expected angles all follow from one speed, 55 / 2.2 = 25 degrees a second: 1.2 s gives 30,
// 2.1 s gives 52.5 and 2.2 s gives 55.
TEST_F(Truck, TheBodyTipsToFiftyFiveInTwoPointTwoSecondsWithTheBarPinnedToIt) {
    // The bar's pivot ahead of and below the hinge, its pin 2 m along the body.
    bar->transform.SetLocalPosition({0, -0.3f, 1.5f});
    // At rest this pin lies about 0.58 m from the bar's pivot, while the length set below is 0.5.
    // Turning the bar alone would miss the pin by about 0.08 m, far outside the 1 mm the check
    // allows.
    tool->dumperBackBarPin = {0, 0, 2};
    tool->dumperBackBarLength = 0.5f;
    // Compares two world positions: the bar's far end, which lies at minus its length on its own z
    // axis, and the pin carried by the tipping body. The length is read from the tool on every
    // call, not captured once.
    auto expectPinned = [&] {
        Vec3 end = bar->transform.TransformPoint({0, 0, -tool->dumperBackBarLength});
        EXPECT_NEAR(Distance(end, back->transform.TransformPoint(tool->dumperBackBarPin)), 0, 1e-3f)
            << "at " << Tip() << " degrees";
    };
    VirtualAxes::Hold("Vertical1", 1);
    engine->RunSeconds(0.1);
    expectPinned();
    engine->RunSeconds(1.1);
    EXPECT_NEAR(Tip(), 30, 0.1f);
    expectPinned();
    engine->RunSeconds(0.9);
    EXPECT_NEAR(Tip(), 52.5f, 0.1f);
    engine->RunSeconds(0.1);
    EXPECT_NEAR(Tip(), 55, 0.01f);
    expectPinned();
    // One more second with the stick still up would add 25 degrees if the angle were not held at
    // its upper limit.
    engine->RunSeconds(1.0);
    EXPECT_NEAR(Tip(), 55, 0.01f);
    VirtualAxes::Release("Vertical1");
    engine->RunSeconds(1.0);
    EXPECT_NEAR(Tip(), 55, 0.01f);  // released: it stays
    VirtualAxes::Hold("Vertical1", -1);
    // Longer than the 2.2 s the way up took, so the body also has to stop at 0 and not swing past
    // it.
    engine->RunSeconds(3.0);
    EXPECT_NEAR(Tip(), 0, 0.01f);
    expectPinned();
}

TEST_F(Truck, ATruckThatIsNotTheActiveMachineIgnoresTheStick) {
    truck->SetTag("Untagged");
    // With a load in place and two seconds of stick, an active truck would pass 20 degrees and
    // start to unload. The tag alone must prevent both the movement and the dust.
    sand->SetActive(true);
    VirtualAxes::Hold("Vertical1", 1);
    engine->RunSeconds(2.0);
    EXPECT_NEAR(Tip(), 0, 1e-4f);
    EXPECT_FALSE(dust->ActiveSelf());
}

TEST_F(Truck, SandDrainsInSeventyOneStepsAndLevelFourEndsByItsGoalZone) {
    // With a total of 2, the tip adds one task: 1 + 1 reaches the total and completes the level,
    // while 0 + 1 falls short and fails it.
    struct Case {
        const char* what;
        int dumperTasksBefore;  // 1: the goal zone was reached
        bool completes;
    };
    for (Case c : {Case{"after the goal zone", 1, true}, Case{"before the goal zone", 0, false}}) {
        SCOPED_TRACE(c.what);
        SetUp();
        LevelManager::totalTasks = 2;
        LevelManager::dumperTasks = c.dumperTasksBefore;
        EventManager::DumperSandScaleEvent.Raise();
        ASSERT_TRUE(sand->ActiveSelf());
        // The request counter is static and is not reset in SetUp, so only the difference from
        // this value means anything.
        int ads = MachineAds::interstitialRequests;
        RaiseTo(20);
        EXPECT_TRUE(dust->ActiveSelf());
        engine->RunSeconds(2.0);  // 71 steps of at least one frame
        EXPECT_EQ(tool->unloadSteps, 71);
        // The load starts at full scale and loses 0.01 of its height per step: 1 - 71 * 0.01 =
        // 0.29. Only y shrinks, and the object stays active with what is left.
        EXPECT_NEAR(sand->transform.LocalScale().y, 0.29f, 1e-4f);
        EXPECT_FLOAT_EQ(sand->transform.LocalScale().x, 1.0f);
        EXPECT_TRUE(sand->ActiveSelf());
        EXPECT_EQ(LevelManager::dumperTasks, c.dumperTasksBefore + 1);
        EXPECT_FLOAT_EQ(tool->Counter(), 1.0f);
        if (c.completes) {
            EXPECT_EQ(hub->fail, 0);
            EXPECT_EQ(hub->complete, 0);
            // 4 s after the last step, which came about 1.2 s into the unloading.
            engine->RunSeconds(2.9);
            // Counted from the last step, 2.0 + 2.9 - 1.2 = 3.7 s have passed, just short of the 4
            // s delay. The next 0.6 s takes it to 4.3.
            EXPECT_EQ(hub->complete, 0);
            engine->RunSeconds(0.6);
            EXPECT_EQ(hub->complete, 1);
            EXPECT_EQ(MachineAds::interstitialRequests, ads + 1);
        } else {
            EXPECT_EQ(hub->fail, 1);
            EXPECT_EQ(MachineAds::interstitialRequests, ads + 1);
            // Runs past the 4 s delay of the winning case, so a completion still pending after the
            // failure would show up here.
            engine->RunSeconds(5.0);
            EXPECT_EQ(hub->complete, 0);
        }
        TearDown();
    }
}

TEST_F(Truck, TippingSandThatHasDrainedAlreadyNeverTurnsItsScaleNegative) {
    // High enough that the two unloadings below cannot reach the total and end the level.
    LevelManager::totalTasks = 10;
    sand->SetActive(true);
    // Taking 0.01 off 71 times from 0.2 would end at -0.51. The height must stop at 0 while all 71
    // steps are still counted.
    sand->transform.SetLocalScale({1, 0.2f, 1});
    RaiseTo(25);
    engine->RunSeconds(2.0);
    EXPECT_EQ(tool->unloadSteps, 71);
    EXPECT_FLOAT_EQ(sand->transform.LocalScale().y, 0.0f);
    // Lowered below 20 and raised again: another unloading, still flat.
    VirtualAxes::Hold("Vertical1", -1);
    engine->RunSeconds(1.0);
    VirtualAxes::Release("Vertical1");
    EXPECT_FALSE(dust->ActiveSelf());
    RaiseTo(20);
    engine->RunSeconds(2.0);
    // The step count runs on across unloadings, 2 * 71 = 142, and each unloading counts as a task
    // even when no sand is left.
    EXPECT_EQ(tool->unloadSteps, 142);
    EXPECT_GE(sand->transform.LocalScale().y, 0.0f);
    EXPECT_EQ(LevelManager::dumperTasks, 2);
}

TEST_F(Truck, StonesCountInTheFrameTheBodyReachesTwentyAndStayInTheBody) {
    LevelManager::totalTasks = 2;
    LevelManager::dumperTasks = 1;  // level 8 after its goal zone
    EventManager::DumperStonesEvent.Raise(true);
    VirtualAxes::Hold("Vertical1", 1);
    // The count is checked before each frame while the body is still below 20 degrees, so one that
    // came a frame early would fail. Stones have no draining steps to wait for, unlike sand.
    for (int i = 0; i < 600 && Tip() < 20; ++i) {
        EXPECT_EQ(LevelManager::dumperTasks, 1);
        engine->RunFrames(1);
    }
    ASSERT_GE(Tip(), 20) << "ten seconds of the stick up did not raise the body to 20 degrees";
    EXPECT_EQ(LevelManager::dumperTasks, 2);
    VirtualAxes::Release("Vertical1");
    EXPECT_TRUE(stones->ActiveSelf());
    // Taken in the same frame in which the task was counted, so the 4 s delay can be measured from
    // it to within 0.05 s.
    double reached = Time::Now();
    engine->RunSeconds(4.1);
    EXPECT_EQ(hub->complete, 1);
    EXPECT_NEAR(hub->completeAt - reached, 4.0, 0.05);
}

TEST_F(Truck, EachPourGrowsTheSandByThirtyOneStepsUpToAFullBedAndNoFurther) {
    // The load's size at scale 1 and the inside of the bed. On each axis the load is slightly
    // smaller, so a full scale of 1 still fits.
    tasks->loadSize = {2, 0.8f, 3.6f};
    tasks->bedSize = {2.1f, 0.85f, 3.7f};
    sand->transform.SetLocalScale({0.1f, 0.1f, 0.1f});
    const Vec3 floor = sand->transform.LocalPosition();
    // Scale on every axis after each pour: 0.31 a pour, held at 1 once the bed is full.
    const float after[] = {0.41f, 0.72f, 1.0f, 1.0f, 1.0f};
    int pour = 0;
    for (float want : after) {
        SCOPED_TRACE(++pour);
        EventManager::fillUpDumperSandEvent.Raise();
        // Lets the pour finish before the next event, since overlapping pours do not add up to 31
        // steps each.
        engine->RunSeconds(1.0);
        // The steps go on being counted when the bed is full; only the scale stops growing.
        EXPECT_EQ(tasks->growthSteps, 31 * pour);
        EXPECT_NEAR(sand->transform.LocalScale().x, want, 1e-4f);
        EXPECT_NEAR(sand->transform.LocalScale().y, want, 1e-4f);
        EXPECT_NEAR(sand->transform.LocalScale().z, want, 1e-4f);
        Vec3 size = tasks->SandSize(), bed = tasks->bedSize;
        EXPECT_LE(size.x, bed.x);
        EXPECT_LE(size.y, bed.y);
        EXPECT_LE(size.z, bed.z);
        // Growth changes the scale alone. The sand's own origin must stay where it was set, or the
        // load would drift off the bed's floor.
        EXPECT_EQ(sand->transform.LocalPosition(), floor);
    }
    EXPECT_TRUE(sand->ActiveSelf());
    EXPECT_NEAR(tasks->SandSize().y, 0.8f, 1e-4f);
    // Two pours on top of each other share one counter: fewer than 62 steps.
    sand->transform.SetLocalScale({0.1f, 0.1f, 0.1f});
    EventManager::fillUpDumperSandEvent.Raise();
    EventManager::fillUpDumperSandEvent.Raise();
    engine->RunSeconds(1.0);
    // The counter is cumulative, so the 31 * 5 = 155 steps of the earlier pours are taken off
    // first.
    EXPECT_LT(tasks->growthSteps - 31 * pour, 62);
}

TEST_F(Truck, TheSetUpEventsShowTheLoadsAndTheUpperCollider) {
    // No frame is run between an event and its check: the handlers have to act inside Raise
    // itself.
    EventManager::DumperUpperColliderEvent.Raise(true);
    EXPECT_TRUE(upper->ActiveSelf());
    EventManager::DumperStonesEvent.Raise(true);
    EXPECT_TRUE(stones->ActiveSelf());
    EventManager::DumperStonesEvent.Raise(false);
    EXPECT_FALSE(stones->ActiveSelf());
    // Three different values show that the event resets every axis, not just the height.
    sand->transform.SetLocalScale({0.2f, 0.3f, 0.4f});
    EventManager::DumperSandScaleEvent.Raise();
    EXPECT_TRUE(sand->ActiveSelf());
    EXPECT_EQ(sand->transform.LocalScale(), Vec3::One());
}

TEST_F(Truck, TheGoalZoneCompletesLevelOneAtOnceAndStopsLevelFourForTipping) {
    struct Case {
        const char* what;
        int total;
    };
    for (Case c : {Case{"level 1", 1}, Case{"level 4", 2}}) {
        SCOPED_TRACE(c.what);
        SetUp();
        LevelManager::totalTasks = c.total;
        int ads = MachineAds::interstitialRequests;
        // At z = 18 the truck covers 15 to 21 and overlaps the zone, which begins at 17. The
        // frames that follow let physics report the contact.
        truck->transform.SetPosition({0, 1.05f, 18});
        engine->RunFrames(3);
        EXPECT_EQ(LevelManager::dumperTasks, 1);
        // The zone is switched off and loses its tag once used, so a truck standing in it is
        // counted a single time.
        EXPECT_FALSE(parking->ActiveSelf());
        EXPECT_EQ(parking->Tag(), "Untagged");
        if (c.total == 1) {
            EXPECT_EQ(hub->complete, 1);
            EXPECT_EQ(MachineAds::interstitialRequests, ads + 1);
            EXPECT_FALSE(body->IsKinematic());
        } else {
            EXPECT_EQ(hub->complete, 0);
            // Level 4 still needs the tip, so the truck is held still as a kinematic body, the
            // tool controls are switched on and the player is told to unload.
            EXPECT_TRUE(body->IsKinematic());
            EXPECT_EQ(hub->tools, 1);
            ASSERT_EQ(hub->objectives.size(), 1u);
            EXPECT_EQ(hub->objectives[0], "Now drop all sands here");
        }
        TearDown();
    }
}

TEST_F(Truck, AStoneCountsOnceHoweverOftenItHits) {
    LevelManager::totalTasks = 5;
    SceneObject* stone = SceneManager::ActiveScene()->Create("Stone");
    stone->SetTag("stone");
    // The stone's underside starts at 3.75 and the truck's top is near 2, so it falls about 1.7 m,
    // well within the second that is run.
    stone->transform.SetPosition({0, 4, 0});
    stone->AddComponent<RigidBody>()->SetMass(150);
    stone->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    LogCapture log;
    engine->RunSeconds(1.0);
    EXPECT_EQ(LevelManager::dumperTasks, 1);
    // Losing the tag is what makes a stone count once. The log line still holds the old tag, so it
    // is composed before the tag is cleared.
    EXPECT_EQ(stone->Tag(), "Untagged");
    EXPECT_TRUE(log.Contains("collide with : stone"));
    stone->transform.SetPosition({0, 4, 0});
    engine->RunSeconds(1.0);
    EXPECT_EQ(LevelManager::dumperTasks, 1);
    EXPECT_EQ(hub->complete, 0);
    // The fifth stone of level 7 completes at once.
    LevelManager::dumperTasks = 4;
    SceneObject* last = SceneManager::ActiveScene()->Create("Stone5");
    last->SetTag("stone");
    // Still above the truck but 1 m further along z, so that it lands on the truck and not on the
    // first stone.
    last->transform.SetPosition({0.5f, 4, 1});
    last->AddComponent<RigidBody>()->SetMass(150);
    last->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    engine->RunSeconds(1.0);
    EXPECT_EQ(LevelManager::dumperTasks, 5);
    EXPECT_EQ(hub->complete, 1);
}

TEST_F(Truck, AReviveGoesToTheLastCheckpointOrElseToTheStart) {
    SceneObject* cp = SceneManager::ActiveScene()->Create("Checkpoint");
    cp->SetTag("Rescue");
    cp->transform.SetPosition({20, 1, 0});
    auto* c = cp->AddComponent<BoxCollider>();
    c->SetSize({2, 2, 2});
    c->SetTrigger(true);
    // Never at a checkpoint: the start, not the origin.
    truck->transform.SetPosition({-30, 1.05f, 0});
    // The goal zone leaves the truck kinematic, so a revive must also make it movable again.
    body->SetKinematic(true);
    EventManager::ReviveEvent.Raise();
    EXPECT_NEAR(Distance(truck->transform.Position(), {0, 1.05f, 0}), 0, 0.05f);
    EXPECT_FALSE(body->IsKinematic());
    // The checkpoint covers x from 19 to 21 and the truck is 2.6 wide, so at 19 it reaches to 20.3
    // and touches the trigger.
    truck->transform.SetPosition({19, 1.05f, 0});
    engine->RunFrames(3);
    ASSERT_TRUE(tasks->hasRescuePoint);
    Vec3 at = tasks->rescuePosition;
    truck->transform.SetPosition({-30, 1.05f, 40});
    EventManager::ReviveEvent.Raise();
    // Compared before any frame runs, so gravity has not moved the truck and the match can be
    // exact.
    EXPECT_EQ(truck->transform.LocalPosition(), at);
}

// ---------------- the game's own truck ----------------

// Box of a part's mesh in the tipping body's frame.
struct Box3 {
    // Starts inside out, so the first point sets both corners. A mesh with no points would leave
    // it that way.
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
};
// Takes every mesh point to world space and back into the body's frame, so the result does not
// change as the body tips. The part must have a MeshRenderer with a mesh, since both are
// dereferenced unchecked.
Box3 InBody(SceneObject* part, SceneObject* body) {
    Box3 b;
    for (Vec3 p : part->GetComponent<MeshRenderer>()->mesh->positions) {
        Vec3 q = body->transform.InverseTransformPoint(part->transform.TransformPoint(p));
        b.lo = {std::min(b.lo.x, q.x), std::min(b.lo.y, q.y), std::min(b.lo.z, q.z)};
        b.hi = {std::max(b.hi.x, q.x), std::max(b.hi.y, q.y), std::max(b.hi.z, q.z)};
    }
    return b;
}

class RealTruck : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Engine>();
        VirtualAxes::Reset();
        LevelManager::dumperTasks = LevelManager::excavatorTasks = 0;
        // Keeps the single tip of this fixture's test from completing the level.
        LevelManager::totalTasks = 10;
        SceneManager::Register({53, "RealTruck", {[this](Scene& s) {
                                    SceneObject* floor = s.Create("Ground");
                                    floor->transform.SetPosition({0, -0.5f, 0});
                                    floor->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
                                    truck = BuildDumperTruck(s, nullptr, {0, 1.05f, 0});
                                    truck->SetTag("Vehicle");
                                }}});
        engine->Start(53);
        engine->RunFrames(3);
        // Looked up by the names the truck's builder gives its parts. Each result is dereferenced
        // at once, so renaming a part there means changing it here too.
        body = &truck->transform.Find("DumperBack")->Owner();
        sand = &truck->transform.Find("DumperBack/DumperSand")->Owner();
        load = &sand->transform.GetChild(0)->Owner();
        tasks = truck->GetComponent<DumperTruckTasks>();
        tool = truck->GetComponent<DumperToolWorking>();
        // Inside the walls (the left one at -x, the front one at -z), above the floor, below the
        // side walls' tops.
        Box3 floorBox = InBody(&body->transform.Find("Floor")->Owner(), body);
        Box3 left = InBody(&body->transform.Find("WallLeft")->Owner(), body);
        Box3 right = InBody(&body->transform.Find("WallRight")->Owner(), body);
        Box3 front = InBody(&body->transform.Find("WallFront")->Owner(), body);
        // The inner faces of the walls bound the bed. The lower of the two side walls sets its
        // height, and the end of the floor bounds it in z opposite the front wall.
        bed.lo = {left.hi.x, floorBox.hi.y, front.hi.z};
        bed.hi = {right.lo.x, std::min(left.hi.y, right.hi.y), floorBox.hi.z};
    }
    void TearDown() override {
        VirtualAxes::Reset();
        engine.reset();
    }
    // Works at any tilt, because the load and the bed are both expressed in the body's frame. The
    // floor contact has 2 cm of play; the other limits have none.
    void ExpectLoadInTheBedOnItsFloor() {
        Box3 l = InBody(load, body);
        EXPECT_NEAR(l.lo.y, bed.lo.y, 0.02f) << "the load stands on the floor";
        EXPECT_GE(l.lo.x, bed.lo.x);
        EXPECT_LE(l.hi.x, bed.hi.x);
        EXPECT_LE(l.hi.y, bed.hi.y);
        EXPECT_GE(l.lo.z, bed.lo.z);
        EXPECT_LE(l.hi.z, bed.hi.z);
    }

    std::unique_ptr<Engine> engine;
    // Here body is the tipping body's scene object, not the truck's RigidBody as in the other
    // fixture. The load is the first child of sand, which carries the mesh that is measured.
    SceneObject *truck = nullptr, *body = nullptr, *sand = nullptr, *load = nullptr;
    DumperTruckTasks* tasks = nullptr;
    DumperToolWorking* tool = nullptr;
    Box3 bed;
};

TEST_F(RealTruck, ThreePoursFillTheBedFromItsFloorAndATipLowersItOntoTheFloor) {
    Vec3 inner = bed.hi - bed.lo;
    EXPECT_NEAR(tasks->bedSize.x, inner.x, 0.01f);
    EXPECT_NEAR(tasks->bedSize.y, inner.y, 0.01f);
    EXPECT_NEAR(tasks->bedSize.z, inner.z, 0.01f);
    for (int pour = 1; pour <= 5; ++pour) {
        SCOPED_TRACE(pour);
        EventManager::fillUpDumperSandEvent.Raise();
        engine->RunSeconds(0.8);
        ExpectLoadInTheBedOnItsFloor();
        // Three pours fill it; the load never outgrows the bed's inside.
        if (pour >= 3) {
            // The two pours after the third check that a full bed neither overflows nor shrinks.
            EXPECT_GT(tasks->SandSize().y, 0.9f * inner.y);
        }
    }
    VirtualAxes::Hold("Vertical1", 1);
    // Twenty samples of 0.15 s make 3 s: at the speed tested above, 0.8 s to reach 20 degrees and
    // about 1.2 s of draining, with time to spare. The load must stay on the floor throughout, not
    // only at the end.
    for (int i = 0; i < 20; ++i) {
        engine->RunSeconds(0.15);
        SCOPED_TRACE(body->transform.LocalEulerAngles().x);
        ExpectLoadInTheBedOnItsFloor();
        Vec3 end = tool->dumperBackBar->transform.TransformPoint({0, 0, -tool->dumperBackBarLength});
        EXPECT_NEAR(Distance(end, body->transform.TransformPoint(tool->dumperBackBarPin)), 0, 1e-3f);
    }
    EXPECT_GT(tool->unloadSteps, 60);
    // A full drain leaves 0.29 of the load's height, and the load was no higher than the bed, so
    // 0.35 leaves a small margin.
    EXPECT_LT(tasks->SandSize().y, 0.35f * inner.y);
}

// Free mode counts up to a thousand tasks: twenty pours, each as the scoop raises it, leave the
// truck's bed full and the load no bigger than the bed.
TEST(FreeMode, TwentyPoursFillTheBedAndNoMore) {
    auto engine = std::make_unique<Engine>();
    RegisterGameScenes();
    // Set before Start so that the scene is built for this level; the check of the total below
    // confirms that it was.
    Prefs::SetInt("levelno", 31);
    engine->Start(kGameScene);
    engine->RunSeconds(1.0);
    Time::SetTimeScale(1);  // past the objective's pause
    ASSERT_EQ(LevelManager::totalTasks, 2000);
    SceneObject* truck = &SceneObject::Find("VehicleManager")->transform.GetChild(0)->Owner();
    auto* tasks = truck->GetComponent<DumperTruckTasks>();
    for (int pour = 1; pour <= 20; ++pour) {
        // Raising the event by hand skips the excavator, so its task count is advanced here to
        // match.
        LevelManager::excavatorTasks += 1;
        EventManager::fillUpDumperSandEvent.Raise();
        // At 60 frames a second 31 steps take about 0.52 s, so each pour ends before the next
        // begins.
        engine->RunSeconds(0.6);
        Vec3 size = tasks->SandSize(), bed = tasks->bedSize;
        ASSERT_LE(size.x, bed.x) << pour;
        ASSERT_LE(size.y, bed.y) << pour;
        ASSERT_LE(size.z, bed.z) << pour;
    }
    // Exact on purpose: a full load is held at its full size, with no rounding left over from the
    // many small steps.
    EXPECT_EQ(tasks->SandSize(), tasks->loadSize);
}

}  // namespace
