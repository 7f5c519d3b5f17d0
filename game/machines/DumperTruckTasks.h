#pragma once
// The truck's load, its zones (goal, water, checkpoint), stones hitting it, and its revival.
#include "engine/core/SceneObject.h"

namespace pg {

class DumperTruckTasks : public Behaviour {
    PG_COMPONENT(DumperTruckTasks)
public:
    Ref<SceneObject> DumperSand;
    Ref<SceneObject> stones;
    Ref<SceneObject> UperCollider;
    Ref<SceneObject> carPosition;
    Ref<SceneObject> camPosition;
    // The bed's inner size and the load's size at scale 1 (a full bed), in the body's metres. The
    // load's origin sits on the bed's floor, so it grows up from the floor and never through it.
    Vec3 bedSize{};
    Vec3 loadSize{};

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnTriggerEnter(Collider& other) override;
    void OnCollisionEnter(const Collision& c) override;

    void DumperStones(bool show);
    void DumperUpperCollider(bool show);
    void DumperSandScale();
    void DumperSandFilling();
    void ReviveTruckPos();
    // The load's size now, in metres along the body's axes.
    Vec3 SandSize() const;
    void RecordRescuePosition(Transform* car, Transform* cam);

    // Growth steps taken since the scene loaded.
    int growthSteps = 0;
    bool hasRescuePoint = false;
    Vec3 rescuePosition{}, rescueRotation{}, RecordCamPosition{};

private:
    Routine Grow();

    float counter = 0;
    float fillingSpeedCounter = 0;
    Vec3 startPosition_;
    Quat startRotation_;
};

}  // namespace pg
