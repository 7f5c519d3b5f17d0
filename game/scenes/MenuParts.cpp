/*
 * Builds the pieces the menus have in common from the kit's panels and the engine's components.
 * Each function sets its objects up completely and hands back what the caller places or wires to
 * its own script. The loading panel comes back hidden with its bar at zero, ready for that script
 * to show it and move the bar.
 */
#include "game/scenes/MenuParts.h"

#include "engine/audio/AudioSource.h"
#include "engine/ui/EventSystem.h"
#include "game/hud/SoundManager.h"
#include "game/scenes/InterfaceKit.h"

namespace pg {

using namespace kit;

SceneObject* MenuCanvas(Scene& scene, const std::string& name, int sortingOrder) {
    EnsureUiRuntime(scene);
    return CreateCanvas(scene, name, sortingOrder);
}

// States, parameters and transitions are tied together by name. The parameters are bools that stay
// set, so with `withIn` whoever sets one must clear the other; with both true, each state has an
// open way to the other and the screen would swing back and forth.
std::shared_ptr<const AnimatorController> ScreenController(const std::string& name, AnimatorStateDef inState,
                                                           AnimatorStateDef outState, bool withIn) {
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    c->parameters.push_back({"out", AnimatorParameterType::Bool, 0});
    if (withIn) c->parameters.push_back({"in", AnimatorParameterType::Bool, 0});
    AnimatorLayerDef layer;
    layer.name = "Base Layer";
    layer.states = {inState, outState};
    layer.transitions.push_back({inState.name, outState.name, {{"out", AnimatorConditionMode::If, 0}}});
    if (withIn)
        layer.transitions.push_back({outState.name, inState.name, {{"in", AnimatorConditionMode::If, 0}}});
    c->layers.push_back(std::move(layer));
    return c;
}

LoadingPanel MakeLoadingPanel(Scene& scene, SceneObject* canvas) {
    // Opaque: nothing beneath it is drawn while the game scene loads.
    SceneObject* panel = FullPanel(scene, canvas, "loading", Color{0.05f, 0.06f, 0.08f, 1.0f}, true);
    Label(scene, panel,
          {.name = "Title", .pos = {0, 60}, .size = {600, 60}, .text = "LOADING...", .fontSize = 40});
    SceneObject* sliderObj =
        Panel(scene, panel,
              {.name = "progressSlider", .pos = {0, -40}, .size = {640, 28}, .color = palette::kButtonDark});
    SceneObject* area = Fill(scene, sliderObj, "Fill Area");
    SceneObject* fill = Panel(scene, area,
                              {.name = "Fill",
                               .anchor = kBottomLeft,
                               .size = {0, 0},
                               .color = palette::kButton,
                               .takesPointer = false});
    RectTransform* fr = RectOf(fill);
    // Replaces the single anchor point from Panel. Anchors {0, 0} to {0, 1} with no extra size pin
    // the fill to the left edge at full height and no width, which agrees with the starting value
    // of 0.
    fr->SetAnchors({0, 0}, {0, 1});
    fr->SetSizeDelta({0, 0});
    Slider* bar = sliderObj->AddComponent<Slider>();
    bar->interactable = false;  // the load moves it, not the player
    bar->fill = fill;
    bar->SetValueWithoutNotify(0);
    panel->SetActive(false);
    return {panel, bar};
}

SceneObject* AddClickSound(Scene& scene) {
    SceneObject* o = scene.Create("SoundManager");
    SceneObject* musicObj = scene.Create("backGroundMusicSource", o);
    auto* music = musicObj->AddComponent<AudioSource>("music", true);
    music->playOnAwake = true;
    music->volume = 0.6f;
    SceneObject* generalObj = scene.Create("generalMusicSource", o);
    // Gets no clip here, unlike the music source, which has one and starts by itself.
    auto* general = generalObj->AddComponent<AudioSource>();
    auto* sm = o->AddComponent<SoundManager>();
    sm->backGroundMusicSource = music;
    sm->generalMusicSource = general;
    return o;
}

}  // namespace pg
