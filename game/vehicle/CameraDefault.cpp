/*
 * Keeps a camera on a sphere around a target, steered by two angles and a distance. Each late
 * frame turns input into angles and a wanted distance, then computes the ideal point, then eases
 * the real position towards it. The smoothing velocities and the position carry over between
 * frames, so the steps must run in that order.
 */
#include "game/vehicle/CameraDefault.h"

#include "engine/core/SmoothDamp.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualAxes.h"

namespace pg {

Transform* CameraDefault::TargetLookAt() const {
    SceneObject* o = target_.Get();
    return o ? &o->transform : nullptr;
}

void CameraDefault::SetTargetLookAt(Transform* target) { target_ = target ? &target->Owner() : nullptr; }

void CameraDefault::OnStart() {
    Distance = mathf::Clamp(Distance, DistanceMin, DistanceMax);
    startingDistance = Distance;
    desiredDistance = Distance;
    mouseX = 0;
    mouseY = 10;
}

// Angles and distance jump back at once, but position is kept, so the camera glides to the
// restored view.
void CameraDefault::Reset() {
    mouseX = 0;
    mouseY = 10;
    Distance = startingDistance;
    desiredDistance = startingDistance;
}

float CameraDefault::ClampAngle(float angle, float min, float max) {
    // A non-finite angle would never leave the loop.
    if (!std::isfinite(angle)) return mathf::Clamp(0.0f, min, max);
    // Brings the angle within one turn before limiting it: 725 becomes 365, then 5, which fits
    // limits of -40 and 80. Clamping 725 directly would give 80.
    while (angle < -360.0f || angle > 360.0f) {
        if (angle < -360.0f) angle += 360.0f;
        if (angle > 360.0f) angle -= 360.0f;
    }
    return mathf::Clamp(angle, min, max);
}

void CameraDefault::OnLateFrame() {
    // The later steps dereference the target without a test of their own, so this check protects
    // them.
    if (!TargetLookAt()) return;
    HandlePlayerInput();
    CalculateDesiredPosition();
    UpdatePosition();
}

void CameraDefault::HandlePlayerInput() {
    float h = VirtualAxes::GetAxis("Horizontal2");
    float v = VirtualAxes::GetAxis("Vertical2");
    if (std::isfinite(h)) mouseX += h * X_MouseSensitivity;
    if (std::isfinite(v)) mouseY -= v * Y_MouseSensitivity;
    mouseY = ClampAngle(mouseY, Y_MinLimit, Y_MaxLimit);
    float s = Input::GetAxis("Mouse ScrollWheel");
    // Small scroll values are ignored. The step counts from the current smoothed distance: at 5
    // with scroll 0.2 and sensitivity 5, the wanted distance is 4.
    if (s < -0.01f || s > 0.01f)
        desiredDistance = mathf::Clamp(Distance - s * MouseWheelSensitivity, DistanceMin, DistanceMax);
}

void CameraDefault::CalculateDesiredPosition() {
    Distance = SmoothDamp(Distance, desiredDistance, velocityDistance, DistanceSmooth, Time::DeltaTime());
    desiredPosition = CalculatePosition(mouseY, mouseX, Distance);
}

Vec3 CameraDefault::CalculatePosition(float rotationX, float rotationY, float distance) const {
    Vec3 direction{0, 0, -distance};
    // Euler applies x (pitch) before y (yaw).
    return TargetLookAt()->Position() + Quat::Euler(rotationX, rotationY, 0) * direction;
}

void CameraDefault::UpdatePosition() {
    float dt = Time::DeltaTime();
    position.x = SmoothDamp(position.x, desiredPosition.x, velX, X_Smooth, dt);
    position.y = SmoothDamp(position.y, desiredPosition.y, velY, Y_Smooth, dt);
    position.z = SmoothDamp(position.z, desiredPosition.z, velZ, X_Smooth, dt);
    GetTransform().SetPosition(position);
    // Aim after moving, since the look direction depends on the new position.
    GetTransform().LookAt(TargetLookAt()->Position());
}

}  // namespace pg
