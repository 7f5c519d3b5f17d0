#pragma once
// Turns the excavator's base, big arm, small arm and scoop from the four tool sticks.
#include "engine/core/SceneObject.h"

namespace pg {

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

    static constexpr float kBigArmMax = 55;
    static constexpr float kSmallArmMax = 118;
    static constexpr float kScoopMax = 125;
    static constexpr float kShovelUpMax = 80;

    void OnFrame() override;

private:
    static void MoveLimited(SceneObject* joint, float speed, float v, float max);
};

}  // namespace pg
