#pragma once
// The first live component of a type in the loaded scenes, for tests that play a real scene.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace pg {

template <typename T>
T* Find() {
    for (Scene* s : Engine::Get().LoadedScenes()) {
        std::vector<Component*> comps;
        s->CollectComponents(comps);
        for (Component* c : comps)
            if (auto* t = dynamic_cast<T*>(c); t && !c->IsDestroyed()) return t;
    }
    return nullptr;
}

}  // namespace pg
