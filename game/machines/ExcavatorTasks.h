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

// A checkpoint's record of both machines: the machine's local position and angles and its
// camera's local position.
void RecordCheckpoint(Transform* car, Transform* cam, Vec3& position, Vec3& rotation, Vec3& camPosition,
                      bool& recorded);
// Puts the machine (and its camera) back where the record says, or, with no record yet, at the
// level's start (`start` where the level has none).
void PlaceRevived(SceneObject* car, SceneObject* cam, bool recorded, Vec3 position, Vec3 rotation, Vec3 camPosition,
                  RevivePlace start);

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
