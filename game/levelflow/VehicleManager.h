#pragma once
// Makes one of the two machines (its children: 0 dumper truck, 1 excavator) the one the player drives.
#include "engine/core/SceneObject.h"

namespace pg {

class VehicleManager : public Behaviour {
    PG_COMPONENT(VehicleManager)
public:
    static inline int currentVehicleIndex = 0;

    void OnEnable() override;
    void OnDisable() override;

    void ChangeVehicle(int index);
    void FreezeVehicle(bool toolMode);

    SceneObject* CurrentVehicle() const { return currentVehicle.Get(); }

private:
    Ref<SceneObject> currentVehicle;
};

}  // namespace pg
