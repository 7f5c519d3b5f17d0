#pragma once
// Lets the player pick the driven machine: a secondary or middle click on a "Vehicle" machine
// points the orbit camera at it, and only the machine the orbit camera looks at keeps its
// vehicle model running and its sound on.
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"

namespace pg {

class VehicleChanger : public Behaviour {
    PG_COMPONENT(VehicleChanger)
public:
    std::vector<SceneObject*> vehicles;
    RaycastHit hit;

    void OnFrame() override;
};

}  // namespace pg
