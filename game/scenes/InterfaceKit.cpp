/*
 * Turns the kit's descriptions into scene objects: a builder creates a placed object, adds its
 * components and, for buttons, hooks up the calls. Buttons and dialog boxes are themselves made by
 * the panel builder, so described controls share one placement rule. Full-size layers skip that
 * rule and stretch over their parent instead. Nothing is kept between calls; the results go back
 * as plain pointers for the caller to wire further.
 */
#include "game/scenes/InterfaceKit.h"

#include <algorithm>

namespace pg::kit {

namespace {
// Falling back to the anchor makes a corner-held object hang from its own matching corner: at
// kTopLeft, a `pos` of {30, -28} puts its top left corner 30 right of and 28 below the parent's.
SceneObject* Place(Scene& s, SceneObject* parent, const std::string& name, Vec2 anchor,
                   const std::optional<Vec2>& pivot, Vec2 pos, Vec2 size) {
    return CreateUiObject(s, parent, name, anchor, pivot.value_or(anchor), pos, size);
}

// Adds the channels unweighted and ignores alpha. kGlow gives 2.25 and counts as light; kButton
// gives 1.77, just short of the limit, so its captions are white.
bool IsLight(Color c) {
    return c.r + c.g + c.b > 1.8f;
}
}  // namespace

SceneObject* Panel(Scene& s, SceneObject* parent, const PanelDesc& d) {
    SceneObject* o = Place(s, parent, d.name, d.anchor, d.pivot, d.pos, d.size);
    o->AddComponent<Image>(d.color, d.sprite)->raycastTarget = d.takesPointer;
    return o;
}

Text* Label(Scene& s, SceneObject* parent, const LabelDesc& d) {
    SceneObject* o = Place(s, parent, d.name, d.anchor, d.pivot, d.pos, d.size);
    auto* t = o->AddComponent<Text>(d.text, d.fontSize, d.color, d.align);
    t->raycastTarget = false;
    return t;
}

Button* MakeButton(Scene& s, SceneObject* parent, const ButtonDesc& d) {
    SceneObject* o = Panel(s, parent,
                           {.name = d.name,
                            .anchor = d.anchor,
                            .pivot = d.pivot,
                            .pos = d.pos,
                            .size = d.size,
                            .color = d.color,
                            .sprite = d.sprite});
    if (!d.label.empty()) {
        SceneObject* l = s.Create("Label", o);
        l->SetLayer(5);
        l->AddComponent<RectTransform>()->Stretch(4);
        // The caption is 42 percent of the button's height, at most 26: a height of 50 gives 21,
        // while 64 would give 26.88 and is cut to 26.
        auto* t = l->AddComponent<Text>(d.label, std::min(26.0f, d.size.y * 0.42f),
                                        IsLight(d.color) ? palette::kDarkText : palette::kText);
        t->raycastTarget = false;
    }
    auto* b = o->AddComponent<Button>();
    Connect(b->onClick, d.click);
    Connect(b->onPress, d.press);
    Connect(b->onRelease, d.release);
    return b;
}

Dialog MakeDialog(Scene& s, SceneObject* parent, const DialogDesc& d) {
    SceneObject* root = FullPanel(s, parent, d.name, palette::kDim, true);
    SceneObject* box = Panel(s, root, {.name = "Box", .size = d.boxSize, .color = d.boxColor});
    if (!d.title.empty())
        Label(s, box,
              {.name = "Title",
               .anchor = kTopCentre,
               .pos = {0, -18},
               .size = {d.boxSize.x - 40, 50},
               .text = d.title,
               .fontSize = 34,
               .color = palette::kButton});
    root->SetActive(false);
    return {root, box};
}

SceneObject* Fill(Scene& s, SceneObject* parent, const std::string& name) {
    SceneObject* o = CreateUiObject(s, parent, name, kCentre, kCentre, {0, 0}, {0, 0});
    RectOf(o)->Stretch();
    return o;
}

SceneObject* FullPanel(Scene& s, SceneObject* parent, const std::string& name, Color color,
                       bool takesPointer) {
    SceneObject* o = Fill(s, parent, name);
    o->AddComponent<Image>(color)->raycastTarget = takesPointer;
    return o;
}

void Connect(UiEvent& event, const Call& call) {
    // Half a call (a type with no operation) is still added, so the scene's check names it.
    if (call.type.empty() && call.op.empty()) return;
    if (call.target)
        event.Add(call.target, call.type, call.op, call.arg);
    else
        event.AddByType(call.type, call.op, call.arg);
}

}  // namespace pg::kit
