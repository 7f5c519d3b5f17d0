#pragma once
// The map views: the mini-map follows the machine the level activates, and the full-screen map
// replaces the play view (pausing the game) until its close button.
#include "engine/core/SceneObject.h"
#include "engine/minimap/MiniMap.h"

namespace pg {

class MiniMapManager : public Behaviour {
    PG_COMPONENT(MiniMapManager)
public:
    Ref<MiniMap> target;
    void OnEnable() override;
    void OnDisable() override;

private:
    void setTarget(SceneObject* vehicle);
};

class MapManager : public Behaviour {
    PG_COMPONENT(MapManager)
public:
    void OnEnable() override;
    void OnDisable() override;

private:
    void SetTarget(SceneObject*) {}
};

class MapController : public Behaviour {
    PG_COMPONENT(MapController)
public:
    Ref<SceneObject> mainCanvas;
    Ref<SceneObject> minimapCanvas;
    Ref<SceneObject> mapCamera;
    Ref<SceneObject> MainCamera;
    Ref<SceneObject> crossBtn;

    static void DeclareOperations(Operations<MapController>& ops);
    void OnStart() override;
    void zoom();
    void Cross();
};

}  // namespace pg
