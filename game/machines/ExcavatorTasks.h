#pragma once
// The excavator's zones: a goal zone completes the level, water stops it and offers a revive, a
// checkpoint records where a revive puts it back.
#include "engine/core/SceneObject.h"

namespace pg {

// Where a machine goes back to when it is revived before it ever touched a checkpoint: the
// level's start point, or where the machine stood when its zones component first ran.
struct RevivePlace {
    Vec3 position;  // world
    Quat rotation;  // world
};
bool LevelStartPlace(RevivePlace& place);

class ExcavatorTasks : public Behaviour {
    PG_COMPONENT(ExcavatorTasks)
public:
    Ref<SceneObject> carPosition;
    Ref<SceneObject> camPosition;
    Vec3 rescuePosition{};
    Vec3 rescueRotation{};
    Vec3 RecordCamPosition{};
    // A checkpoint has been recorded in this load.
    bool hasRescuePoint = false;

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnTriggerEnter(Collider& other) override;

    void RecordRescuePosition(Transform* car, Transform* cam);
    void ReviveTruckPos2();

private:
    RevivePlace startPlace_;
};

}  // namespace pg
