#include "engine/physics/Colliders.h"
#include "engine/physics/RigidBody.h"
#include "game/scenes/Build.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/GameSceneParts.h"

namespace pg {

void BuildMap(Scene& s) {
    constexpr float kGroundSize = 600.0f;
    SceneObject* ground = Box(s, nullptr, "Ground", {0, -0.5f, 0}, {kGroundSize, 1.0f, kGroundSize}, colors::kGround);
    ground->SetTag("terrain");
}

}  // namespace pg
