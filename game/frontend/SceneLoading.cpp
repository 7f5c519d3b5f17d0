#include "game/frontend/SceneLoading.h"

#include <algorithm>

#include "engine/core/Scene.h"

namespace pg {

float LoadingBarValue(float progress) { return std::clamp(progress / 0.9f, 0.0f, 1.0f); }

Routine LoadSceneWithBar(int sceneIndex, Ref<Slider> bar) {
    std::shared_ptr<AsyncLoad> op = SceneManager::LoadSceneAsync(sceneIndex);
    if (!op) co_return;  // no such scene: the scene manager has said so
    while (!op->IsDone()) {
        if (Slider* s = bar.Get()) s->SetValue(LoadingBarValue(op->Progress()));
        co_await NextFrame();
    }
}

}  // namespace pg
