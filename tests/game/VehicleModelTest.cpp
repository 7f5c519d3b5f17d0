// The vehicle model's rules with their own numbers: torque split, wheel spin, the engine's power
// table, steering, the gearbox, feedback records, the input stage and the driving buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/RigidBody.h"
#include "game/levelflow/EventManager.h"
#include "game/scenes/GameSceneParts.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/GameController.h"
#include "game/vehicle/SteeringWheelScript.h"

using namespace pg;
using VEngine = vehicle::Engine;
using vehicle::Transmission;

namespace {

// ---------------- pure rules ----------------

TEST(TorqueSplit, SharesFollowTheSlowerEntry) {
    // With two enabled entries each gets the other's part of the summed speed: 100 and 300 rpm add
    // up to 400, so the slower takes 300/400 of 1000 and the faster 100/400. Disabled entries get
    // 0 and stay out of the sum, which is why 999 rpm in the middle changes nothing.
    struct Case {
        std::vector<bool> enabled;
        std::vector<float> rpms;
        float torque;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {{true, true}, {100, 300}, 1000, {750, 250}},
        {{true, true}, {-100, 300}, 1000, {750, 250}},  // speeds count by magnitude
        {{true}, {50}, 500, {500}},
        {{true, false}, {0, 80}, 400, {400, 0}},          // one enabled entry takes all, even at standstill
        {{true, true}, {0.5f, 300}, 1000, {500, 500}},    // one below 1 rpm: even split
        {{true, false, true}, {100, 999, 300}, 1000, {750, 0, 250}},
        {{false, false}, {10, 20}, 1000, {0, 0}},
        {{true, true, true}, {100, 100, 100}, 900, {300, 300, 300}},
    };
    for (const Case& c : cases) {
        std::vector<float> got = CarController::TorqueSplit(c.enabled, c.rpms, c.torque);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 0.01f) << "entry " << i;
    }
}

TEST(WheelSpin, SurfaceSpeedAboveOneAndAHalfTimesTheGroundPlusThree) {
    // Surface speed is radius × |rpm| × 2π / 60, compared with 1.5 × speed + 3. At 5 m/s the limit
    // is 10.5; at standstill it is 3, which a 0.5 m wheel crosses between 57 and 58 rpm.
    struct Case {
        float radius, rpm, speed;
        bool slip;
    };
    const Case cases[] = {
        {0.5f, 300, 5, true},    // 15.7 m/s against 10.5
        {0.5f, -300, 5, true},   // backwards too
        {0.5f, 150, 5, false},   // 7.85 m/s
        {0.5f, 57, 0, false},    // 2.98 m/s at standstill
        {0.5f, 58, 0, true},     // 3.04 m/s
    };
    CarController car;
    for (const Case& c : cases) {
        WheelCollider wc;
        wc.radius = c.radius;
        wc.SetRpm(c.rpm);
        WheelInfo w;
        w.collider = &wc;
        EXPECT_EQ(car.DetectWheelSlip(w, c.speed), c.slip) << c.rpm << " rpm at " << c.speed;
        EXPECT_EQ(w.slip, c.slip);
    }
}

TEST(EnginePower, EntryPlusScaledNextEntryNotAnInterpolation) {
    // One entry per 1000 rpm. The power is the entry at the whole thousands plus the next entry
    // times the remainder: 4200 rpm gives 95 + 0.2 × 105 = 116. It can therefore drop at a
    // thousand: 1999 rpm gives 30 + 0.999 × 60 = 89.94, but 2000 gives just 60.
    const std::vector<float> table{0, 30, 60, 80, 95, 105, 100};
    struct Case {
        float rpm, kw;
    };
    for (Case c : {Case{0, 0}, Case{700, 21}, Case{1999, 89.94f}, Case{2000, 60}, Case{4200, 116}, Case{3500, 127.5f}})
        EXPECT_NEAR(VEngine::getPowerAtRpm(table, c.rpm), c.kw, 0.01f) << c.rpm;
    // Past the table's end the last entry serves instead of reading beyond it.
    EXPECT_NEAR(VEngine::getPowerAtRpm(table, 7500), 100 + 0.5f * 100, 0.01f);
    // Speeds no int can hold still land on the table's ends; no speed at all gives no power.
    EXPECT_NEAR(VEngine::getPowerAtRpm(table, 3e12f), 100 + std::fmod(3e12f, 1000.0f) / 1000.0f * 100, 0.01f);
    EXPECT_NEAR(VEngine::getPowerAtRpm(table, -3e12f), 0, 0.01f) << "the first entry, twice";
    EXPECT_EQ(VEngine::getPowerAtRpm(table, std::nanf("")), 0);
}

TEST(Steering, AngleFallsWithSpeed) {
    CarController car;
    // The three figures fit 42 / (1 + 0.07 × speed): 42 / 1.7 = 24.7059 at 10 m/s and 42 / 8 =
    // 5.25 at 100.
    EXPECT_NEAR(car.SteeringAngleAt(0), 42.0f, 1e-4f);
    EXPECT_NEAR(car.SteeringAngleAt(10), 24.7059f, 1e-3f);
    EXPECT_NEAR(car.SteeringAngleAt(100), 5.25f, 1e-4f);
    EXPECT_NEAR(car.SteeringAngleAt(10) * -0.5f, -12.353f, 1e-3f);  // a rear axle with steerCoeff -0.5
}

