// The dumper truck driven headless on flat ground and on a slope, through the same driving
// buttons the player presses.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "game/levelflow/EventManager.h"
#include "game/scenes/GameSceneParts.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/GameController.h"

using namespace pg;

namespace {

constexpr int kScene = 61;

class VehicleDriveTest : public ::testing::Test {
protected:
    void TearDown() override {
        engine.reset();
    }

    // A flat ground, or one tilted up along +z by `slopeDeg`, with the truck standing on it.
    void Start(float slopeDeg = 0, const std::string& tag = "Vehicle", bool parkBrake = false) {
        EngineConfig config;
        config.platform = RuntimePlatform::Android;  // the on-screen buttons steer
        engine = std::make_unique<Engine>(config);
        SceneManager::Register({kScene, "drive", {[=, this](Scene& s) {
                                    SceneObject* ground = s.Create("Ground");
                                    ground->transform.SetEulerAngles({-slopeDeg, 0, 0});
                                    ground->transform.SetPosition(ground->transform.Up() * -0.5f);
                                    ground->AddComponent<BoxCollider>()->SetSize({1200, 1, 1200});
                                    truck = BuildDumperTruck(s, nullptr, {});
                                    truck->transform.SetRotation(ground->transform.Rotation());
                                    truck->transform.SetPosition(ground->transform.Up() * 1.05f);
                                    truck->SetTag(tag);
                                    controls = s.Create("GameController")->AddComponent<GameController>();
                                }}});
        engine->Start(kScene);
        car = truck->GetComponent<CarController>();
        body = truck->GetComponent<RigidBody>();
        EventManager::SwitchVehicleControlsEvent.Raise(truck);
        if (parkBrake) controls->BreakPressed();
        Steps(150);  // settle on the springs (and fall asleep)
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine->Step(Time::kFixedDelta);
    }
    // Steps until `done` or `seconds` pass; returns the time taken.
    template <typename F>
    float RunUntil(float seconds, F done) {
        int n = static_cast<int>(seconds / Time::kFixedDelta);
        for (int i = 0; i < n; ++i) {
            if (done()) return i * Time::kFixedDelta;
            engine->Step(Time::kFixedDelta);
        }
        return seconds;
    }
    float Along() const { return Dot(truck->transform.Position(), start_forward); }

    std::unique_ptr<Engine> engine;
    SceneObject* truck = nullptr;
    CarController* car = nullptr;
    RigidBody* body = nullptr;
    GameController* controls = nullptr;
    Vec3 start_forward;
};

TEST_F(VehicleDriveTest, StandsOnItsSpringsWithoutCreeping) {
    Start();
    Vec3 p0 = truck->transform.Position();
    Steps(150);
    Vec3 p1 = truck->transform.Position();
    EXPECT_LT(Distance(p0, p1), 0.02f);
    EXPECT_NEAR(p1.y, 1.05f, 0.05f);
    for (auto& axle : car->axleInfos) {
        EXPECT_TRUE(axle.leftWheel.collider->isGrounded());
        EXPECT_TRUE(axle.rightWheel.collider->isGrounded());
    }
    // At rest and without throttle the box sits in neutral.
    EXPECT_EQ(car->transmission.gear, 1);
}

struct SlopeCase {
    float slopeDeg;
    float target;         // m/s
    float maxTimeTarget;  // s from standstill to `target`
    float minTopSpeed;    // m/s reached within 20 s
};

class VehicleSlopeTest : public VehicleDriveTest, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(VehicleSlopeTest, LeavesNeutralShiftsUpTwiceAndBrakesToAStop) {
    const SlopeCase c = GetParam();
    // Parked on the brake: in neutral it would roll down the slope.
    Start(c.slopeDeg, "Vehicle", true);
    start_forward = truck->transform.Forward();
    ASSERT_EQ(car->transmission.gear, 1);
    controls->BreakReleased();
    controls->RacePressed();
    Steps(2);
    EXPECT_EQ(car->transmission.gear, 2) << "forward pedal from neutral selects first gear";

    int highest = 2;
    float tTarget = RunUntil(20.0f, [&] {
        highest = std::max(highest, car->transmission.gear);
        return car->speed > c.target;
    });
    float top = 0;
    RunUntil(20.0f - tTarget, [&] {
        highest = std::max(highest, car->transmission.gear);
        top = std::max(top, car->speed);
        return false;
    });
    RecordProperty("time_to_target", std::to_string(tTarget));
    RecordProperty("top_speed", std::to_string(top));
    // Published site dumpers take 3-4 s empty and 6-9 s loaded to 25 km/h on the flat.
    EXPECT_GT(tTarget, 1.5f);
    EXPECT_LT(tTarget, c.maxTimeTarget);
    EXPECT_GT(top, c.minTopSpeed);
    EXPECT_LT(top, 14.0f);
    EXPECT_GE(highest, 4) << "first gear and at least two shifts up";
    EXPECT_GT(car->velocity, 0);

