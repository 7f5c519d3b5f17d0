// The excavator on the ground: it rests on what is under its tracks, stops at solid things and
// at the parked truck, and is in the water only when its tracks are. On a small map of its own
// with the game's own machines.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualAxes.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/terrain/Terrain.h"
#include "game/levelflow/EventManager.h"
#include "game/machines/ExcavatorScript.h"
#include "game/machines/ExcavatorTasks.h"
#include "game/machines/ExcavatorToolsWorking.h"
#include "game/scenes/Build.h"
#include "game/scenes/GameSceneParts.h"

using namespace pg;

namespace {

constexpr float kPlain = 5.0f;
constexpr float kRange = 20.0f;
constexpr float kMapSize = 128.0f;
constexpr int kResolution = 129;  // a sample every metre

// The little map: flat at y = 5 with a few strips of shaped ground, each 20 m wide across x.
float Ground(float x, float z) {
    if (x >= 20 && x < 40 && z > 30) return kPlain + 0.15f * std::min(z - 30, 20.0f);  // a ramp ahead
    if (x >= 50 && x < 70 && z > 35 && z < 52) return kPlain - 1.0f;                    // a pit longer than the machine
    if (x >= 80 && x < 100 && z > 35 && z < 37) return kPlain - 1.0f;                   // a trench shorter than it
    if (x >= 104 && x < 124 && z > 30) return kPlain + 0.1f * (x - 114);                // a side slope
    return kPlain;
}

class Counter : public Behaviour {
    PG_COMPONENT(Counter)
public:
    int rescueOffers = 0;
    void OnEnable() override { EventManager::RescueEvent.Subscribe(Event<bool>::Handler::Of<&Counter::Rescue>(this)); }
    void OnDisable() override {
        EventManager::RescueEvent.Unsubscribe(Event<bool>::Handler::Of<&Counter::Rescue>(this));
    }
    void Rescue(bool show) { rescueOffers += show ? 1 : 0; }
};

class TracksOnGround : public ::testing::Test {
protected:
    // Builds the map with the machines, and what `build` adds.
    void Start() {
        engine = std::make_unique<Engine>();
        VirtualAxes::Reset();
        InputFeed::Reset();
        Application::SetPlatform(RuntimePlatform::LinuxPlayer);
        SceneManager::Register({51, "TracksOnGround", {[this](Scene& s) {
                                    counter = s.Create("hub")->AddComponent<Counter>();
                                    SceneObject* g = s.Create("Ground");
                                    g->SetTag("terrain");
                                    auto data = std::make_shared<TerrainData>(
                                        kResolution, Vec3{kMapSize, kRange, kMapSize}, 16, 2);
                                    HeightGrid h(kResolution, kResolution);
                                    for (int r = 0; r < kResolution; ++r)
                                        for (int c = 0; c < kResolution; ++c)
                                            h.At(r, c) = Ground(static_cast<float>(c), static_cast<float>(r)) / kRange;
                                    data->SetHeights(0, 0, h);
                                    g->AddComponent<Terrain>()->data = data;
                                    g->AddComponent<TerrainCollider>()->SetTerrainData(data);
                                    machine = BuildExcavator(s, nullptr, {10, kPlain + 1.05f, 10});
                                    machine->SetTag("Vehicle");
                                    truck = BuildDumperTruck(s, nullptr, {75, kPlain + 1.05f, 110});
                                    build(s);
                                }}});
        engine->Start(51);
        drive = machine->GetComponent<ExcavatorScript>();
        tools = machine->GetComponent<ExcavatorToolsWorking>();
        engine->RunSeconds(0.5);
    }
    void TearDown() override {
        VirtualAxes::Reset();
        AudioListener::SetVolume(1);
        engine.reset();
    }
    // Puts the machine down at a place, heading along +z, and lets it settle.
    void Place(float x, float z, float heading = 0) {
        machine->transform.SetPosition({x, Ground(x, z) + 1.05f, z});
        machine->transform.SetRotation(Quat::Euler(0, heading, 0));
        engine->RunSeconds(0.1);
    }
    void Drive(void (ExcavatorScript::*op)(bool), double seconds) {
        (drive->*op)(true);
        engine->RunSeconds(seconds);
        (drive->*op)(false);
        engine->RunSeconds(0.05);
    }
    float Pitch() const { return mathf::DeltaAngle(0, machine->transform.EulerAngles().x); }
    float Roll() const { return mathf::DeltaAngle(0, machine->transform.EulerAngles().z); }
    float Heading() const { return mathf::DeltaAngle(0, machine->transform.EulerAngles().y); }

