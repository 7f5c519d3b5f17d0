#pragma once
// Pieces the three menu scenes share: the canvas, the screens' animators, the loading panel and
// the click sound.
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/ui/Controls.h"

namespace pg {

// The scene's canvas (with the interface runtime in place).
SceneObject* MenuCanvas(Scene& scene, const std::string& name, int sortingOrder = 0);

// A two-state screen animator: `inState` is the default, the bool "out" leads to `outState`,
// and (when `withIn`) the bool "in" leads back.
std::shared_ptr<const AnimatorController> ScreenController(const std::string& name, AnimatorStateDef inState,
                                                           AnimatorStateDef outState, bool withIn);

struct LoadingPanel {
    SceneObject* panel = nullptr;  // "loading", stored inactive
    Slider* bar = nullptr;         // "progressSlider"
};
// The loading panel over the whole screen with its progress bar; it takes every press while up.
LoadingPanel MakeLoadingPanel(Scene& scene, SceneObject* canvas);

// The click-sound object every menu scene holds: background music and the general source.
SceneObject* AddClickSound(Scene& scene);

}  // namespace pg
