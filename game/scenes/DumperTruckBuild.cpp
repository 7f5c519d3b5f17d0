#include "engine/physics/Colliders.h"
#include "engine/physics/RigidBody.h"
#include "game/scenes/Build.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/GameSceneParts.h"

namespace pg {

SceneObject* BuildDumperTruck(Scene& s, SceneObject* parent, Vec3 position) {
    const Vec3 size{2.6f, 2.0f, 6.0f};
    SceneObject* m = Point(s, parent, "DumperTruck", position);
    m->AddComponent<RigidBody>()->SetMass(9000.0f);
    m->AddComponent<BoxCollider>()->SetSize(size);
    Box(s, m, "Body", {}, size, colors::kDumperYellow, false);
    Box(s, m, "Cab", {0, 1.6f, 1.8f}, {2.1f, 1.2f, 1.6f}, colors::kDarkGrey, false);
    AddMachineViewPoints(s, m, 1.0f);
    return m;
}

}  // namespace pg