    // Brake: pedal released, brake button held.
    controls->RaceRelease();
    controls->BreakPressed();
    float v0 = car->speed;
    float s0 = Along();
    float tStop = RunUntil(15.0f, [&] { return car->speed < 0.05f; });
    float distance = Along() - s0;
    float decel = v0 * v0 / (2 * distance);
    RecordProperty("stop_distance", std::to_string(distance));
    EXPECT_LT(tStop, 15.0f) << "the brake stops the truck";
    // Trucks over 4.5 t must reach 4.27 m/s² (49 CFR 393.52); the tyre grip (0.55 g) caps it.
    EXPECT_GT(decel, 2.5f) << "from " << v0 << " m/s in " << distance << " m";
    EXPECT_LT(decel, 7.5f) << "from " << v0 << " m/s in " << distance << " m";
    // Held on the brake it stays put, also on the slope.
    Vec3 held = truck->transform.Position();
    Steps(100);
    EXPECT_LT(Distance(held, truck->transform.Position()), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Ground, VehicleSlopeTest,
                         // On 14 % the gearbox's own shift speeds leave it in third gear near 4 m/s.
                         ::testing::Values(SlopeCase{0, 25.0f / 3.6f, 8.0f, 9.0f}, SlopeCase{8, 3.0f, 8.0f, 3.5f}),
                         [](const auto& info) { return info.param.slopeDeg == 0 ? "Flat" : "Slope8"; });

TEST_F(VehicleDriveTest, FullLockAtLowSpeedDrivesACircle) {
    Start();
    controls->RightTurn();
    std::vector<Vec3> path;
    float heading = 0, lastYaw = truck->transform.EulerAngles().y;
    // Keep it at walking pace with the pedal, as a player would.
    RunUntil(40.0f, [&] {
        if (car->speed < 2.0f) controls->RacePressed();
        if (car->speed > 3.0f) controls->RaceRelease();
        float yaw = truck->transform.EulerAngles().y;
        heading += mathf::DeltaAngle(lastYaw, yaw);
        lastYaw = yaw;
        if (heading > 90) path.push_back(truck->transform.Position());
        return heading > 90 + 720;
    });
    ASSERT_GT(heading, 720.0f) << "turned two full circles to the right (clockwise from above)";
    Vec3 centre;
    for (Vec3 p : path) centre += p;
    centre = centre / static_cast<float>(path.size());
    float mean = 0, worst = 0;
    for (Vec3 p : path) mean += Distance({p.x, 0, p.z}, {centre.x, 0, centre.z});
    mean /= static_cast<float>(path.size());
    for (Vec3 p : path) worst = std::max(worst, std::fabs(Distance({p.x, 0, p.z}, {centre.x, 0, centre.z}) - mean));
    RecordProperty("circle_radius", std::to_string(mean));
    // Wheelbase 2.9 m at 35-42 degrees: 3.2-4.2 m at the rear axle, a little more at the centre.
    EXPECT_GT(mean, 3.0f);
    EXPECT_LT(mean, 7.0f);
    EXPECT_LT(worst, 0.6f) << "a steady circle";
}

TEST_F(VehicleDriveTest, ReversePedalAtStandstillSelectsReverseAndBacksUp) {
    Start();
    start_forward = truck->transform.Forward();
    float s0 = Along();
    controls->ReversePressed();
    Steps(2);
    EXPECT_EQ(car->transmission.gear, 0);
    Steps(250);
    EXPECT_EQ(car->transmission.gear, 0);
    EXPECT_LT(car->velocity, -1.5f);
    EXPECT_LT(Along() - s0, -3.0f);
    // Lights show reverse.
    EXPECT_EQ(car->lights.rearLeft->intensity, 8.0f);
    controls->ReverseRelease();
    controls->BreakPressed();
    EXPECT_LT(RunUntil(10.0f, [&] { return car->speed < 0.05f; }), 10.0f);
}

TEST_F(VehicleDriveTest, FullThrottleFromRestShiftsOneGearAtATimeAtLeastTheBlockApart) {
    Start();
    controls->RacePressed();
    int gear = car->transmission.gear, lastChange = -1000, changes = 0;
    const int steps = static_cast<int>(10.0f / Time::kFixedDelta);
    for (int i = 0; i < steps; ++i) {
        Steps(1);
        int now = car->transmission.gear;
        if (now == gear) continue;
        SCOPED_TRACE("step " + std::to_string(i) + ": " + std::to_string(gear) + " -> " + std::to_string(now));
        EXPECT_EQ(std::abs(now - gear), 1) << "one gear at a time";
        EXPECT_GE((i - lastChange) * Time::kFixedDelta, car->transmission.shiftDisableDuration - 1e-4f);
        lastChange = i;
        gear = now;
        ++changes;
    }
    EXPECT_GE(changes, 4) << "from neutral through the lower gears";
    EXPECT_GE(car->transmission.gear, 5);
}

TEST_F(VehicleDriveTest, ATruckNotTaggedVehicleDoesNotDrive) {
    Start(0, "Untagged");
    Vec3 p0 = truck->transform.Position();
    controls->RacePressed();
    Steps(150);
    EXPECT_LT(Distance(p0, truck->transform.Position()), 0.02f);
    EXPECT_EQ(car->transmission.gear, 0);  // the gearbox never ran
    EXPECT_EQ(car->axleInfos[0].leftWheel.collider->motorTorque, 0.0f);
    // Tagged later, it drives off with the pedal still held.
    truck->SetTag("Vehicle");
    Steps(150);
    EXPECT_GT(Distance(p0, truck->transform.Position()), 1.0f);
}

}  // namespace