// A vehicle model outside any scene, with one axle of two free wheels of radius 0.5.
// Game code reads the engine's time, input and random source: a bench brings an engine when the
// test has none yet (several benches in one test share the first one's).
struct Bench {
    // Declared first so that it is destroyed last, after the car and the wheels. With several
    // benches in one test the first one holds the engine and, as the first local, also goes last.
    std::optional<Engine> engine;
    WheelCollider left, right;
    CarController car;
    Bench() {
        if (!Engine::Exists()) engine.emplace();
        left.radius = right.radius = 0.5f;
        AxleInfo a;
        // The axle points at this bench's own wheels, so a copied bench would still use the wheels
        // of the one it came from.
        a.leftWheel.collider = &left;
        a.rightWheel.collider = &right;
        car.axleInfos = {a};
        // Set by hand to match the one axle; tests that switch its motor off or remove it set this
        // to 0 as well.
        car.motorAxleCount = 1;
    }
};

// Gear numbers are indices: 0 is reverse, 1 neutral, 2 first gear and 6 the last. The speeds fit
// an engine at 2700 rpm for up and 1400 for down: first gear's ratio is 7 × 3.7 = 25.9, so 2700 /
// 25.9 is 104.2 rpm at the wheel, and a radius of 0.5 m makes that 5.458 m/s. From index 3 on, a
// gear's down speed lies below the up speed of the gear before it, so a finished shift up does not
// call for a shift back.
TEST(Gearbox, UpAndDownSpeedsPerGear) {
    Transmission t;
    struct Row {
        int gear;
        float up, down;
    };
    for (Row r : {Row{2, 5.458f, 2.830f}, Row{3, 7.642f, 3.962f}, Row{4, 10.327f, 5.355f}, Row{5, 12.736f, 6.604f},
                  Row{6, 14.696f, 7.620f}}) {
        t.gear = r.gear;
        EXPECT_NEAR(t.UpSpeed(0.5f, 0), r.up, 0.002f) << r.gear;
        EXPECT_NEAR(t.DownSpeed(0.5f, 0), r.down, 0.002f) << r.gear;
        EXPECT_NEAR(t.UpSpeed(0.5f, 1), r.up * 1.1f, 0.003f) << "load raises the points by 10 %";
    }
}

TEST(Gearbox, ShiftsUpPastTheUpSpeedAndBlocksTheNextChange) {
    Bench b;
    Transmission& t = b.car.transmission;
    t.gear = 2;
    b.car.inputs.direction = 1;
    b.car.speed = 5.0f;
    b.car.velocity = 5.0f;
    b.car.axleInfos[0].axleRpm = 100;
    // The engine step does not run in this test, so the torque it would hand over is given here.
    // On the wheel side it becomes 200 × 3.7 × 7 = 5180.
    t.fromEngineTorque = 200;
    t.Main(b.car);
    EXPECT_EQ(t.gear, 2) << "5 m/s is below 5.458";
    EXPECT_NEAR(t.toWheelTorque, 200 * 3.7f * 7, 0.1f);

    b.car.speed = b.car.velocity = 5.5f;
    // 5.5 m/s is just past 5.458. The gear number changes in this very call, while isShifting
    // stays on for the 0.4 s without torque.
    t.Main(b.car);
    EXPECT_EQ(t.gear, 3);
    EXPECT_TRUE(t.isShifting);
    // No torque while the change runs; it ends after 0.4 s, changes stay blocked until 0.7 s.
    b.car.speed = b.car.velocity = 5.5f;  // between second gear's down and up speeds
    // The cap of 100 steps ends the loop if isShifting stays on, so a failure shows as a wrong
    // time and not as a hang.
    int steps = 0;
    while (t.isShifting && steps < 100) {
        t.Main(b.car);
        if (t.isShifting) {
            EXPECT_EQ(t.toWheelTorque, 0.0f);
        }
        ++steps;
    }
    EXPECT_NEAR(steps * Time::kFixedDelta, 0.4f, 0.03f);
    EXPECT_EQ(t.gear, 3);
    b.car.speed = b.car.velocity = 9.0f;  // far past second gear's up speed
    // 9 m/s lies past the 7.642 of index 3 but below the 10.327 of index 4, so one more change is
    // due once the block ends. At 0.02 s a step, 0.72 s is about 36 steps for both loops together.
    int blocked = 0;
    while (t.gear == 3 && blocked < 100) {
        t.Main(b.car);
        ++blocked;
    }
    EXPECT_EQ(t.gear, 4);
    EXPECT_NEAR((steps + blocked) * Time::kFixedDelta, 0.72f, 0.05f) << "next change once 0.7 s have passed";

    // A refused attempt during a change ends the change at once.
    Bench r;
    // Only isShifting is set by hand. At 9 m/s the rules ask for a shift up, which is refused
    // because a change is running, and the refusal clears isShifting while the gear stays.
    r.car.transmission.gear = 3;
    r.car.transmission.isShifting = true;
    r.car.inputs.direction = 1;
    r.car.speed = r.car.velocity = 9.0f;
    r.car.transmission.Main(r.car);
    EXPECT_FALSE(r.car.transmission.isShifting);
    EXPECT_EQ(r.car.transmission.gear, 3);
}

