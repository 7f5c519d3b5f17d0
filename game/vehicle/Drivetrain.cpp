// The drivetrain records the vehicle model runs each physics step: engine, turbine, gearbox,
// engine sound, rear lights and exhaust smoke.
#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/vehicle/CarController.h"

namespace pg::vehicle {

// ---- engine ----

float Engine::getPowerAtRpm(const std::vector<float>& table, float rpm) {
    // Outside the table (a bad scene value) the nearest entries serve rather than reading past it.
    if (table.empty() || !std::isfinite(rpm)) return 0;
    int last = static_cast<int>(table.size()) - 1;
    // Clamped as a float first: a huge speed would overflow the conversion to int.
    int i = static_cast<int>(std::clamp(std::floor(rpm / 1000.0f), -1.0f, static_cast<float>(last) + 1.0f));
    // The fraction weights the whole next entry, not the difference between entries. With the
    // default table, 1500 rpm gives 30 + 0.5 * 60 = 60, and 2000 rpm gives 60 again.
    float fraction = std::fmod(rpm, 1000.0f) / 1000.0f;
    int a = std::clamp(i, 0, last);
    int b = std::clamp(i + 1, 0, last);
    return table[a] + fraction * table[b];
}

void Engine::Main(CarController& c) {
    Transmission& t = c.transmission;
    // The turbine runs before currentRpm is updated, so it follows the engine speed of the
    // previous step.
    if (hasTurbine) turbine.Main(*this);
    // Reverse has a negative ratio, so toEngineRpm is negative there.
    currentRpm = std::fabs(t.toEngineRpm);
    if (currentRpm < minRpm) currentRpm = minRpm;
    if (currentRpm > maxRpm) currentRpm = maxRpm;
    // Adding 1 keeps the divisor above zero. At 1000 rpm the default table gives 30 * 9549 / 1001,
    // about 286.
    t.fromEngineTorque = getPowerAtRpm(powerArray, currentRpm) * 9549.0f / (currentRpm + 1.0f);
    if (hasTurbine) t.fromEngineTorque *= turbine.rpm / turbine.maxRpm * turbine.powerModifier + 1.0f;
    // Torque is already worked out, so dropping to minRpm during a shift affects load, sound and
    // smoke but not this step's torque.
    if (t.isShifting) currentRpm = minRpm;
    // At steady speed k is 0.2 and the load equals the throttle. Gaining 0.1 in a step at half of
    // maxRpm gives k = 0.15 and a load of 0.75. A negative throttle gives no load.
    float k = 0.2f - (c.speed - c.previousSpeed) * (1.0f - currentRpm / maxRpm);
    load = std::max(0.0f, std::clamp(k * 5.0f, 0.0f, 1.0f) * c.inputs.yAxis);
    // Lets the engine rev up under load at low speed: full load at rest adds 1000 rpm, at speed 10
    // only about 20.
    if (k > 0 && c.inputs.direction != 0) currentRpm += load * 2000.0f / (c.speed * c.speed + 2.0f);
    if (currentRpm > maxRpm) currentRpm = maxRpm;
}

void Turbine::Main(Engine& e) {
    if (e.currentRpm > startRpm) {
        float target = e.currentRpm * maxRpm / e.maxRpm;
        // The target is the engine's part of its maximum scaled to the turbine's range, so 2100 of
        // 4200 rpm aims at 50000. Moving a small part of the way each step makes the boost lag
        // behind the engine.
        rpm = mathf::Lerp(rpm, target, Time::FixedDeltaTime() * spinupSpeedMod);
        if (rpm > maxRpm) rpm = maxRpm;
    } else {
        rpm = 0;
    }
}

// ---- gearbox ----

bool Transmission::ShiftUp() {
    // The result tells Main whether a shift began, and Main stores it in isShifting.
    if (isShifting || isDisabled || gear >= LastGear()) return false;
    gear += 1;
    return true;
}

bool Transmission::ShiftDown() {
    // First gear (2) is the lowest this reaches. Neutral and reverse are entered through Select,
    // apart from the step up from reverse to neutral.
    if (isShifting || isDisabled || gear < 3) return false;
    gear -= 1;
    return true;
}

// Changes gear without the isShifting and isDisabled checks, so neutral and reverse can be chosen
// even while ordinary shifts are blocked.
void Transmission::Select(int to) {
    gear = to;
    isShifting = true;
}

float Transmission::UpSpeed(float r, float load) const {
    // With load 0 and a wheel radius of 0.5, first gear shifts up at about 5.5, and second gear
    // shifts down at about 4.0. That gap keeps the gearbox from hopping between them. Full load
    // raises both speeds by a tenth. Neutral's ratio of 0 would divide by zero, so Main asks only
    // from gear 2 up.
    return shiftUpRpm * (1.0f + load / 10.0f) / finalGearRatio / gearRatios[gear] * r * 0.10472f;
}

float Transmission::DownSpeed(float r, float load) const {
    return shiftDownRpm * (1.0f + load / 10.0f) / finalGearRatio / gearRatios[gear] * r * 0.10472f;
}

void Transmission::RunDisableTimer(float dt) {
    disableTimer += dt;
    if (disableTimer > shiftDisableDuration) isDisabled = false;
}

void Transmission::Main(CarController& c) {
    const int startGear = gear;
    float sum = 0;
    for (const AxleInfo& axle : c.axleInfos)
        if (axle.motor) sum += axle.axleRpm;
    // With no driven axle nothing turns the engine back.
    float drivenRpm = c.motorAxleCount > 0 ? sum / static_cast<float>(c.motorAxleCount) : 0.0f;
    toEngineRpm = drivenRpm * gearRatios[gear] * finalGearRatio;

    float maxRpm = c.engine.maxRpm;
    // Cuts drive during a shift and when top gear or reverse passes the engine's limit. The gears
    // between are left alone, as they can still shift up.
    if ((gear == LastGear() && toEngineRpm > maxRpm) || isShifting || (gear == 0 && std::fabs(toEngineRpm) > maxRpm))
        toWheelTorque = 0;
    else
        toWheelTorque = fromEngineTorque * finalGearRatio * gearRatios[gear];

    float dt = Time::FixedDeltaTime();
    if (isShifting) {
        shiftTimer += dt;
        // The block outlasts the shift: with the defaults drive returns after about 0.4 s, while
        // the next ordinary shift waits about 0.7 s.
        isDisabled = true;
        if (shiftTimer > shiftDuration) isShifting = false;
        RunDisableTimer(dt);
    } else {
        shiftTimer = 0;
        if (isDisabled)
            RunDisableTimer(dt);
        else
            disableTimer = 0;
    }

    float dir = c.inputs.direction;
    if (dir == 0 && c.velocity < 0) Select(0);

    if (gear >= 2) {
        if (dir < 0) {
            // Reverse waits until the machine has almost stopped; until then the opposed pedal
            // brakes it in CarController.
            if (c.velocity < 0.4f) Select(0);
        } else if (!c.axleInfos.empty()) {  // the shift speeds go by the first wheel
            float r = c.axleInfos.front().leftWheel.collider->radius;
            float load = c.engine.load;
            // The fixed minimum of 4 stops small wheels or short gears from shifting up almost at
            // once.
            if (c.speed > UpSpeed(r, load) && c.speed > 4)
                isShifting = ShiftUp();
            else if (c.speed < DownSpeed(r, load))
                isShifting = ShiftDown();
        }
    } else if (gear == 1) {
        if (dir > 0)
            isShifting = ShiftUp();
        else if (dir < 0)
            isShifting = ShiftDown();
    } else {
        if (dir > 0) isShifting = ShiftUp();
    }
    bool neutralAfterRule = gear == 1;

    // In reverse toEngineRpm is not above zero, so releasing the pedals selects neutral at any
    // speed. Forward gears hold on until the rpm falls below 400.
    if (gear != 1 && toEngineRpm < 400 && dir == 0) Select(1);
    // ShiftDown refuses to leave neutral, so reverse is selected here.
    if (neutralAfterRule && dir < 0 && c.velocity < 1) Select(0);

    // A change that began blocks the next for shiftDisableDuration from its own start. Counting on
    // from the previous change instead let a change that began in the step its block ended be
    // followed by another a few steps later. Passing through a gear within one step is no change.
    if (gear != startGear) {
        disableTimer = 0;
        isDisabled = true;
    }
}

// ---- feedback ----

void Sound::Main(CarController& c) {
    Engine& e = c.engine;
    if (e.sound) {
        AudioSource& src = *e.sound;
        oldPitch = src.pitch;
        // Pitch is 1 at idle and 2.25 at 4200 rpm with the defaults, before a small random wobble.
        targetPitch = (e.currentRpm - e.minRpm) / e.maxRpm * 1.5f + 1.0f;
        targetPitch = std::min(10.0f, targetPitch + Random::Range(-0.1f, 0.1f));
        float dt = Time::FixedDeltaTime();
        float pitch;
        if (Time::TimeScale() < 0.9f) {
            // In slow motion the pitch drops with the time scale.
            targetPitch *= Time::TimeScale();
            pitch = mathf::Lerp(oldPitch, targetPitch, dt * 15.0f);
        } else if (oldPitch < targetPitch) {
            // Pitch climbs faster than it falls back.
            pitch = mathf::Lerp(oldPitch, targetPitch, dt * 8.0f);
        } else {
            pitch = mathf::Lerp(oldPitch, targetPitch, dt * 5.0f);
        }
        src.SetPitch(pitch);
        targetVolume = std::fabs(c.inputs.yAxis) * 0.1f + 0.3f + (e.currentRpm - e.minRpm) / e.maxRpm * 0.2f;
        src.SetVolume(targetVolume);
    }
    if (e.hasTurbine && e.turbine.sound) {
        float r = e.turbine.rpm / e.turbine.maxRpm;
        e.turbine.sound->SetVolume(r * 0.1f);
        e.turbine.sound->SetPitch(r * 0.5f + 0.1f);
    }
}

void Lighting::Main(CarController& c) {
    if (!rearLeft || !rearRight) return;
    // Gear below 1 is reverse, which brightens the lights just as braking does. The brake flag set
    // by the opposed pedal comes later in the step, so it shows on the next one.
    float intensity = (c.transmission.gear < 1 || c.brake) ? 8.0f : 4.0f;
    rearLeft->intensity = intensity;
    rearRight->intensity = intensity;
}

void Smoke::Main(CarController& c) {
    if (!exhaust) return;
    // Higher revs give faster, darker, denser smoke: at full rpm the speed is 5 and the alpha
    // about 0.73.
    float r = c.engine.currentRpm / c.engine.maxRpm;
    exhaust->startSpeed = r * 4.0f + 1.0f;
    float grey = 0.6f - r / 3.0f;
    exhaust->startColor = Color(grey, grey, grey, 0.4f + r / 3.0f);
}

}  // namespace pg::vehicle
