/*
 * Builds the menu scenes' interface objects in layers: MakeButton sets a Label on a Panel, and
 * MakeLoadingPanel combines full-screen objects, panels and a slider. The returned pointers refer
 * to objects created in the scene that was passed in. Screen animation is split in two:
 * ScreenController describes the states and the bools that switch them, and ScreenAnimationView
 * turns the running state into scale and opacity. The view knows the leaving state only by name,
 * so its `outState` must equal the name given to the controller.
 */
#include "game/frontend/MenuBuild.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/ui/EventSystem.h"
#include "game/hud/SoundManager.h"

namespace pg {

SceneObject* MenuCanvas(Scene& scene, const std::string& name, int sortingOrder) {
    EnsureUiRuntime(scene);
    return CreateCanvas(scene, name, sortingOrder);
}

SceneObject* FullScreen(Scene& scene, SceneObject* parent, const std::string& name) {
    // The centre anchors and zero size are only starting values; Stretch then fits the object to
    // its parent.
    SceneObject* o = CreateUiObject(scene, parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectOf(o)->Stretch();
    return o;
}

SceneObject* Panel(Scene& scene, SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size, Color color,
                   const std::string& sprite) {
    SceneObject* o = CreateUiObject(scene, parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    o->AddComponent<Image>(color, sprite);
    return o;
}

Text* Label(Scene& scene, SceneObject* parent, const std::string& name, const std::string& text, Vec2 pos, Vec2 size,
            float fontSize) {
    SceneObject* o = CreateUiObject(scene, parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    Text* t = o->AddComponent<Text>(text, fontSize, menucolors::kText);
    // Lets a press on the letters reach the button underneath.
    t->raycastTarget = false;
    return t;
}

Button* MakeButton(Scene& scene, SceneObject* parent, const std::string& name, const std::string& caption, Vec2 pos,
                   Vec2 size, Color color) {
    SceneObject* o = Panel(scene, parent, name, pos, size, color);
    Button* b = o->AddComponent<Button>();
    if (!caption.empty()) {
        // The font is 45% of the button's height, capped at 30: a height of 40 gives 18, and a
        // height of 100 gives 30 instead of 45.
        Text* t = Label(scene, o, "Caption", caption, {0, 0}, size, std::min(30.0f, size.y * 0.45f));
        RectOf(&t->Owner())->Stretch();
    }
    return b;
}

// The target operation is named by strings, so `type` and `op` have to match the registered names
// exactly; the compiler can't check them. The button must not be null. The same holds for OnPress
// and OnRelease.
void OnClick(Button* b, SceneObject* target, const std::string& type, const std::string& op, OpArg arg) {
    b->onClick.Add(target, type, op, std::move(arg));
}
void OnPress(Button* b, SceneObject* target, const std::string& type, const std::string& op, OpArg arg) {
    b->onPress.Add(target, type, op, std::move(arg));
}
void OnRelease(Button* b, SceneObject* target, const std::string& type, const std::string& op, OpArg arg) {
    b->onRelease.Add(target, type, op, std::move(arg));
}

std::shared_ptr<const AnimatorController> ScreenController(const std::string& name, AnimatorStateDef inState,
                                                           AnimatorStateDef outState, bool withIn) {
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    c->parameters.push_back({"out", AnimatorParameterType::Bool, 0});
    if (withIn) c->parameters.push_back({"in", AnimatorParameterType::Bool, 0});
    AnimatorLayerDef layer;
    layer.name = "Base Layer";
    layer.states = {inState, outState};
    // Taken while "out" is true, and nothing here clears it. Code that brings a two-way screen
    // back must clear "out" as well as set "in". Without `withIn` there is no way back from the
    // out state.
    layer.transitions.push_back({inState.name, outState.name, {{"out", AnimatorConditionMode::If, 0}}});
    if (withIn) layer.transitions.push_back({outState.name, inState.name, {{"in", AnimatorConditionMode::If, 0}}});
    c->layers.push_back(std::move(layer));
    return c;
}

void ScreenAnimationView::OnLateFrame() {
    const Animator* a = GetComponent<Animator>();
    if (!a) return;
    AnimatorStateInfo s = a->GetCurrentAnimatorStateInfo(0);
    // Normalized time can run past 1 once a state has played through; the clamp then holds the
    // final pose.
    float t = std::clamp(s.normalizedTime, 0.0f, 1.0f);
    bool leaving = s.name == outState;
    // Ease out: quick at first, settling at the end.
    float e = 1.0f - (1.0f - t) * (1.0f - t);
    // Halfway through, t = 0.5 gives e = 0.75, so an entering screen is at scale 0.98 and a
    // leaving one at 0.94 with opacity 0.55. Leaving ends at 0.92, the scale at which entering
    // starts, so a reopened screen doesn't jump in size.
    float scale = leaving ? 1.0f - 0.08f * e : 0.92f + 0.08f * e;
    Owner().transform.SetLocalScale({scale, scale, 1});
    // Without a canvas group the screen still scales but doesn't fade.
    if (auto* g = GetComponent<CanvasGroup>()) g->alpha = leaving ? 1.0f - 0.6f * e : 1.0f;
}

LoadingPanel MakeLoadingPanel(Scene& scene, SceneObject* canvas) {
    LoadingPanel out;
    SceneObject* panel = FullScreen(scene, canvas, "loading");
    panel->AddComponent<Image>(Color{0.05f, 0.06f, 0.08f, 0.97f});  // takes every press while up
    Label(scene, panel, "Title", "LOADING...", {0, 60}, {600, 60}, 40);
    SceneObject* sliderObj = Panel(scene, panel, "progressSlider", {0, -40}, {640, 28}, menucolors::kButtonDark);
    SceneObject* area = FullScreen(scene, sliderObj, "Fill Area");
    SceneObject* fill = CreateUiObject(scene, area, "Fill", {0, 0}, {0, 0}, {0, 0}, {0, 0});
    fill->AddComponent<Image>(menucolors::kButton, "rounded")->raycastTarget = false;
    RectTransform* fr = RectOf(fill);
    // The fill spans the full height of its area and, with a zero size delta, has no width, so an
    // empty bar shows nothing.
    fr->SetAnchors({0, 0}, {0, 1});
    fr->SetSizeDelta({0, 0});
    Slider* bar = sliderObj->AddComponent<Slider>();
    bar->interactable = false;  // the load moves it, not the player
    bar->fill = fill;
    // Sets the start value without reporting it to listeners as a change.
    bar->SetValueWithoutNotify(0);
    // Switched off once it is built, so it covers the menu and takes presses only after a script
    // activates it.
    panel->SetActive(false);
    out.panel = panel;
    out.bar = bar;
    return out;
}

SceneObject* AddClickSound(Scene& scene) {
    SceneObject* o = scene.Create("SoundManager");
    SceneObject* musicObj = scene.Create("backGroundMusicSource", o);
    auto* music = musicObj->AddComponent<AudioSource>("music", true);
    music->playOnAwake = true;
    music->volume = 0.6f;
    SceneObject* generalObj = scene.Create("generalMusicSource", o);
    auto* general = generalObj->AddComponent<AudioSource>();
    // SoundManager sits on the parent and gets both child sources by reference, so replacing
    // either child means wiring it up again here.
    auto* sm = o->AddComponent<SoundManager>();
    sm->backGroundMusicSource = music;
    sm->generalMusicSource = general;
    return o;
}

}  // namespace pg
