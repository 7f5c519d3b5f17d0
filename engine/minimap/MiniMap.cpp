/*
 * Keeps a map centred on its target and converts world positions to map units. OnLateFrame stores
 * the centre and heading that MapPoint then uses, so markers match the view of that frame.
 */
#include "engine/minimap/MiniMap.h"

#include <cmath>

#include "engine/core/EnabledList.h"

namespace pg {

void MiniMap::OnLateFrame() {
    SceneObject* t = target_.Get();
    // Without a target the map stays at its last place and heading.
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
        // With heading 90, a point 10 units along +x gives rx 0 and rz 10: straight up the map.
        float rx = dx * std::cos(a) - dz * std::sin(a);
        float rz = dx * std::sin(a) + dz * std::cos(a);
        dx = rx;
        dz = rz;
    }
    out = {dx / viewRadius, dz / viewRadius};
    // The view is a square, so corners count as inside. Points outside still fill out, for example
    // 1.5 at 90 units with radius 60.
    return std::fabs(out.x) <= 1.0f && std::fabs(out.y) <= 1.0f;
}

namespace {
using Markers = EnabledList<MiniMapMarker>;
using Maps = EnabledList<MiniMap>;
}  // namespace

void MiniMap::OnEnable() { Maps::Add(this); }
void MiniMap::OnDisable() { Maps::Remove(this); }
void MiniMap::OnDestroy() { Maps::Remove(this); }

std::vector<MiniMap*> MiniMap::Active() {
    std::vector<MiniMap*> out;
    for (MiniMap* m : Maps::All())
        if (m->IsLive()) out.push_back(m);
    return out;
}

void MiniMapMarker::OnEnable() { Markers::Add(this); }
void MiniMapMarker::OnDisable() { Markers::Remove(this); }
void MiniMapMarker::OnDestroy() { Markers::Remove(this); }

std::vector<MiniMapMarker*> MiniMapMarker::Active() { return Markers::All(); }

}  // namespace pg