// The sequence that shifted twice in three steps: a change that began in the step its block ended
// used to leave the block's timer past its end, so the next change was free at once.
TEST(Gearbox, AChangeRestartsTheBlockSoNoTwoChangesComeWithinIt) {
    struct Phase {
        float seconds, speed;
        int gearAfter;
    };
    // The first change comes at 0.02 s, so the second is due from 0.72 s on, inside the third
    // phase, which ends at 0.76 s. The third is due from about 1.42 s, after the fourth phase ends
    // at 1.36 s and before the fifth ends at 1.56 s. 11 m/s stays below the 12.736 of index 5, so
    // the gear stops there.
    const Phase phases[] = {
        {0.02f, 5.5f, 3},   // past first gear's up speed: into second
        {0.60f, 7.0f, 3},   // below second's up speed while the block runs
        {0.14f, 11.0f, 4},  // past second's and third's: second to third once the block ends
        {0.60f, 11.0f, 4},  // still past third's: blocked for 0.7 s from that change
        {0.20f, 11.0f, 5},
    };
    Bench b;
    Transmission& t = b.car.transmission;
    t.gear = 2;
    b.car.inputs.direction = 1;
    float now = 0, lastChange = -1;
    for (const Phase& p : phases) {
        b.car.speed = b.car.velocity = p.speed;
        // Rounded, because a float quotient such as 0.14 / 0.02 can fall just under 7 and a plain
        // cast would lose a step.
        for (int i = 0; i < static_cast<int>(std::lround(p.seconds / Time::kFixedDelta)); ++i) {
            int before = t.gear;
            t.Main(b.car);
            now += Time::kFixedDelta;
            if (t.gear == before) continue;
            EXPECT_EQ(t.gear, before + 1);
            if (lastChange >= 0) {
                EXPECT_GE(now - lastChange, t.shiftDisableDuration) << "at " << now << " s";
            }
            lastChange = now;
        }
        EXPECT_EQ(t.gear, p.gearAfter) << "after " << now << " s at " << p.speed << " m/s";
    }
}

TEST(Gearbox, DirectionRules) {
    struct Case {
        int gear;
        float direction, velocity;
        int expected;
    };
    // Each row is judged after one gearbox step. The last one makes two changes in that step, from
    // index 4 to reverse and on to neutral, while reverse with the forward pedal only gets as far
    // as neutral.
    const Case cases[] = {
        {3, -1, 0.3f, 0},  // reverse pedal, nearly stopped: reverse at once
        {3, -1, 2.0f, 3},  // still rolling forward: stays (the model brakes)
        {1, 1, 0, 2},      // neutral, forward pedal: first gear
        {1, -1, 0.5f, 0},  // neutral, reverse pedal below 1 m/s: reverse
        {1, -1, 1.5f, 1},  // ... not above it
        {0, 1, 0, 1},      // reverse, forward pedal: neutral first
        {0, 0, 0, 1},      // idle: neutral
        {4, 0, -0.5f, 1},  // coasting backwards: reverse, then neutral (engine below 400 rpm)
    };
    for (const Case& c : cases) {
        Bench b;
        b.car.transmission.gear = c.gear;
        b.car.inputs.direction = c.direction;
        b.car.velocity = c.velocity;
        b.car.speed = std::fabs(c.velocity);
        // A standing axle gives an engine speed of 0, which the last row needs to fall below 400
        // rpm.
        b.car.axleInfos[0].axleRpm = 0;
        b.car.transmission.Main(b.car);
        EXPECT_EQ(b.car.transmission.gear, c.expected) << "from " << c.gear << " dir " << c.direction << " v " << c.velocity;
    }
}

TEST(Gearbox, NoTorqueWhenOverRevvedInTheLastGearOrInReverse) {
    Bench b;
    Transmission& t = b.car.transmission;
    t.fromEngineTorque = 250;
    b.car.inputs.direction = 1;
    t.gear = 6;
    // 4300 rpm at the engine, taken back through the ratios 2.6 × 3.7 = 9.62, is 447 rpm at the
    // axle; 5 more put the engine past the limit.
    b.car.axleInfos[0].axleRpm = 4300 / (2.6f * 3.7f) + 5;
    b.car.speed = b.car.velocity = 1;  // keep the shift rules quiet
    t.Main(b.car);
    EXPECT_EQ(t.toWheelTorque, 0);
    Bench r;
    r.car.transmission.fromEngineTorque = 250;
    r.car.inputs.direction = -1;
    r.car.transmission.gear = 0;
    r.car.axleInfos[0].axleRpm = 4300 / (6 * 3.7f);
    r.car.transmission.Main(r.car);
    EXPECT_EQ(r.car.transmission.toWheelTorque, 0);
    // 100 rpm is only 2220 at the engine, so the torque comes back: 250 × 3.7 × -6 = -5550, the
    // sign turning the wheels backwards.
    r.car.axleInfos[0].axleRpm = 100;
    r.car.transmission.Main(r.car);
    EXPECT_NEAR(r.car.transmission.toWheelTorque, 250 * 3.7f * -6, 0.1f) << "negative in reverse";
}

TEST(Gearbox, ShiftGuardsAndTheDownShiftBelowTheDownSpeed) {
    Transmission t;
    t.gear = 2;
    EXPECT_FALSE(t.ShiftDown()) << "never from first gear into neutral";
    EXPECT_EQ(t.gear, 2);
    t.gear = 6;
    EXPECT_FALSE(t.ShiftUp()) << "no gear above the last";
    EXPECT_EQ(t.gear, 6);
    t.gear = 3;
    // isDisabled and isShifting each refuse a shift alone, so one is cleared before the other is
    // tried. With both off the same shift down from index 3 goes through.
    t.isDisabled = true;
    EXPECT_FALSE(t.ShiftUp());
    EXPECT_FALSE(t.ShiftDown());
    t.isDisabled = false;
    t.isShifting = true;
    EXPECT_FALSE(t.ShiftDown());
    t.isShifting = false;
    EXPECT_TRUE(t.ShiftDown());
    EXPECT_EQ(t.gear, 2);

    // Third gear (index 4) at 5 m/s is below its down speed of 5.355: second gear.
    Bench b;
    b.car.transmission.gear = 4;
    b.car.inputs.direction = 1;
    b.car.speed = b.car.velocity = 5.0f;
    b.car.axleInfos[0].axleRpm = 90;
    b.car.transmission.Main(b.car);
    EXPECT_EQ(b.car.transmission.gear, 3);
    EXPECT_TRUE(b.car.transmission.isShifting);
}

