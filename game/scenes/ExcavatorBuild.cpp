#include "engine/physics/Colliders.h"
#include "engine/physics/RigidBody.h"
#include "game/scenes/Build.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/GameSceneParts.h"

namespace pg {

SceneObject* BuildExcavator(Scene& s, SceneObject* parent, Vec3 position) {
    const Vec3 size{3.0f, 2.0f, 4.5f};
    SceneObject* m = Point(s, parent, "Excavator", position);
    m->AddComponent<RigidBody>()->SetMass(21000.0f);
    m->AddComponent<BoxCollider>()->SetSize(size);
    Box(s, m, "Base", {}, size, colors::kExcavatorOrange, false);
    Box(s, m, "Cab", {-0.6f, 1.6f, 0.5f}, {1.2f, 1.2f, 1.6f}, colors::kDarkGrey, false);
    AddMachineViewPoints(s, m, 1.0f);
    return m;
}

}  // namespace pg
