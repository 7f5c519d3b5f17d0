#include "engine/minimap/MiniMap.h"

#include <cmath>

namespace pg {

void MiniMap::OnLateFrame() {
    SceneObject* t = target_.Get();
    if (!t) return;
    centre_ = t->transform.Position();
    heading_ = t->transform.EulerAngles().y;
}

bool MiniMap::MapPoint(Vec3 world, Vec2& out) const {
    if (viewRadius <= 0) return false;
    float dx = world.x - centre_.x, dz = world.z - centre_.z;
    if (rotateWithTarget) {
        // Onto the target's right and forward, so its heading points up the map.
        float a = heading_ * kDeg2Rad;
        float rx = dx * std::cos(a) - dz * std::sin(a);
        float rz = dx * std::sin(a) + dz * std::cos(a);
        dx = rx;
        dz = rz;
    }
    out = {dx / viewRadius, dz / viewRadius};
    return std::fabs(out.x) <= 1.0f && std::fabs(out.y) <= 1.0f;
}

namespace {
std::vector<MiniMapMarker*>& Markers() {
    static std::vector<MiniMapMarker*> v;
    return v;
}
}  // namespace

void MiniMapMarker::OnEnable() { Markers().push_back(this); }
void MiniMapMarker::OnDisable() { std::erase(Markers(), this); }
void MiniMapMarker::OnDestroy() { std::erase(Markers(), this); }

std::vector<MiniMapMarker*> MiniMapMarker::Active() { return Markers(); }

}  // namespace pg