// A machine with no driven axle (or none at all) has nothing turning its engine: it idles,
// rather than reading 0/0 as its speed or a wheel it does not have.
TEST(EngineStep, NoDrivenAxleLeavesTheEngineIdling) {
    Bench passive;
    passive.car.axleInfos[0].motor = false;
    passive.car.axleInfos[0].axleRpm = 900;
    passive.car.motorAxleCount = 0;
    passive.car.inputs.direction = 1;
    passive.car.transmission.gear = 2;
    passive.car.transmission.Main(passive.car);
    EXPECT_EQ(passive.car.transmission.toEngineRpm, 0);
    passive.car.engine.Main(passive.car);
    EXPECT_EQ(passive.car.engine.currentRpm, passive.car.engine.minRpm);
    EXPECT_TRUE(std::isfinite(passive.car.transmission.fromEngineTorque));

    Bench bare;
    bare.car.axleInfos.clear();
    bare.car.motorAxleCount = 0;
    bare.car.inputs.direction = 1;
    bare.car.transmission.gear = 2;
    bare.car.speed = bare.car.velocity = 10;
    bare.car.transmission.Main(bare.car);
    EXPECT_EQ(bare.car.transmission.toEngineRpm, 0);
    EXPECT_EQ(bare.car.transmission.gear, 2) << "no wheel to judge a change of gear by";
    bare.car.engine.Main(bare.car);
    EXPECT_EQ(bare.car.engine.currentRpm, bare.car.engine.minRpm);
}

TEST(EngineStep, StandingWithThePedalAndTheTurbine) {
    Bench b;
    b.car.inputs.yAxis = 1;
    b.car.inputs.direction = 1;
    // With nothing coming from the wheels the engine works at its idle speed of 700: 21 kW × 9549
    // / 701 = 286.06. The factor 9549 turns kilowatts and rpm into newton metres, and the 1 added
    // to the speed keeps the divisor from being zero. The pedal then takes the speed from 700 to
    // 1700.
    b.car.engine.Main(b.car);
    EXPECT_NEAR(b.car.transmission.fromEngineTorque, 286.06f, 0.05f);
    EXPECT_FLOAT_EQ(b.car.engine.load, 1.0f);
    EXPECT_NEAR(b.car.engine.currentRpm, 1700, 0.01f);

    Bench rev;
    rev.car.inputs.yAxis = -1;
    rev.car.inputs.direction = -1;
    rev.car.engine.Main(rev.car);
    EXPECT_EQ(rev.car.engine.load, 0);
    EXPECT_EQ(rev.car.engine.currentRpm, 700) << "the reverse pedal does not raise the engine speed";

    Bench top;
    top.car.transmission.toEngineRpm = 4200;
    // Equal speeds mean no acceleration in this step. At 4200 rpm the table gives 116 kW, so the
    // torque is 116 × 9549 / 4201 = 263.7; the turbine at full speed then adds 30 %, about 342.8.
    top.car.speed = top.car.previousSpeed = 10;
    top.car.engine.Main(top.car);
    EXPECT_NEAR(top.car.transmission.fromEngineTorque, 116 * 9549.0f / 4201, 0.05f);
    top.car.engine.hasTurbine = true;
    top.car.engine.turbine.rpm = top.car.engine.turbine.maxRpm;
    top.car.engine.Main(top.car);
    EXPECT_NEAR(top.car.transmission.fromEngineTorque, 1.3f * 116 * 9549.0f / 4201, 0.2f);

    Bench turbo;
    turbo.car.engine.hasTurbine = true;
    turbo.car.engine.Main(turbo.car);
    EXPECT_EQ(turbo.car.engine.turbine.rpm, 0) << "sees the engine speed of 0 before the first step";
    // The turbine works from the engine speed left by the previous step and approaches its own
    // target gradually. At 700 rpm it heads for 700 / 4200 of 100000, about 16667, and 2000 steps
    // bring it within 50.
    for (int i = 0; i < 2000; ++i) turbo.car.engine.Main(turbo.car);
    EXPECT_NEAR(turbo.car.engine.turbine.rpm, 700 * 100000.0f / 4200, 50);
}

TEST(EngineStep, ShiftingDropsTheSpeedAfterTheTorqueIsTaken) {
    Bench b;
    b.car.transmission.toEngineRpm = 3000;
    b.car.transmission.isShifting = true;
    b.car.inputs.yAxis = 1;
    b.car.inputs.direction = 1;
    b.car.speed = b.car.previousSpeed = 5;
    // The torque is worked out from the 3000 rpm coming from the wheels, 80 kW × 9549 / 3001 =
    // 254.6, before the running shift lets the engine speed fall. With k at 1 the new speed is 700
    // + 2000 / 27 = 774.1.
    b.car.engine.Main(b.car);
    EXPECT_NEAR(b.car.transmission.fromEngineTorque, (80 + 0.0f) * 9549 / 3001.0f, 0.05f);
    float k = 0.2f * 5;  // speed unchanged, rpm at the minimum: load 1
    EXPECT_NEAR(b.car.engine.currentRpm, 700 + std::min(k, 1.0f) * 2000 / 27.0f, 0.01f);
}

