/*
 * Sets the rigid body's centre of mass once at start, or logs a warning without one.
 */
#include "game/vehicle/CentreOfMass.h"

#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"

namespace pg {

void CentreOfMass::OnStart() {
    rb = GetComponent<RigidBody>();
    if (!rb) {
        Log::Warn("CentreOfMass on " + Owner().Name() + " has no rigid body");
        return;
    }
    rb->SetCenterOfMass(com);
}

}  // namespace pg
