#pragma once
// Drives a towed trailer's wheels: shows them at their colliders, brakes them while the towing
// machine brakes and otherwise gives them a small rolling torque.
#include <vector>

#include "engine/core/SceneObject.h"
#include "game/vehicle/CarController.h"

namespace pg {

class Joint;

struct TrailerAxleInfo {
    WheelInfo leftWheel;
    WheelInfo rightWheel;
};

struct TrailerWheelInfo {
    WheelCollider* collider = nullptr;
    Transform* visual = nullptr;
    float brakeTorque = 0;
};

class TrailerController : public Behaviour {
    PG_COMPONENT(TrailerController)
public:
    std::vector<TrailerAxleInfo> trailerAxleInfos;
    float trailerBrakeTorque = 100000;
    float axleNo = 0;
    Joint* joint = nullptr;
    Ref<SceneObject> tractor;

    void OnStart() override;
    void OnPhysicsStep() override;

    void UpdateWheelVisuals(std::vector<TrailerAxleInfo>& axles);
    void UpdateWheel(WheelInfo& wheel);
};

}  // namespace pg
