/*
 * Assembles HUD widgets, the larger builders using the smaller: a button is a panel with a text
 * stretched over it, and a dialog is a full-screen dimmer holding a box and a title. Dialogs start
 * inactive, and their content belongs under the box that DialogBox finds by name.
 */
#include "game/hud/HudBuild.h"

namespace pg::hud {

SceneObject* Panel(Scene& s, SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size,
                   Color color, const std::string& sprite) {
    SceneObject* o = CreateUiObject(s, parent, name, anchor, pivot, pos, size);
    o->AddComponent<Image>(color, sprite);
    return o;
}

SceneObject* FullPanel(Scene& s, SceneObject* parent, const std::string& name, Color color, bool raycast) {
    SceneObject* o = s.Create(name, parent);
    o->SetLayer(5);
    o->AddComponent<RectTransform>()->Stretch();
    auto* img = o->AddComponent<Image>(color);
    img->raycastTarget = raycast;
    return o;
}

Text* Label(Scene& s, SceneObject* parent, const std::string& name, const std::string& text, float size, Vec2 anchor,
            Vec2 pivot, Vec2 pos, Vec2 boxSize, Color color, TextAnchor align) {
    SceneObject* o = CreateUiObject(s, parent, name, anchor, pivot, pos, boxSize);
    auto* t = o->AddComponent<Text>(text, size, color, align);
    // Texts let the pointer through, so a label laid over a control does not block it.
    t->raycastTarget = false;
    return t;
}

Button* MakeButton(Scene& s, SceneObject* parent, const std::string& name, const std::string& label, Vec2 anchor,
                   Vec2 pivot, Vec2 pos, Vec2 size, Color color, const std::string& sprite) {
    SceneObject* o = Panel(s, parent, name, anchor, pivot, pos, size, color, sprite);
    if (!label.empty()) {
        SceneObject* l = s.Create("Label", o);
        l->SetLayer(5);
        l->AddComponent<RectTransform>()->Stretch(4);
        // The text takes 42% of the button's height, at most 26: a height of 50 gives 21, a height
        // of 80 gives 26. Bright fills get dark text: white sums to 3, above 1.8, while a grey of
        // 0.5 sums to 1.5 and gets kText.
        auto* t = l->AddComponent<Text>(label, std::min(26.0f, size.y * 0.42f),
                                        color.r + color.g + color.b > 1.8f ? palette::kDarkText : palette::kText);
        t->raycastTarget = false;
    }
    return o->AddComponent<Button>();
}

SceneObject* Dialog(Scene& s, SceneObject* parent, const std::string& name, const std::string& title, Vec2 boxSize) {
    // The dimmer takes the pointer so nothing behind the dialog can be pressed.
    SceneObject* d = FullPanel(s, parent, name, palette::kDim, true);
    SceneObject* box = Panel(s, d, "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, boxSize, palette::kPanel, "rounded");
    Label(s, box, "Title", title, 34, {0.5f, 1}, {0.5f, 1}, {0, -18}, {boxSize.x - 40, 50}, palette::kButton);
    // Returned hidden, so the caller must activate it to open the dialog.
    d->SetActive(false);
    return d;
}

// Takes only a dialog made by Dialog, since a child named "Box" must exist for the result to be
// dereferenced.
SceneObject* DialogBox(SceneObject* dialog) { return &dialog->transform.Find("Box")->Owner(); }

}  // namespace pg::hud
