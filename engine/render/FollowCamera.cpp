/*
 * Places the camera behind its target once per frame, easing heading and height while the
 * horizontal distance is reapplied in full.
 */
#include "engine/render/FollowCamera.h"

#include "engine/core/Time.h"

namespace pg {

Transform* FollowCamera::Target() const {
    SceneObject* o = target_.Get();
    return o ? &o->transform : nullptr;
}

void FollowCamera::SetTarget(Transform* target) { target_ = target ? &target->Owner() : nullptr; }

void FollowCamera::OnLateFrame() {
    Transform* target = Target();
    if (!target) return;
    float dt = Time::DeltaTime();
    Transform& t = GetTransform();
    Vec3 targetPos = target->Position();
    float wantedAngle = target->EulerAngles().y;
    float wantedHeight = targetPos.y + height;
    // Angle and height are read back from the camera's own transform, so moving it elsewhere
    // shifts where damping resumes.
    float angle = t.EulerAngles().y;
    float currentHeight = t.Position().y;
    // With damping 3 and a 0.02 s frame, 6% of the gap closes.
    angle += mathf::DeltaAngle(angle, wantedAngle) * mathf::Clamp01(rotationDamping * dt);
    currentHeight = mathf::Lerp(currentHeight, wantedHeight, heightDamping * dt);
    Vec3 pos = targetPos - Quat::Euler(0, angle, 0) * Vec3::Forward() * distance;
    pos.y = currentHeight;
    t.SetPosition(pos);
    t.LookAt(targetPos);
}

}  // namespace pg