TEST(Feedback, RearLightsSoundAndSmoke) {
    Bench b;
    Light left, right;
    b.car.lights.rearLeft = &left;
    b.car.lights.rearRight = &right;
    struct LightCase {
        int gear;
        bool brake;
        float intensity;
    };
    for (LightCase c : {LightCase{0, false, 8}, LightCase{2, false, 4}, LightCase{1, false, 4}, LightCase{3, true, 8}}) {
        b.car.transmission.gear = c.gear;
        b.car.brake = c.brake;
        b.car.lights.Main(b.car);
        EXPECT_EQ(left.intensity, c.intensity);
        EXPECT_EQ(right.intensity, c.intensity);
    }
    Light lone;
    lone.intensity = 1;
    vehicle::Lighting one;
    one.rearLeft = &lone;
    // The last row left the brake on, so a full pair would go to 8 here; with rearRight unset the
    // lone lamp keeps its 1.
    one.Main(b.car);
    EXPECT_EQ(lone.intensity, 1) << "one light missing: nothing changes";

    AudioSource src;
    b.car.engine.sound = &src;
    b.car.engine.currentRpm = 700;
    b.car.sound.Main(b.car);
    // The tolerance allows for a spread of 0.1 around the target. The later checks of src.pitch
    // therefore start from the stored targetPitch and not from a fixed number.
    EXPECT_NEAR(b.car.sound.targetPitch, 1.0f, 0.1001f);
    EXPECT_NEAR(src.volume, 0.3f, 1e-5f);
    b.car.engine.currentRpm = 4200;
    b.car.inputs.yAxis = 1;
    // The pitch is set by hand so that the step has a known start. With a target of 2.25 it rises
    // from 1 by 1.25 × 0.16 to 1.2; from 3 it falls by 0.75 × 0.1 to 2.925.
    src.pitch = 1;
    b.car.sound.Main(b.car);
    EXPECT_NEAR(b.car.sound.targetPitch, 2.25f, 0.1001f);
    EXPECT_NEAR(src.volume, 0.5667f, 1e-4f);
    EXPECT_NEAR(src.pitch, 1 + (b.car.sound.targetPitch - 1) * 0.02f * 8, 1e-4f) << "rises with dt x 8";
    src.pitch = 3;
    b.car.sound.Main(b.car);
    EXPECT_NEAR(src.pitch, 3 + (b.car.sound.targetPitch - 3) * 0.02f * 5, 1e-4f) << "falls with dt x 5";
    Time::SetTimeScale(0.5f);
    src.pitch = 1;
    b.car.sound.Main(b.car);
    // The time scale is shared state, so it goes back to 1 as soon as the call is made, before
    // anything is checked. At half scale the pitch closes 0.02 × 15 = 0.3 of the gap in one step.
    Time::SetTimeScale(1.0f);
    EXPECT_NEAR(b.car.sound.targetPitch, 1.125f, 0.051f) << "halved at time scale 0.5";
    EXPECT_NEAR(src.pitch, 1 + (b.car.sound.targetPitch - 1) * 0.02f * 15, 1e-4f);

    ParticleSystem smoke;
    b.car.smoke.exhaust = &smoke;
    b.car.engine.currentRpm = 700;
    // With f = rpm / 4200 the figures fit a speed of 1 + 4f, a colour of 0.6 - f/3 and an opacity
    // of 0.4 + f/3. At 700 rpm f is 1/6, which gives 1.667, 0.5444 and 0.4556; at 4200 it is 1,
    // for faster, darker and denser smoke.
    b.car.smoke.Main(b.car);
    EXPECT_NEAR(smoke.startSpeed, 1.667f, 0.001f);
    EXPECT_NEAR(smoke.startColor.r, 0.5444f, 0.0001f);
    EXPECT_NEAR(smoke.startColor.a, 0.4556f, 0.0001f);
    b.car.engine.currentRpm = 4200;
    b.car.smoke.Main(b.car);
    EXPECT_NEAR(smoke.startSpeed, 5.0f, 1e-4f);
    EXPECT_NEAR(smoke.startColor.g, 0.2667f, 0.0001f);
    EXPECT_NEAR(smoke.startColor.a, 0.7333f, 0.0001f);
}

TEST(Feedback, TurbineSoundFollowsTheTurbineSpeedWithoutAnEngineSound) {
    Bench b;
    AudioSource whistle;
    b.car.engine.sound = nullptr;
    b.car.engine.hasTurbine = true;
    b.car.engine.turbine.sound = &whistle;
    // Half of 100000 rpm gives 0.1 × 0.5 for the volume and 0.1 + 0.5 × 0.5 for the pitch. Unlike
    // the engine's pitch, both reach their value in a single call.
    b.car.engine.turbine.rpm = 50000;
    b.car.sound.Main(b.car);
    EXPECT_NEAR(whistle.volume, 0.05f, 1e-6f);
    EXPECT_NEAR(whistle.pitch, 0.35f, 1e-6f);
    b.car.engine.turbine.rpm = 100000;
    b.car.sound.Main(b.car);
    EXPECT_NEAR(whistle.volume, 0.1f, 1e-6f);
    EXPECT_NEAR(whistle.pitch, 0.6f, 1e-6f);
}

// ---------------- the input stage ----------------

