#pragma once
// Keeps a dialog at zero size for one second of real time after every activation, then shows it.
#include "engine/core/SceneObject.h"

namespace pg {

class DelayShowObj : public Behaviour {
    PG_COMPONENT(DelayShowObj)
public:
    void OnEnable() override;

private:
    Routine ShowObj();
    // The designed scale, taken at the first activation: a dialog hidden within its first
    // second would otherwise record zero at the next activation and stay invisible for good.
    bool haveScale_ = false;
    Vec3 designedScale_{1, 1, 1};
};

}  // namespace pg
