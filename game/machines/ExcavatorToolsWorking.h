#pragma once
// Turns the excavator's base, big arm, small arm and scoop from the four tool sticks.
#include <vector>

#include "engine/core/SceneObject.h"

namespace pg {

class Collider;

class ExcavatorToolsWorking : public Behaviour {
    PG_COMPONENT(ExcavatorToolsWorking)
public:
    // The scoop lies from 0 to 80 degrees: it carries its load (past 80 it pours).
    static inline bool isShovelUp = false;

    Ref<SceneObject> bigArm;
    Ref<SceneObject> smallArm;
    Ref<SceneObject> scoopTool;
    Ref<SceneObject> baseRotate;
    float bigArmSpeed = 25;
    float smallArmSpeed = 25;
    float baseArmSpeed = 25;
    float scoopToolSpeed = 25;
    // Bodies at least this heavy (the truck) stop the arm and the bucket, and the bucket does not
    // reach under them; lighter ones (stones) it pushes and lifts.
    float blockingMass = 1000;

    static constexpr float kBigArmMax = 55;
    static constexpr float kSmallArmMax = 118;
    static constexpr float kScoopMax = 125;
    static constexpr float kShovelUpMax = 80;

    void OnFrame() override;

private:
    static bool MoveLimited(SceneObject* joint, float speed, float v, float max);
    // Undoes a joint's move that brought what hangs on it into a heavy body or under it.
    void KeepClear(SceneObject* joint, Quat before);
    // The heavy bodies' colliders that what hangs on the joint overlaps, or that stand over the
    // scoop.
    std::vector<Collider*> HeavyContacts(const SceneObject& joint) const;
};

}  // namespace pg
