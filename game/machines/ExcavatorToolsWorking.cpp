#include "game/machines/ExcavatorToolsWorking.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualAxes.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "game/machines/ExcavatorScriptGround.h"

namespace pg {

namespace {
// Half deflection and beyond moves a joint; inside that nothing does.
bool Moves(float v) { return (v >= 0.5f && v <= 1.0f) || (v >= -1.0f && v <= -0.5f); }

// Kept this far from heavy bodies: touching, the kinematic bucket would still shove them.
constexpr float kClearance = 0.05f;
// How far above the bucket a body counts as standing over it.
constexpr float kOverheadReach = 8.0f;
}  // namespace

bool ExcavatorToolsWorking::MoveLimited(SceneObject* joint, float speed, float v, float max) {
    if (!joint || !Moves(v)) return false;
    float z = joint->transform.LocalEulerAngles().z;
    float result = std::clamp(z + speed * Time::DeltaTime() * v, 0.0f, max);
    joint->transform.SetLocalEulerAngles({0, 0, result});
    return true;
}

std::vector<Collider*> ExcavatorToolsWorking::HeavyContacts(const SceneObject& joint) const {
    auto heavy = [this](const Collider& c) {
        const RigidBody* b = c.AttachedRigidbody();
        return b && b->Mass() >= blockingMass;
    };
    const SceneObject& self = Owner();
    std::vector<Collider*> out;
    std::vector<BoxCollider*> boxes = BoxesUnder(joint);
    for (Collider* c : ObstaclesAt(boxes, self, {self.transform.Position(), self.transform.Rotation()}, 0, kClearance))
        if (heavy(*c)) out.push_back(c);
    SceneObject* scoop = scoopTool.Get();
    if (!scoop) return out;
    RayQuery up{{}, Vec3::Up(), kOverheadReach, kAllLayers, false, nullptr, {}};
    // Only heavy bodies other than the machine count: the ground over a buried scoop is left out
    // before it is tested.
    up.ignore = [&](const Collider& c) { return !heavy(c) || c.GetTransform().IsChildOf(self.transform); };
    for (BoxCollider* box : BoxesUnder(*scoop)) {
        up.origin = box->GetTransform().TransformPoint(box->Center());
        for (const RaycastHit& hit : Physics::RaycastAll(up))
            if (std::find(out.begin(), out.end(), hit.collider) == out.end()) out.push_back(hit.collider);
    }
    return out;
}

void ExcavatorToolsWorking::KeepClear(SceneObject* joint, Quat before) {
    std::vector<Collider*> now = HeavyContacts(*joint);
    if (now.empty()) return;
    Quat after = joint->transform.LocalRotation();
    joint->transform.SetLocalRotation(before);
    std::vector<Collider*> was = HeavyContacts(*joint);
    // Already touching before (the truck came to the bucket): moves that meet nothing new stay
    // free, so the arm can always be taken away.
    bool fresh = std::any_of(now.begin(), now.end(),
                             [&](Collider* c) { return std::find(was.begin(), was.end(), c) == was.end(); });
    if (!fresh) joint->transform.SetLocalRotation(after);
}

void ExcavatorToolsWorking::OnFrame() {
    if (!Owner().CompareTag("Vehicle")) return;
    RuntimePlatform p = Application::Platform();
    bool phone = p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
    if (!phone || Input::TouchCount() >= 1) {
        auto limited = [this](SceneObject* joint, float speed, const char* axis, float max) {
            Quat before = joint ? joint->transform.LocalRotation() : Quat::Identity();
            if (MoveLimited(joint, speed, VirtualAxes::GetAxis(axis), max)) KeepClear(joint, before);
        };
        limited(bigArm.Get(), bigArmSpeed, "Vertical1", kBigArmMax);
        float v = VirtualAxes::GetAxis("Horizontal1");
        if (SceneObject* base = baseRotate.Get(); base && Moves(v)) {
            Quat before = base->transform.LocalRotation();
            base->transform.Rotate(Vec3{0, 0, baseArmSpeed * Time::DeltaTime() * v}, Space::Self);
            KeepClear(base, before);
        }
        limited(smallArm.Get(), smallArmSpeed, "Vertical", kSmallArmMax);
        limited(scoopTool.Get(), scoopToolSpeed, "Horizontal", kScoopMax);
    }
    if (SceneObject* scoop = scoopTool.Get()) {
        float z = scoop->transform.LocalEulerAngles().z;
        isShovelUp = z >= 0.0f && z <= kShovelUpMax;
    }
}

}  // namespace pg
