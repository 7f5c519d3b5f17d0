#include "engine/physics/Colliders.h"
#include "engine/physics/RigidBody.h"
#include "game/scenes/Build.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/GameSceneParts.h"
#include "game/levelflow/Game_EndStatus_Manager.h"
#include "game/levelflow/VehicleManager.h"

namespace pg {

void AddMachineViewPoints(Scene& s, SceneObject* m, float cameraHeight, Vec3 farPoint, float farYaw) {
    SceneObject* campos = Point(s, m, "campos", {0, cameraHeight, 0});
    Point(s, campos, "far", farPoint, {0, farYaw, 0});
    Point(s, campos, "near", {0, 1.8f, 1.2f});
    SceneObject* map = Point(s, m, "VMapPoint", {0, 20.0f, 0});
    Box(s, map, "Marker", {}, {3, 0.1f, 3}, colors::kMachineMarker, false)->SetActive(false);
}

void BuildMachines(Scene& s) {
    SceneObject* vm = s.Create("VehicleManager");
    vm->AddComponent<VehicleManager>();
    // Where free mode starts them (no level places them): at the top of level 3's road, facing
    // down it, clear of the middle pond behind them.
    const Quat downTheRoad = Quat::Euler(0, 180, 0);
    BuildDumperTruck(s, vm, {126.0f, 6.05f, 96.0f})->transform.SetRotation(downTheRoad);
    SceneObject* excavator = BuildExcavator(s, vm, {136.0f, 6.05f, 96.0f});
    excavator->transform.SetRotation(downTheRoad);
    excavator->SetActive(false);
}

void BuildManagers(Scene& s) {
    // Enabled before the interface, so the completion dialog reads the advanced level number.
    s.Create("Game_EndStatus_Manager")->AddComponent<Game_EndStatus_Manager>();
}

}  // namespace pg
