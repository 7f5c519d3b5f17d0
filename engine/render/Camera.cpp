/*
 * Tracks the enabled cameras and converts between screen pixels, viewport fractions and world
 * space for a perspective view along local +z. Both directions take the aspect from Screen and the
 * same vertical field of view, so a change to one formula must be matched in the other.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/EnabledList.h"
#include "engine/ui/Screen.h"

namespace pg {

namespace {
using Registry = EnabledList<Camera>;
}  // namespace

Camera* Camera::Main() {
    // With several tagged cameras the first live one in the registry's order wins.
    for (Camera* c : Registry::All())
        if (c->IsLive() && c->Owner().CompareTag("MainCamera")) return c;
    return nullptr;
}

const std::vector<Camera*>& Camera::All() { return Registry::All(); }

void Camera::SetScreenSize(int width, int height) { Screen::SetSize(width, height); }
int Camera::ScreenWidth() { return Screen::Width(); }
int Camera::ScreenHeight() { return Screen::Height(); }

float Camera::Aspect() const { return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height()); }

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    float tanHalf = std::tan(fieldOfView * 0.5f * kDeg2Rad);
    float nx = 2.0f * screen.x / static_cast<float>(Screen::Width()) - 1.0f;
    float ny = 2.0f * screen.y / static_cast<float>(Screen::Height()) - 1.0f;
    Vec3 local{nx * tanHalf * Aspect(), ny * tanHalf, 1.0f};
    const Transform& t = GetTransform();
    Vec3 dir = t.TransformDirection(local);
    // dir still has a depth of 1 here, so scaling it by nearClipPlane reaches the near plane at
    // the screen's edges as well as its centre.
    Vec3 origin = t.Position() + dir * nearClipPlane;
    return {origin, dir.Normalized()};
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    const Transform& t = GetTransform();
    Vec3 local = t.InverseTransformDirection(world - t.Position());
    float tanHalf = std::tan(fieldOfView * 0.5f * kDeg2Rad);
    float z = local.z;
    // A point in the camera's own plane maps far off the screen rather than to infinity.
    float depthForDivide = std::fabs(z) > 1e-6f ? z : 1e-6f;
    float nx = local.x / (depthForDivide * tanHalf * Aspect());
    float ny = local.y / (depthForDivide * tanHalf);
    // The signed depth is returned as z. Behind the camera it is negative and x and y come out
    // mirrored, so callers need to check z before using them.
    return {(nx + 1.0f) * 0.5f, (ny + 1.0f) * 0.5f, z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(Screen::Width()), v.y * static_cast<float>(Screen::Height()), v.z};
}

void Camera::OnEnable() { Registry::Add(this); }

void Camera::OnDisable() { Registry::Remove(this); }

Camera::~Camera() { Registry::Remove(this); }

}  // namespace pg
