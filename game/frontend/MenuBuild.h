#pragma once
// Pieces the three menu scenes are built from: canvases, panels, labelled buttons, the loading
// panel, the screens' animators and the click sound.
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/ui/Binding.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"

namespace pg {

namespace menucolors {
constexpr Color kBackdrop{0.12f, 0.14f, 0.18f, 1};
constexpr Color kPanel{0.18f, 0.2f, 0.26f, 0.96f};
constexpr Color kButton{0.95f, 0.66f, 0.1f, 1};
constexpr Color kButtonDark{0.3f, 0.33f, 0.4f, 1};
constexpr Color kGlow{1.0f, 0.9f, 0.35f, 0.85f};
constexpr Color kText{1, 1, 1, 1};
constexpr Color kDim{0, 0, 0, 0.6f};
}  // namespace menucolors

// The scene's canvas (with the interface runtime in place).
SceneObject* MenuCanvas(Scene& scene, const std::string& name, int sortingOrder = 0);
// An interface object that fills its parent.
SceneObject* FullScreen(Scene& scene, SceneObject* parent, const std::string& name);
// A coloured rectangle centred on `pos` (offset from the parent's centre).
SceneObject* Panel(Scene& scene, SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size, Color color,
                   const std::string& sprite = "rounded");
Text* Label(Scene& scene, SceneObject* parent, const std::string& name, const std::string& text, Vec2 pos, Vec2 size,
            float fontSize = 28);
// A button with a centred caption (the caption takes no pointer).
Button* MakeButton(Scene& scene, SceneObject* parent, const std::string& name, const std::string& caption, Vec2 pos,
                   Vec2 size, Color color = menucolors::kButton);

// Binds the button's click, press or release to an operation of `type` on `target`.
void OnClick(Button* b, SceneObject* target, const std::string& type, const std::string& op, OpArg arg = {});
void OnPress(Button* b, SceneObject* target, const std::string& type, const std::string& op, OpArg arg = {});
void OnRelease(Button* b, SceneObject* target, const std::string& type, const std::string& op, OpArg arg = {});

// A two-state screen animator: `inState` is the default, the bool "out" leads to `outState`,
// and (when `withIn`) the bool "in" leads back.
std::shared_ptr<const AnimatorController> ScreenController(const std::string& name, AnimatorStateDef inState,
                                                           AnimatorStateDef outState, bool withIn);

// Shows the animator's state on its object: the "in" state grows the object into place, the
// "out" state shrinks and fades it. Needs a canvas group on the object for the fade.
class ScreenAnimationView : public Component {
    PG_COMPONENT(ScreenAnimationView)
public:
    std::string outState;
    void OnLateFrame() override;
};

struct LoadingPanel {
    SceneObject* panel = nullptr;  // "loading", stored inactive
    Slider* bar = nullptr;         // "progressSlider"
};
// The loading panel over the whole screen with its progress bar; it takes every press while up.
LoadingPanel MakeLoadingPanel(Scene& scene, SceneObject* canvas);

// The click-sound object every menu scene holds: background music and the general source.
SceneObject* AddClickSound(Scene& scene);

}  // namespace pg
