#pragma once
// The standard follow camera: keeps `distance` behind and `height` above a target, turning
// after the target's heading and rising after its height with damping. Runs after the frame's
// updates, so it sees where the target ended up.
#include "engine/core/SceneObject.h"

namespace pg {

class FollowCamera : public Behaviour {
    PG_COMPONENT(FollowCamera)
public:
    float distance = 10.0f;
    float height = 5.0f;
    float heightDamping = 2.0f;    // per second
    float rotationDamping = 3.0f;  // per second

    // The transform followed; the camera stands still while there is none (or it is gone).
    Transform* Target() const;
    void SetTarget(Transform* target);

    void OnLateFrame() override;

private:
    Ref<SceneObject> target_;
};

}  // namespace pg