class InputStageTest : public ::testing::Test {
protected:
    // The steering choice and the wheel angle are static, so they are cleared before a test and,
    // through TearDown, after it; otherwise one test's steering mode would reach the next.
    void SetUp() override {
        Constants::isSteeringWheel = Constants::isSteertilt = Constants::isSteerButton = false;
        SteeringWheelScript::wheelAngle = 0;
    }
    void TearDown() override {
        SetUp();
    }
    void Frame() { InputFeed::BeginFrame(Time::kFixedDelta); }
    Bench b;
};

// The devices reach the model only through its record: keys, tilt and the wheel change nothing
// in the input step itself (the driving controls write them into the record).
TEST_F(InputStageTest, TheStepReadsOnlyItsRecord) {
    for (const char* k : {"q", "e", "d", "left"}) InputFeed::SetKey(k, true);
    InputFeed::SetAcceleration({0.6f, 0, -0.8f});
    SteeringWheelScript::wheelAngle = 150;
    Constants::isSteertilt = true;
    // Thirty frames give the held devices time to register. xAxis is written only afterwards, so a
    // change in it could only come from inputs.Main.
    for (int i = 0; i < 30; ++i) Frame();
    b.car.inputs.xAxis = -0.25f;
    bool awd = b.car.awd, abs = b.car.abs;
    for (int i = 0; i < 3; ++i) b.car.inputs.Main(b.car);
    EXPECT_EQ(b.car.inputs.xAxis, -0.25f);
    EXPECT_EQ(b.car.awd, awd) << "held Q flips nothing here (the AWD button does, once per press)";
    EXPECT_EQ(b.car.abs, abs);
}

TEST_F(InputStageTest, NonFiniteSteeringSteersStraightWithAMessage) {
    LogCapture log;
    b.car.inputs.xAxis = std::nanf("");
    b.car.inputs.Main(b.car);
    EXPECT_EQ(b.car.inputs.xAxis, 0);
    EXPECT_EQ(log.Count("non-finite steering"), 1u);
}

TEST_F(InputStageTest, ClampDirectionAndBrake) {
    Application::SetPlatform(RuntimePlatform::Android);
    struct Case {
        float y, clamped, direction;
    };
    // yAxis is clamped to the range -1 to 1, while direction is only its sign: a light -0.3
    // already counts as the full reverse direction.
    for (Case c : {Case{1, 1, 1}, Case{0, 0, 0}, Case{-1, -1, -1}, Case{4, 1, 1}, Case{-0.3f, -0.3f, -1}}) {
        b.car.inputs.yAxis = c.y;
        b.car.inputs.Main(b.car);
        EXPECT_EQ(b.car.inputs.yAxis, c.clamped);
        EXPECT_EQ(b.car.inputs.direction, c.direction);
    }
    b.car.inputs.BreakPress = true;
    b.car.inputs.Main(b.car);
    EXPECT_TRUE(b.car.brake);
    EXPECT_EQ(b.car.brakeTorque, 30000);
    b.car.inputs.BreakPress = false;
    b.car.inputs.Main(b.car);
    EXPECT_FALSE(b.car.brake);
    EXPECT_EQ(b.car.brakeTorque, 0);
}

// ---------------- the vehicle step on the truck ----------------

class VehicleStepTest : public ::testing::Test {
protected:
    void Start(float height = 0) {
        EngineConfig config;
        config.platform = RuntimePlatform::Android;
        engine = std::make_unique<pg::Engine>(config);
        SceneManager::Register({63, "step", {[=, this](Scene& s) {
                                    SceneObject* g = s.Create("Ground");
                                    g->transform.SetPosition({0, -0.5f, 0});
                                    g->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
                                    truck = BuildDumperTruck(s, nullptr, {0, 1.05f + height, 0});
                                    truck->SetTag("Vehicle");
                                    buttons = s.Create("GameController")->AddComponent<GameController>();
                                }}});
        engine->Start(63);
        car = truck->GetComponent<CarController>();
        body = truck->GetComponent<RigidBody>();
        engine->Step(Time::kFixedDelta);
        // Points the driving buttons at this truck's input record; without a target they do
        // nothing.
        EventManager::SwitchVehicleControlsEvent.Raise(truck);
    }
    void TearDown() override { engine.reset(); }
    // One vehicle step by hand, with the body moving at `v` along its forward axis.
    void StepAt(float v) {
        // The velocity is given and the step called directly, with no engine step in between, so
        // the wheels keep the rpm the test set.
        body->SetVelocity(truck->transform.Forward() * v);
        car->OnPhysicsStep();
    }
    void SetRpms(float rpm) {
        for (auto& a : car->axleInfos) {
            a.leftWheel.collider->SetRpm(rpm);
            a.rightWheel.collider->SetRpm(rpm);
        }
    }
    std::unique_ptr<pg::Engine> engine;
    SceneObject* truck = nullptr;
    CarController* car = nullptr;
    RigidBody* body = nullptr;
    GameController* buttons = nullptr;
};

