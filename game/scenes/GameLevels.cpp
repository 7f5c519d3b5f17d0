#include "engine/physics/Colliders.h"
#include "engine/physics/RigidBody.h"
#include "game/scenes/Build.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/GameSceneParts.h"
#include "game/levelflow/LevelManager.h"

namespace pg {

Vec3 LevelStartPoint(int level) { return {-180.0f + 40.0f * static_cast<float>(level - 1), 1.05f, 0.0f}; }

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

}  // namespace pg
