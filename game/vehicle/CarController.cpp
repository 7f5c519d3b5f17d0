/*
 * Runs a wheeled machine's physics step: drivetrain first, then speed and steering, then drive
 * torque per axle and wheel, then slip and braking, and last the wheel visuals. The drivetrain
 * records and this class share state through the controller's fields, and several of them are read
 * one step after they were written. The order of the stages therefore decides which values are
 * fresh and which are from the previous step.
 */
#include "game/vehicle/CarController.h"

#include <cmath>

#include "engine/physics/RigidBody.h"

namespace pg {

// The gearbox divides by this count before OnPhysicsStep refreshes it, so the first step needs it
// set here.
void CarController::OnStart() { motorAxleCount = countPoweredAxles(); }

int CarController::countPoweredAxles() {
    int count = 0;
    for (AxleInfo& axle : axleInfos) {
        if (axle.leftWheel.collider) axle.leftWheel.collider->ConfigureVehicleSubsteps(5, 20, 20);
        if (axle.rightWheel.collider) axle.rightWheel.collider->ConfigureVehicleSubsteps(5, 20, 20);
        if (axle.motor) ++count;
    }
    return count;
}

float CarController::SteeringAngleAt(float s) const {
    // The angle shrinks with speed: with the defaults it is 42 at rest and 42 / 2.4 = 17.5 at
    // speed 20.
    return maxSteeringAngle / (s / 100.0f * speedSensitiveSteering + 1.0f);
}

// Shares torque out by turning speed. One enabled entry takes everything, and several share
// equally if one of them is nearly still. Otherwise each gets a weight of one minus its part of
// the total: 100 and 300 rpm give 0.75 and 0.25, so a torque of 400 splits into 300 and 100.
// Disabled entries stay 0.
std::vector<float> CarController::TorqueSplit(const std::vector<bool>& enabled, std::vector<float> rpms,
                                              float availableTorque) {
    std::vector<float> result(rpms.size(), 0.0f);
    int count = 0;
    bool slow = false;
    for (size_t i = 0; i < rpms.size(); ++i) {
        rpms[i] = std::fabs(rpms[i]);
        if (i < enabled.size() && enabled[i]) {
            ++count;
            // The equal split for slow entries also keeps the division by total below away from
            // zero.
            if (rpms[i] < 1) slow = true;
        }
    }
    auto on = [&](size_t i) { return i < enabled.size() && enabled[i]; };
    if (count == 1) {
        for (size_t i = 0; i < rpms.size(); ++i)
            if (on(i)) result[i] = availableTorque;
    } else if (count > 1 && slow) {
        for (size_t i = 0; i < rpms.size(); ++i)
            if (on(i)) result[i] = availableTorque / static_cast<float>(count);
    } else if (count > 1) {
        float total = 0;
        for (size_t i = 0; i < rpms.size(); ++i)
            if (on(i)) total += rpms[i];
        float inverseSum = 0;
        std::vector<float> inverse(rpms.size(), 0.0f);
        for (size_t i = 0; i < rpms.size(); ++i)
            if (on(i)) {
                inverse[i] = 1.0f - rpms[i] / total;
                inverseSum += inverse[i];
            }
        for (size_t i = 0; i < rpms.size(); ++i)
            if (on(i)) result[i] = inverse[i] / inverseSum * availableTorque;
    }
    return result;
}

bool CarController::DetectWheelSlip(WheelInfo& wheel, float s) {
    float surface = std::fabs(wheel.collider->radius * wheel.collider->rpm() * 0.10472f);
    // The limit grows with road speed: 3 at rest, 18 at speed 10. The constant part lets a wheel
    // start turning without counting as slip.
    wheel.slip = surface > s * 1.5f + 3.0f;
    return wheel.slip;
}

void CarController::UpdateWheelVisuals(std::vector<AxleInfo>& axles) {
    for (AxleInfo& axle : axles) {
        UpdateWheel(axle.leftWheel);
        UpdateWheel(axle.rightWheel);
    }
}

void CarController::UpdateWheel(WheelInfo& wheel) {
    if (!wheel.collider || !wheel.visual) return;
    Vec3 p;
    Quat q;
    wheel.collider->GetWorldPose(p, q);
    wheel.visual->SetPosition(p);
    wheel.visual->SetRotation(q);
}

void CarController::OnPhysicsStep() {
    if (Owner().Tag() != "Vehicle") return;

    // The gearbox runs before the engine, so it uses the engine torque and axle rpm of the
    // previous step, while the engine sees this step's toEngineRpm. The inputs record comes last:
    // the records above read the input fields as they stood before its call, the code below as
    // they stand after it.
    transmission.Main(*this);
    engine.Main(*this);
    sound.Main(*this);
    lights.Main(*this);
    smoke.Main(*this);
    inputs.Main(*this);

    motorAxleCount = countPoweredAxles();
    // Saved before speed is overwritten; the engine compares the two on the next step to judge
    // acceleration.
    previousSpeed = speed;

    Vec3 worldVelocity;
    if (auto* body = GetComponent<RigidBody>()) worldVelocity = body->Velocity();
    Vec3 local = GetTransform().InverseTransformDirection(worldVelocity);
    velocity = local.z;
    direction = velocity < 0 ? -1 : 1;
    speed = std::fabs(velocity);

    maxAvailableTorque = transmission.toWheelTorque * inputs.yAxis;
    // The reverse ratio and the reverse pedal are both negative, so their product is positive.
    // Flipping it makes the wheels drive backwards.
    if (transmission.gear == 0) maxAvailableTorque = -maxAvailableTorque;

    steeringAngle_ = SteeringAngleAt(speed);
    float steering = steeringAngle_ * inputs.xAxis;

    for (AxleInfo& axle : axleInfos)
        axle.axleRpm = (std::fabs(axle.leftWheel.collider->rpm()) + std::fabs(axle.rightWheel.collider->rpm())) * 0.5f;

    if (awd) {
        std::vector<float> rpms;
        std::vector<bool> motors;
        for (AxleInfo& axle : axleInfos) {
            rpms.push_back(axle.axleRpm);
            motors.push_back(axle.motor);
        }
        // Torque is split twice with the same rule, first between the driven axles, then between
        // the two wheels of each axle.
        std::vector<float> shares = TorqueSplit(motors, rpms, maxAvailableTorque);
        for (size_t i = 0; i < axleInfos.size(); ++i)
            if (axleInfos[i].motor) axleInfos[i].torque = shares[i];
        debTorque = 0;
        for (AxleInfo& axle : axleInfos) {
            std::vector<float> wheelShares = TorqueSplit(
                {true, true}, {axle.rightWheel.collider->rpm(), axle.leftWheel.collider->rpm()}, axle.torque);
            // A wheel off the ground gets no torque, and its share is not handed to the other
            // wheel. The shares follow the argument order, right wheel first.
            axle.rightWheel.torque = axle.rightWheel.collider->isGrounded() ? wheelShares[0] : 0.0f;
            axle.leftWheel.torque = axle.leftWheel.collider->isGrounded() ? wheelShares[1] : 0.0f;
            debTorque += axle.torque;
        }
    } else {
        for (AxleInfo& axle : axleInfos) {
            if (!axle.motor) continue;
            // The count was refreshed in this step and this axle is driven, so the divisor is at
            // least 1.
            axle.torque = maxAvailableTorque / static_cast<float>(motorAxleCount);
            axle.leftWheel.torque = axle.torque * 0.5f;
            axle.rightWheel.torque = axle.torque * 0.5f;
        }
    }

    wheelSlip = false;
    for (AxleInfo& axle : axleInfos) {
        // Runs after the split so that it overrides it: a slipping wheel loses its drive torque
        // for this step.
        if (DetectWheelSlip(axle.leftWheel, speed)) axle.leftWheel.torque = 0;
        if (DetectWheelSlip(axle.rightWheel, speed)) axle.rightWheel.torque = 0;
    }
    for (AxleInfo& axle : axleInfos)
        if (axle.leftWheel.slip || axle.rightWheel.slip) {
            wheelSlip = true;
            break;
        }

    for (AxleInfo& axle : axleInfos) {
        WheelCollider& left = *axle.leftWheel.collider;
        WheelCollider& right = *axle.rightWheel.collider;
        if (axle.steering) {
            left.steerAngle = steering * axle.steerCoeff;
            right.steerAngle = steering * axle.steerCoeff;
        }
        if (axle.motor) {
            left.motorTorque = axle.leftWheel.torque;
            right.motorTorque = axle.rightWheel.torque;
        } else {
            axle.torque = 0;
            left.motorTorque = 0;
            right.motorTorque = 0;
        }
        // Pressing the pedal against the rolling direction brakes: moving forward with the reverse
        // pedal down compares -1 with 1 and applies full brake torque. The speed test lets a
        // machine at rest pull away either way.
        if (std::fabs(inputs.yAxis) > 0.2f && inputs.direction != static_cast<float>(direction) && speed > 0.2f) {
            brake = true;
            brakeTorque = maxBrakeTorque;
        }
        if (brake) {
            // Near standstill the anti-lock test is skipped, because it would release slow wheels
            // and the machine could not be held.
            if (abs && speed > 0.5f) {
                axle.leftWheel.brakeTorque = std::fabs(left.rpm()) < 2.0f * speed ? 0.0f : brakeTorque * 0.25f;
                axle.rightWheel.brakeTorque = std::fabs(right.rpm()) < 5.0f * speed ? 0.0f : brakeTorque * 0.25f;
            } else {
                // Each wheel gets a quarter of the total, 7500 of the default 30000, whatever the
                // number of axles.
                axle.leftWheel.brakeTorque = brakeTorque * 0.25f;
                axle.rightWheel.brakeTorque = brakeTorque * 0.25f;
            }
            left.brakeTorque = axle.leftWheel.brakeTorque;
            right.brakeTorque = axle.rightWheel.brakeTorque;
        } else {
            left.brakeTorque = 0;
            right.brakeTorque = 0;
        }
    }

    UpdateWheelVisuals(axleInfos);
}

}  // namespace pg
