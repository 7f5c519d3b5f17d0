#pragma once
// Moves its object to the kept scene when created, for interface parts every scene shares.
#include "engine/core/Scene.h"

namespace pg {

class KeepAcrossLoads : public Component {
    PG_COMPONENT(KeepAcrossLoads)
public:
    void OnCreate() override { SceneManager::DontDestroyOnLoad(&Owner()); }
};

}  // namespace pg
