#pragma once
// Moves a rigid body's centre of mass to a set point so the machine does not tip as easily.
#include "engine/core/SceneObject.h"

namespace pg {

class RigidBody;

class CentreOfMass : public Behaviour {
    PG_COMPONENT(CentreOfMass)
public:
    Vec3 com;  // in the body's local frame
    RigidBody* rb = nullptr;

    void OnStart() override;
    virtual void Main() {}
};

}  // namespace pg