TEST_F(VehicleStepTest, BrakingAgainstTheMotion) {
    Start();
    buttons->RacePressed();
    car->inputs.direction = 1;
    // 9.55 is 60 / 2π, so this is the rpm of a 0.53 m wheel rolling backwards at 3 m/s, about -54:
    // no wheel is spinning or locked.
    SetRpms(-3 / 0.53f * 9.55f);
    StepAt(-3);
    EXPECT_TRUE(car->brake);
    EXPECT_EQ(car->brakeTorque, 30000);
    for (auto& a : car->axleInfos) {
        EXPECT_EQ(a.leftWheel.collider->brakeTorque, 7500);
        EXPECT_EQ(a.rightWheel.collider->brakeTorque, 7500);
    }
    // The lights see it in the next step, in a forward gear too.
    car->transmission.gear = 2;
    StepAt(-3);
    EXPECT_EQ(car->lights.rearLeft->intensity, 8);

    // Exactly 0.2 m/s does not brake.
    buttons->RaceRelease();
    car->OnPhysicsStep();
    buttons->RacePressed();
    car->inputs.direction = 1;
    car->previousSpeed = 0;
    body->SetVelocity(truck->transform.Forward() * -0.2f);
    car->inputs.Main(*car);  // brake off
    car->brake = false;
    car->OnPhysicsStep();
    EXPECT_NEAR(car->speed, 0.2f, 1e-5f);
    EXPECT_FALSE(car->brake);
}

TEST_F(VehicleStepTest, AntiLockFactorsTwoOnTheLeftAndFiveOnTheRight) {
    Start();
    buttons->BreakPressed();
    struct Case {
        float speed, left, right;
        bool abs;
        float leftTorque, rightTorque;
    };
    // The brake lets go of a left wheel turning below 2 × speed in rpm and of a right one below 5
    // × speed: at 10 m/s the limits are 20 and 50. At 0.5 m/s even a standing wheel is braked,
    // which lets the truck be held at a stop. With abs off the rpm does not matter.
    const Case cases[] = {
        {10, 15, 45, true, 0, 0},
        {10, 25, 60, true, 7500, 7500},
        {10, 25, 45, true, 7500, 0},
        {0.5f, 0, 0, true, 7500, 7500},
        {10, 15, 45, false, 7500, 7500},
    };
    for (const Case& c : cases) {
        car->abs = c.abs;
        for (auto& a : car->axleInfos) {
            a.leftWheel.collider->SetRpm(c.left);
            a.rightWheel.collider->SetRpm(c.right);
        }
        StepAt(c.speed);
        for (auto& a : car->axleInfos) {
            EXPECT_EQ(a.leftWheel.collider->brakeTorque, c.leftTorque) << c.speed << " m/s, left " << c.left << " rpm";
            EXPECT_EQ(a.rightWheel.collider->brakeTorque, c.rightTorque) << c.speed << " m/s, right " << c.right << " rpm";
        }
    }
}

TEST_F(VehicleStepTest, AllWheelDriveSplitAndSpinningWheels) {
    Start();
    buttons->RacePressed();
    car->awd = true;
    // Leaves the front axle as the only powered one, so the split between axles gives it
    // everything and the split between its wheels can be checked.
    car->axleInfos[1].motor = false;
    car->transmission.gear = 2;
    car->transmission.isShifting = car->transmission.isDisabled = false;
    car->transmission.fromEngineTorque = 200;
    car->inputs.direction = 1;
    auto& front = car->axleInfos[0];
    front.leftWheel.collider->SetRpm(100);
    front.rightWheel.collider->SetRpm(300);
    // At 10 m/s spinning starts above 18 m/s of surface speed; 300 rpm is 16.6, so neither wheel
    // counts as spinning and the split stays 3 to 1 for the slower left wheel.
    StepAt(10);
    float total = front.leftWheel.collider->motorTorque + front.rightWheel.collider->motorTorque;
    ASSERT_GT(total, 0);
    EXPECT_NEAR(front.torque, car->maxAvailableTorque, 0.5f) << "one powered axle takes all";
    EXPECT_NEAR(front.leftWheel.collider->motorTorque / total, 0.75f, 1e-3f);
    EXPECT_EQ(car->axleInfos[1].leftWheel.collider->motorTorque, 0);

    // A wheel spinning far above the ground speed loses its torque in this step.
    front.leftWheel.collider->SetRpm(300);
    front.rightWheel.collider->SetRpm(120);
    // Only the left wheel spins: 120 rpm is 6.7 m/s, under the limit of 10.5. One wheel is enough
    // to set the car's wheelSlip.
    StepAt(5);
    EXPECT_EQ(front.leftWheel.collider->motorTorque, 0) << "0.53 m at 300 rpm is 16.6 m/s against 10.5";
    EXPECT_GT(front.rightWheel.collider->motorTorque, 0);
    EXPECT_TRUE(car->wheelSlip);

    // Without all-wheel drive every wheel of two powered axles gets a quarter.
    car->awd = false;
    car->axleInfos[1].motor = true;
    SetRpms(150);
    StepAt(10);
    for (auto& a : car->axleInfos) {
        EXPECT_NEAR(a.leftWheel.collider->motorTorque, car->maxAvailableTorque / 4, 0.5f);
        EXPECT_NEAR(a.rightWheel.collider->motorTorque, car->maxAvailableTorque / 4, 0.5f);
    }
}

TEST_F(VehicleStepTest, WheelsInTheAirGetNoDriveWithAllWheelDrive) {
    Start(3.0f);  // dropped from 3 m: nothing touches yet
    buttons->RacePressed();
    car->transmission.gear = 2;
    car->transmission.isShifting = car->transmission.isDisabled = false;
    car->transmission.fromEngineTorque = 200;
    car->inputs.direction = 1;
    // At standstill a wheel counts as spinning above 3 m/s. 50 rpm is 2.8, so a zero torque below
    // comes from missing ground contact.
    SetRpms(50);
    StepAt(0);
    // There must be torque to hand out, or zeros at the wheels would prove nothing.
    ASSERT_NE(car->maxAvailableTorque, 0);
    for (auto& a : car->axleInfos) {
        EXPECT_FALSE(a.leftWheel.collider->isGrounded());
        EXPECT_EQ(a.leftWheel.collider->motorTorque, 0);
        EXPECT_EQ(a.rightWheel.collider->motorTorque, 0);
    }
    // Without it the wheels are driven, touching or not.
    car->awd = false;
    StepAt(0);
    EXPECT_GT(car->axleInfos[0].leftWheel.collider->motorTorque, 0);
}

