#include "game/machines/ExcavatorToolsWorking.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualAxes.h"

namespace pg {

namespace {
// Half deflection and beyond moves a joint; inside that nothing does.
bool Moves(float v) { return (v >= 0.5f && v <= 1.0f) || (v >= -1.0f && v <= -0.5f); }
}  // namespace

void ExcavatorToolsWorking::MoveLimited(SceneObject* joint, float speed, float v, float max) {
    if (!joint || !Moves(v)) return;
    float z = joint->transform.LocalEulerAngles().z;
    float result = std::clamp(z + speed * Time::DeltaTime() * v, 0.0f, max);
    joint->transform.SetLocalEulerAngles({0, 0, result});
}

void ExcavatorToolsWorking::OnFrame() {
    if (!Owner().CompareTag("Vehicle")) return;
    RuntimePlatform p = Application::Platform();
    bool phone = p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
    if (!phone || Input::TouchCount() >= 1) {
        MoveLimited(bigArm.Get(), bigArmSpeed, VirtualAxes::GetAxis("Vertical1"), kBigArmMax);
        float v = VirtualAxes::GetAxis("Horizontal1");
        if (SceneObject* base = baseRotate.Get(); base && Moves(v))
            base->transform.Rotate(Vec3{0, 0, baseArmSpeed * Time::DeltaTime() * v}, Space::Self);
        MoveLimited(smallArm.Get(), smallArmSpeed, VirtualAxes::GetAxis("Vertical"), kSmallArmMax);
        MoveLimited(scoopTool.Get(), scoopToolSpeed, VirtualAxes::GetAxis("Horizontal"), kScoopMax);
    }
    if (SceneObject* scoop = scoopTool.Get()) {
        float z = scoop->transform.LocalEulerAngles().z;
        isShovelUp = z >= 0.0f && z <= kShovelUpMax;
    }
}

}  // namespace pg