    std::function<void(Scene&)> build = [](Scene&) {};
    std::unique_ptr<Engine> engine;
    Counter* counter = nullptr;
    SceneObject *machine = nullptr, *truck = nullptr;
    ExcavatorScript* drive = nullptr;
    ExcavatorToolsWorking* tools = nullptr;
};

TEST_F(TracksOnGround, ItRestsOnTheGroundItDrivesOverAndTiltsWithIt) {
    Start();
    struct Case {
        const char* what;
        float x, z, seconds;
        float bottom;        // where the tracks' lowest point ends
        float pitch, roll;   // degrees: nose down positive; roll either way
    };
    const float ramp = std::atan(0.15f) * kRad2Deg, side = std::atan(0.1f) * kRad2Deg;
    const Case cases[] = {
        {"flat", 10, 10, 4, kPlain, 0, 0},
        {"up a ramp", 30, 24, 14, kPlain + 0.15f * (24 + 14 * 1.257f - 1.825f - 30), -ramp, 0},
        {"into a pit longer than itself", 60, 28, 12, kPlain - 1.0f, 0, 0},
        {"across a trench shorter than itself", 90, 28, 6.4f, kPlain, 0, 0},
        {"along a side slope", 114, 24, 8, kPlain - 0.1f * 1.2f, 0, side},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Place(c.x, c.z);
        Drive(&ExcavatorScript::DriveForward, c.seconds);
        std::optional<float> gap = drive->GroundGap();
        ASSERT_TRUE(gap.has_value());
        EXPECT_LT(*gap, 0.05f) << "resting on it";
        EXPECT_GT(*gap, -0.05f) << "not sunk into it";
        EXPECT_NEAR(drive->TrackBottom(), c.bottom, 0.15f);
        EXPECT_NEAR(Pitch(), c.pitch, 1.0f);
        EXPECT_NEAR(std::fabs(Roll()), c.roll, 1.0f);
        EXPECT_NEAR(Heading(), 0, 0.5f);
    }
}

TEST_F(TracksOnGround, ItClimbsALowSlabButStopsAtAWallAndCanBackAway) {
    build = [](Scene& s) {
        Box(s, nullptr, "Slab", {10, kPlain + 0.15f, 40}, {8, 0.3f, 6}, {});
        Box(s, nullptr, "Wall", {10, kPlain + 1.5f, 60}, {8, 3, 1}, {});
    };
    Start();
    // The arm reached out high, so the bucket clears the slab.
    tools->smallArm->transform.SetLocalEulerAngles({0, 0, 60});
    Place(10, 30);
    Drive(&ExcavatorScript::DriveForward, 8.4f);
    EXPECT_NEAR(drive->TrackBottom(), kPlain + 0.3f, 0.05f) << "up on the slab";
    // Unhindered it would be 12.5 m on, at z 62.5; its arm, carried, reaches out ahead of its
    // tracks.
    tools->smallArm->transform.SetLocalEulerAngles({0, 0, 110});
    Place(10, 50);
    Drive(&ExcavatorScript::DriveForward, 10);
    float z = machine->transform.Position().z;
    EXPECT_LT(z + 2.225f, 59.5f) << "its tracks short of the wall";
    EXPECT_GT(z, 54.0f) << "it drove up to it";
    Drive(&ExcavatorScript::DriveForward, 2);
    EXPECT_EQ(machine->transform.Position().z, z) << "held there";
    EXPECT_NEAR(Heading(), 0, 0.5f);
    // A turn that would swing its front into the wall does not happen either.
    Drive(&ExcavatorScript::LeftTurn, 1);
    EXPECT_NEAR(Heading(), 0, 0.5f);
    Drive(&ExcavatorScript::DriveReverse, 2);
    EXPECT_LT(machine->transform.Position().z, z - 2.0f);
}

TEST_F(TracksOnGround, TheTruckStopsTheTracksAndTheArmAndIsNotPushed) {
    Start();
    truck->transform.SetRotation(Quat::Euler(0, 90, 0));
    engine->RunSeconds(1.0);
    const Vec3 parked = truck->transform.Position();
    // Driven at the truck's side.
    Place(75, 98);
    Drive(&ExcavatorScript::DriveForward, 12);
    EXPECT_GT(Distance(machine->transform.Position(), parked), 3.0f);
    EXPECT_LT(Distance(machine->transform.Position(), parked), 8.5f) << "it came up to the truck";
    EXPECT_LT(Distance(truck->transform.Position(), parked), 0.05f);
    // Beside it, the arm swung round at it stops, and swings back freely.
    Place(75, 104, -90);
    SceneObject* base = tools->baseRotate.Get();
    tools->bigArm->transform.SetLocalEulerAngles({0, 0, 25});
    tools->smallArm->transform.SetLocalEulerAngles({0, 0, 40});
    engine->RunSeconds(0.1);
    const Quat start = base->transform.LocalRotation();
    VirtualAxes::Hold("Horizontal1", 1);
    engine->RunSeconds(8);  // 200 degrees: round past the truck unless it stops there
    VirtualAxes::Hold("Horizontal1", 0);
    float swung = AngleBetween(base->transform.LocalRotation(), start);
    EXPECT_GT(swung, 20.0f);
    EXPECT_LT(swung, 160.0f);
    EXPECT_LT(Distance(truck->transform.Position(), parked), 0.05f);
    EXPECT_LT(truck->GetComponent<RigidBody>()->Velocity().Length(), 0.05f);
    VirtualAxes::Hold("Horizontal1", -1);
    engine->RunSeconds(1);
    VirtualAxes::Hold("Horizontal1", 0);
    EXPECT_LT(AngleBetween(base->transform.LocalRotation(), start), swung - 20.0f);
}

TEST_F(TracksOnGround, ItIsInTheWaterWhenItsTracksAreNotWhenItsBucketIs) {
    SceneObject* puddle = nullptr;
    SceneObject* pond = nullptr;
    build = [&](Scene& s) {
        auto zone = [&](const char* name, Vec3 at, Vec3 size) {
            SceneObject* z = Point(s, nullptr, name, at);
            z->SetTag("water");
            auto* c = z->AddComponent<BoxCollider>();
            c->SetSize(size);
            c->SetTrigger(true);
            return z;
        };
        puddle = zone("Puddle", {0, 0, 0}, {2.5f, 2.5f, 2.5f});
        pond = zone("Pond", {10, kPlain, 30}, {8, 1, 6});
    };
    Start();
    Place(10, 10);
    // The bucket alone in the water.
    puddle->transform.SetPosition(tools->scoopTool->transform.Position());
    engine->RunSeconds(1);
    EXPECT_EQ(counter->rescueOffers, 0);
    EXPECT_FALSE(drive->inWater);
    puddle->SetActive(false);
    // Its tracks in the water: stuck there, offered the revive once.
    Drive(&ExcavatorScript::DriveForward, 20);
    EXPECT_EQ(counter->rescueOffers, 1);
    EXPECT_TRUE(drive->inWater);
    const Vec3 stuck = machine->transform.Position();
    EXPECT_LT(stuck.z + 2.225f, 30.0f) << "stopped as its front went in";
    Drive(&ExcavatorScript::DriveReverse, 2);
    EXPECT_EQ(machine->transform.Position(), stuck);
    // Revived, its tracks carry it again.
    EventManager::ReviveEvent2.Raise();
    EXPECT_FALSE(drive->inWater);
    EXPECT_TRUE(machine->GetComponent<RigidBody>()->IsKinematic());
    Vec3 revived = machine->transform.Position();
    Drive(&ExcavatorScript::DriveReverse, 1);
    EXPECT_GT(Distance(machine->transform.Position(), revived), 1.0f);
}

}  // namespace
