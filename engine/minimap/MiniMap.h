#pragma once
// The mini-map: a top-down view that follows a target object, with markers for the objects that
// carry one. The renderer draws the view of each enabled MiniMap (centre, size, heading) into
// its interface rectangle, and the full-screen MapCamera's view while that object is active.
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/SceneObject.h"

namespace pg {

class MiniMap : public Component {
    PG_COMPONENT(MiniMap)
public:
    // World units from the map's centre to its edge.
    float viewRadius = 60.0f;
    // Turn the map with the target's heading.
    bool rotateWithTarget = false;
    // The interface object the map is drawn into; optional.
    Ref<SceneObject> display;

    void SetFollowTarget(SceneObject* target) { target_ = target; }
    SceneObject* FollowTarget() const { return target_.Get(); }
    // World point at the map's centre and its heading in degrees, updated late in each frame.
    Vec3 Centre() const { return centre_; }
    float Heading() const { return heading_; }

    // A marker's place on the map in -1..1 map units (x right, y up), or nothing when it is
    // outside the view.
    bool MapPoint(Vec3 world, Vec2& out) const;

    void OnLateFrame() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Mini-maps on active objects, in the order they were enabled.
    static std::vector<MiniMap*> Active();

private:
    Ref<SceneObject> target_;
    Vec3 centre_{};
    float heading_ = 0;
};

// An object shown on the maps: an icon colour and a name.
class MiniMapMarker : public Component {
    PG_COMPONENT(MiniMapMarker)
public:
    Color color{1, 1, 1, 1};
    std::string icon = "dot";
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Markers on active objects, in the order they were enabled.
    static std::vector<MiniMapMarker*> Active();
};

// The full-screen map's camera: straight down over `centre` showing `viewRadius` each way.
class MapCamera : public Component {
    PG_COMPONENT(MapCamera)
public:
    Vec3 centre{};
    float viewRadius = 300.0f;
};

}  // namespace pg
