#pragma once
// The scoop: finds the dig point above it, fills and pours the bucket, and counts a pour made
// inside the truck's pour zone.
#include "engine/core/SceneObject.h"

namespace pg {

class ExcavatorDiging : public Behaviour {
    PG_COMPONENT(ExcavatorDiging)
public:
    // Where the ray up from the scoop last met the ground, and whether it did this frame.
    static inline Vec3 hitPoint{};
    static inline bool isdigg = false;

    Ref<SceneObject> particles;      // child 0: the dust of a pour
    Ref<SceneObject> toolColliders;  // child 1: the scoop's solid boxes, one per child
    Ref<SceneObject> sand;           // child 2: the load; shown means full
    bool fillingSand = false;        // this load was counted as a pour into the truck

    static void DeclareOperations(Operations<ExcavatorDiging>& ops);

    void OnStart() override;
    void OnFrame() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    void StopParticles();
    void LevelComplete();

private:
    void SetToolCollidersTrigger(bool trigger);
};

}  // namespace pg
