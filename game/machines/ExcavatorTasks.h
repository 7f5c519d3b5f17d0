#pragma once
// The excavator's zones: a goal zone completes the level, water stops it and offers a revive, a
// checkpoint records where a revive puts it back.
#include <vector>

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
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    void RecordRescuePosition(Transform* car, Transform* cam);
    void ReviveTruckPos2();

private:
    // Stops the machine in the water and offers the revive.
    void Drown();

    RevivePlace startPlace_;
    // Water zones touched by the arm or the bucket but not yet by the tracks: a machine on
    // tracks is in the water only when they are.
    std::vector<Ref<Collider>> wading_;
};

}  // namespace pg
