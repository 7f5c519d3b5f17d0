#pragma once
// The wheeled-vehicle model: pedals, brake and steering turned into torques and angles on the
// machine's wheel colliders, with the drivetrain records (engine, gearbox, sound, lights, smoke
// and the input record) it runs once per physics step.
//
// The drivetrain records live in pg::vehicle (an `Engine` record would clash with pg::Engine);
// the input record, the steering flags and the axle records are in pg.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"

namespace pg {

class CarController;

struct WheelInfo {
    WheelCollider* collider = nullptr;
    Transform* visual = nullptr;
    float torque = 0;       // drive torque of this step
    float brakeTorque = 0;  // brake torque of this step
    bool slip = false;      // result of the last wheel-spin test
};

struct AxleInfo {
    WheelInfo leftWheel;
    WheelInfo rightWheel;
    bool motor = true;
    bool steering = false;
    float steerCoeff = 0;  // negative steers the rear axle against the front
    float torque = 0;      // this axle's share of the drive torque
    float axleRpm = 0;     // mean of its wheels' absolute rpm
    bool axleSlip = false;
};

// The steering mode the player picked; process-wide, never stored.
struct Constants {
    static inline bool isSteeringWheel = false;
    static inline bool isSteerButton = false;
    static inline bool isSteertilt = false;
};

// The input record of one vehicle model: written by the driving buttons, clamped by Main.
struct Inputs {
    float xAxis = 0;      // steering, -1 full left .. 1 full right
    float yAxis = 0;      // throttle, 1 forward pedal, -1 reverse pedal
    float direction = 0;  // sign of yAxis: 1, -1 or 0
    bool BreakPress = false;

    void Main(CarController& controller);
};

namespace vehicle {

class Engine;

struct Turbine {
    float rpm = 0;
    float spinupSpeedMod = 0.5f;
    float maxRpm = 100000;
    float startRpm = 0;
    float powerModifier = 0.3f;
    AudioSource* sound = nullptr;

    void Main(Engine& engine);
};

class Engine {
public:
    float maxRpm = 4200;
    float currentRpm = 0;
    float minRpm = 700;
    float load = 0;
    bool hasTurbine = false;
    AudioSource* sound = nullptr;
    Turbine turbine;
    // kW at 0, 1000, 2000 ... rpm; needs an entry past the one for maxRpm.
    std::vector<float> powerArray{0, 30, 60, 80, 95, 105, 100};

    void Main(CarController& controller);
    // Entry plus the next entry scaled by the fraction: the power drops back at each 1000 rpm.
    static float getPowerAtRpm(const std::vector<float>& powerArray, float rpm);
};

class Transmission {
public:
    float toEngineRpm = 0;
    int shiftUpRpm = 2700;
    int shiftDownRpm = 1400;
    // 0 reverse, 1 neutral, 2 first gear and upwards.
    std::vector<float> gearRatios{-6, 0, 7, 5, 3.7f, 3, 2.6f};
    float finalGearRatio = 3.7f;
    int gear = 0;
    float shiftDuration = 0.4f;
    float shiftTimer = 0;
    bool isShifting = false;
    float shiftDisableDuration = 0.7f;
    float disableTimer = 0;
    bool isDisabled = false;
    float fromEngineTorque = 0;
    float toWheelTorque = 0;

    void Main(CarController& controller);
    bool ShiftUp();
    bool ShiftDown();
    int LastGear() const { return static_cast<int>(gearRatios.size()) - 1; }
    // Road speeds (m/s) at which the current gear shifts up and down, for a wheel radius and load.
    float UpSpeed(float wheelRadius, float load) const;
    float DownSpeed(float wheelRadius, float load) const;

private:
    void RunDisableTimer(float dt);
    void Select(int toGear);
};

struct Sound {
    float oldPitch = 0;
    float targetPitch = 0;
    float targetVolume = 0;
    void Main(CarController& controller);
};

struct Lighting {
    Light* rearLeft = nullptr;
    Light* rearRight = nullptr;
    void Main(CarController& controller);
};

struct Smoke {
    ParticleSystem* exhaust = nullptr;
    void Main(CarController& controller);
};

}  // namespace vehicle

class CarController : public Behaviour {
    PG_COMPONENT(CarController)
public:
    bool vehicleIsActive = false;
    std::vector<AxleInfo> axleInfos;
    vehicle::Engine engine;
    vehicle::Transmission transmission;
    vehicle::Sound sound;
    vehicle::Lighting lights;
    vehicle::Smoke smoke;
    Inputs inputs;
    float debTorque = 0;
    float velocity = 0;  // along the machine's forward axis, signed, m/s
    float speed = 0;     // |velocity|
    float previousSpeed = 0;
    int direction = 0;  // -1 while velocity < 0, else +1
    float speedSensitiveSteering = 7;
    float maxSteeringAngle = 42;
    float minSteeringAngle = 20;
    bool awd = true;
    bool brake = false;
    float maxAvailableTorque = 0;
    bool wheelSlip = false;
    int motorAxleCount = 0;
    float maxBrakeTorque = 30000;
    float brakeTorque = 0;
    bool abs = true;

    // Steering angle of this step before the axle's coefficient, degrees (for tests and gauges).
    float SteeringAngle() const { return steeringAngle_; }

    void OnStart() override;
    void OnPhysicsStep() override;

    int countPoweredAxles();
    // One share per entry; the slower an enabled entry turns the larger its share.
    static std::vector<float> TorqueSplit(const std::vector<bool>& enabled, std::vector<float> rpms,
                                          float availableTorque);
    bool DetectWheelSlip(WheelInfo& wheel, float speed);
    void UpdateWheelVisuals(std::vector<AxleInfo>& axles);
    void UpdateWheel(WheelInfo& wheel);
    void Active(bool state) { vehicleIsActive = state; }

    // Steering angle for a speed: maxSteeringAngle / (speed / 100 * speedSensitiveSteering + 1).
    float SteeringAngleAt(float speed) const;

private:
    float steeringAngle_ = 0;
};

}  // namespace pg
