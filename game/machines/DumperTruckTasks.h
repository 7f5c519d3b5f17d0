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
