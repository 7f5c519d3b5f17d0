/*
 * Builds the canvas, holder and text of the floating message and wires the text into the message
 * component.
 */
#include "game/hud/FloatingMessage.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/hud/BubbleInfoUGUI.h"
#include "game/hud/KeepAcrossLoads.h"

namespace pg {

void BuildFloatingMessage(Scene& s) {
    // Destroying the message clears Instance but not bInit, so once one has registered, no second
    // is built here.
    if (BubbleInfoUGUI::bInit || BubbleInfoUGUI::Instance) return;
    // A second builder in the same scene before it activates: one is enough.
    for (SceneObject* root : s.Roots())
        if (root->Name() == "BubbleCanvas") return;
    SceneObject* canvas = CreateCanvas(s, "BubbleCanvas", 100);
    canvas->AddComponent<KeepAcrossLoads>();
    SceneObject* holder = CreateUiObject(s, canvas, "BubbleInfo", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {900, 80});
    SceneObject* textObj = CreateUiObject(s, holder, "BubbleMessage", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 70});
    auto* text = textObj->AddComponent<Text>("", 40, Color{1, 0.9f, 0.3f, 1});
    text->raycastTarget = false;
    textObj->SetActive(false);
    // The component sits on the holder because hiding the message deactivates the text object, and
    // the component must stay active to show the next one.
    holder->AddComponent<BubbleInfoUGUI>()->m_Text = text;
}

}  // namespace pg
