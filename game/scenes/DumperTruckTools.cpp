/*
 * Looks up the truck's named parts and gives them to two new components, which share the same sand
 * and stones objects.
 */
#include "game/scenes/DumperTruckTools.h"

#include "engine/core/Log.h"
#include "game/machines/DumperToolWorking.h"
#include "game/machines/DumperTruckTasks.h"

namespace pg {

// Call it once the truck's children exist, as the lookup happens here and is not repeated.
void AddDumperTruckTools(Scene& s, SceneObject* truck) {
    if (!truck) return;
    // Paths start at the truck, so a nested part needs its parent in front, as in
    // DumperBack/DumperSand.
    auto part = [truck](const std::string& path) -> SceneObject* {
        Transform* t = truck->transform.Find(path);
        if (!t) Log::Warn("dumper truck has no part \"" + path + "\"");
        return t ? &t->Owner() : nullptr;
    };
    SceneObject* back = part("DumperBack");
    SceneObject* sand = part("DumperBack/DumperSand");
    SceneObject* stones = part("DumperBack/DumperStones");
    auto* tool = truck->AddComponent<DumperToolWorking>();
    tool->dumperBack = back;
    tool->dumperBackBar = part("DumperBackBar");
    tool->dumperSand = sand;
    tool->DumperStones = stones;
    tool->dumperParticles = part("DumperBack/DumperParticles");
    auto* tasks = truck->AddComponent<DumperTruckTasks>();
    tasks->DumperSand = sand;
    tasks->stones = stones;
    tasks->UperCollider = part("UperCollider");
    tasks->carPosition = truck;
}

}  // namespace pg