TEST_F(VehicleStepTest, SteersTheFrontAxleAndKeepsEverythingWhenUntagged) {
    Start();
    buttons->RightTurn();
    StepAt(0);
    EXPECT_NEAR(car->axleInfos[0].leftWheel.collider->steerAngle, 42, 1e-3f);
    EXPECT_EQ(car->axleInfos[1].leftWheel.collider->steerAngle, 0) << "the rear axle does not steer";
    truck->SetTag("Untagged");
    WheelCollider* w = car->axleInfos[0].leftWheel.collider;
    // Marker values that a running step would overwrite; the opposite turn and the new speed below
    // serve the same end.
    w->motorTorque = 123;
    w->brakeTorque = 45;
    int gear = car->transmission.gear;
    buttons->LeftTurn();
    StepAt(5);
    EXPECT_EQ(w->motorTorque, 123);
    EXPECT_EQ(w->brakeTorque, 45);
    EXPECT_NEAR(w->steerAngle, 42, 1e-3f);
    EXPECT_EQ(car->transmission.gear, gear);
    EXPECT_EQ(car->speed, 0) << "not even measured";
}

TEST_F(VehicleStepTest, DrivingButtonsLastPressedWinsAndAReleaseClearsThePair) {
    Start();
    Inputs& in = car->inputs;
    buttons->RacePressed();
    EXPECT_EQ(in.yAxis, 1);
    buttons->ReversePressed();
    EXPECT_EQ(in.yAxis, -1) << "pressed last";
    buttons->ReverseRelease();
    EXPECT_EQ(in.yAxis, 0) << "although the forward pedal is still held";
    car->inputs.Main(*car);
    EXPECT_EQ(in.direction, 0);
    buttons->LeftTurn();
    buttons->RightTurn();
    EXPECT_EQ(in.xAxis, 1);
    buttons->Turnreleased();
    EXPECT_EQ(in.xAxis, 0);
    buttons->BreakPressed();
    EXPECT_TRUE(in.BreakPress);
    buttons->BreakReleased();
    EXPECT_FALSE(in.BreakPress);
    // A machine without a vehicle model empties the target; the buttons then do nothing.
    SceneObject other(truck->GetScene(), "Excavator");
    EventManager::SwitchVehicleControlsEvent.Raise(&other);
    EXPECT_EQ(buttons->carControls.Get(), nullptr);
    buttons->RacePressed();
    EXPECT_EQ(in.yAxis, 0);
}

// The driving controls write the chosen steering source into the record each frame; on the
// desktop nothing overwrites what the steering buttons wrote.
TEST_F(VehicleStepTest, SteeringSourcesChosenByTheDrivingControls) {
    Start();
    Inputs& in = car->inputs;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) engine->Step(Time::kFixedDelta);
    };
    for (RuntimePlatform p : {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer, RuntimePlatform::LinuxPlayer}) {
        Application::SetPlatform(p);
        buttons->LeftTurn();
        frames(3);
        EXPECT_EQ(in.xAxis, -1) << "no choice yet: the buttons steer, on a phone and on the desktop";
        buttons->Turnreleased();
    }
    Constants::isSteertilt = true;
    InputFeed::SetAcceleration({0.3f, 0, -1});
    frames(2);
    EXPECT_FLOAT_EQ(in.xAxis, 0.3f);
    buttons->RightTurn();
    frames(3);
    EXPECT_EQ(in.xAxis, 1) << "a held steering control wins over the tilt";
    buttons->Turnreleased();
    frames(2);
    EXPECT_FLOAT_EQ(in.xAxis, 0.3f);
    InputFeed::SetAcceleration({2.5f, 0, -1});
    frames(2);
    EXPECT_FLOAT_EQ(in.xAxis, 1) << "beyond 1 g clamped";
    Constants::isSteeringWheel = true;
    // -100 degrees gives -0.5, so 200 would be full lock. The tilt alone would give 1 and the held
    // button -1, which makes it plain which source won.
    SteeringWheelScript::wheelAngle = -100;
    buttons->LeftTurn();
    engine->Step(Time::kFixedDelta);
    EXPECT_FLOAT_EQ(in.xAxis, -0.5f) << "wheel mode ignores the buttons; the wheel wins over tilt";
    buttons->Turnreleased();
    // These are static and the fixture's TearDown resets only the engine, so they are put back
    // here.
    Constants::isSteeringWheel = Constants::isSteertilt = false;
    SteeringWheelScript::wheelAngle = 0;
    Application::SetPlatform(RuntimePlatform::LinuxPlayer);
}

}  // namespace

namespace {
TEST_F(VehicleStepTest, RestartReloadsTheSceneAndLeavesTheTimeScale) {
    Start();
    Time::SetTimeScale(0.0f);
    // The new name marks the old truck, so the two can be told apart by name. truck and the other
    // pointers belong to the old scene and are not used once the step has reloaded it.
    truck->SetName("Marked");
    buttons->Restart();
    engine->Step(1.0 / 60);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 63);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_NE(SceneObject::Find("DumperTruck"), nullptr) << "a new truck";
    EXPECT_EQ(SceneObject::Find("Marked"), nullptr);
    Time::SetTimeScale(1.0f);
}
}  // namespace
