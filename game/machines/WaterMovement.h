#pragma once
// Slides the water's texture sideways so the surface seems to flow.
#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/render/Mesh.h"

namespace pg {

class WaterMovement : public Behaviour {
    PG_COMPONENT(WaterMovement)
public:
    std::shared_ptr<Material> water;

    static void DeclareOperations(Operations<WaterMovement>& ops);
    void OnStart() override;
    void Move();
};

}  // namespace pg
