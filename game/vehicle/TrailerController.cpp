/*
 * Finds the tractor through the trailer's joint at start, then on each physics step poses the
 * wheel visuals and sets the wheels' torques from the tractor's brake flag. OnStart must come
 * first, because it sets the divisor that the braking share uses.
 */
#include "game/vehicle/TrailerController.h"

#include "engine/core/Log.h"
#include "engine/physics/Joint.h"
#include "engine/physics/RigidBody.h"

namespace pg {

void TrailerController::OnStart() {
    joint = GetComponent<Joint>();
    RigidBody* body = joint ? joint->connectedBody() : nullptr;
    tractor = body ? &body->Owner() : nullptr;
    if (!tractor) Log::Warn("trailer " + Owner().Name() + " is not hitched to a body");
    axleNo = 2.0f * static_cast<float>(trailerAxleInfos.size());
}

void TrailerController::OnPhysicsStep() { UpdateWheelVisuals(trailerAxleInfos); }

void TrailerController::UpdateWheelVisuals(std::vector<TrailerAxleInfo>& axles) {
    for (TrailerAxleInfo& axle : axles) {
        UpdateWheel(axle.leftWheel);
        UpdateWheel(axle.rightWheel);
    }
}

void TrailerController::UpdateWheel(WheelInfo& wheel) {
    if (!wheel.collider) return;
    if (wheel.visual) {
        Vec3 p;
        Quat q;
        wheel.collider->GetWorldPose(p, q);
        wheel.visual->SetPosition(p);
        wheel.visual->SetRotation(q);
    }
    // Without a tractor (unhitched) the trailer rolls freely, as when the tractor does not brake.
    SceneObject* t = tractor.Get();
    CarController* car = t ? t->GetComponent<CarController>() : nullptr;
    if (car && car->brake) {
        // axleNo holds the wheel count, two per axle: with two axles each wheel gets 100000 / 4 =
        // 25000. With no axles it is 0, but then the loop visits no wheel.
        wheel.collider->brakeTorque = trailerBrakeTorque / axleNo;
    } else {
        wheel.collider->brakeTorque = 0;
        wheel.collider->motorTorque = 5;
    }
}

}  // namespace pg
