#pragma once
#include "engine/core/Scene.h"

namespace pg {

// Scene 3: the map, the ten level objects, the two machines and the managers, built in steps so
// an asynchronous load shows progress.
SceneDefinition GameSceneDefinition();

// Where each level's machine starts, in world space (level 1 to 10).
Vec3 LevelStartPoint(int level);

}  // namespace pg
