#pragma once
#include "engine/core/Scene.h"

namespace pg {
// The tipping body and the load, zones and revive of the truck: wires DumperToolWorking and
// DumperTruckTasks to the truck's named children (DumperBack, DumperBackBar, DumperSand,
// DumperStones, DumperParticles, UperCollider). Missing children are reported and left unset.
void AddDumperTruckTools(Scene& s, SceneObject* truck);
}
