#include "game/scenes/GameScene.h"

#include "engine/physics/Colliders.h"
#include "engine/physics/RigidBody.h"
#include "game/levelflow/Game_EndStatus_Manager.h"
#include "game/levelflow/LevelManager.h"
#include "game/levelflow/VehicleManager.h"
#include "game/scenes/Build.h"
#include "game/scenes/Scenes.h"

namespace pg {
namespace {

constexpr float kGroundSize = 600.0f;

void BuildGround(Scene& s) {
    SceneObject* ground = Box(s, nullptr, "Ground", {0, -0.5f, 0}, {kGroundSize, 1.0f, kGroundSize}, colors::kGround);
    ground->SetTag("terrain");
}

void BuildLevels(Scene& s) {
    SceneObject* lm = s.Create("LevelManager");
    lm->AddComponent<LevelManager>();
    for (int level = 1; level <= 10; ++level) {
        SceneObject* lo = Point(s, lm, "Level" + std::to_string(level), LevelStartPoint(level) - Vec3{0, 1.05f, 0});
        lo->SetActive(false);
        Point(s, lo, "vehiclepos", {0, 1.05f, 0}, {0, 0, 0});
        if (level == 3 || level == 7) Point(s, lo, "dumperpos", {9.0f, 1.05f, 6.0f}, {0, 90, 0});
        // The goal zone the level's task components look for.
        Box(s, lo, "parking", {0, 0.05f, 40.0f}, {8.0f, 0.1f, 10.0f}, colors::kMarker, false)->SetTag("parking");
    }
}

SceneObject* Machine(Scene& s, SceneObject* parent, const std::string& name, Vec3 pos, Vec3 size, float mass, Color color) {
    SceneObject* m = Point(s, parent, name, pos);
    auto* body = m->AddComponent<RigidBody>();
    body->SetMass(mass);
    m->AddComponent<BoxCollider>()->SetSize(size);
    Box(s, m, "Body", {}, size, color, false);
    Box(s, m, "Cab", {0, size.y * 0.5f + 0.6f, size.z * 0.3f}, {size.x * 0.8f, 1.2f, 1.6f}, colors::kDarkGrey, false);
    SceneObject* campos = Point(s, m, "campos", {0, 1.0f, 0});
    Point(s, campos, "far", {0, 1.0f, 0});
    Point(s, campos, "near", {0, 1.8f, 1.2f});
    SceneObject* map = Point(s, m, "VMapPoint", {0, 20.0f, 0});
    Box(s, map, "Marker", {}, {3, 0.1f, 3}, colors::kMarker, false)->SetActive(false);
    return m;
}

void BuildMachines(Scene& s) {
    SceneObject* vm = s.Create("VehicleManager");
    vm->AddComponent<VehicleManager>();
    Machine(s, vm, "DumperTruck", {0, 1.05f, -40.0f}, {2.6f, 2.0f, 6.0f}, 9000.0f, colors::kDumperYellow);
    SceneObject* ex = Machine(s, vm, "Excavator", {12.0f, 1.05f, -40.0f}, {3.0f, 2.0f, 4.5f}, 21000.0f, colors::kExcavatorOrange);
    ex->SetActive(false);
}

void BuildManagers(Scene& s) {
    // Enabled before the interface, so the completion dialog reads the advanced level number.
    s.Create("Game_EndStatus_Manager")->AddComponent<Game_EndStatus_Manager>();
}

}  // namespace

Vec3 LevelStartPoint(int level) { return {-180.0f + 40.0f * static_cast<float>(level - 1), 1.05f, 0.0f}; }

SceneDefinition GameSceneDefinition() {
    return {kGameScene, "Game", {BuildGround, BuildLevels, BuildMachines, BuildManagers}};
}

}  // namespace pg
