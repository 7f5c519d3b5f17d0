#pragma once
// The one kit every scene's interface is built from: panels, labels, buttons with what they
// call, full-screen layers and dialogs, in one palette. Each control is described by a small
// struct meant for designated initialisers; what a call leaves out takes the usual value (every
// member has one, so the compiler does not warn of a left-out field).
#include <optional>
#include <string>

#include "engine/core/Operations.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"

namespace pg::kit {

namespace palette {
constexpr Color kBackdrop{0.12f, 0.14f, 0.18f, 1};  // behind the menus
constexpr Color kPanel{0.08f, 0.10f, 0.14f, 0.92f};
// The menus' dialog boxes: behind them lie the menu's own words, which must not show through.
constexpr Color kSolidPanel{0.08f, 0.10f, 0.14f, 1};
constexpr Color kDim{0, 0, 0, 0.6f};
constexpr Color kButton{0.95f, 0.72f, 0.10f, 1};
constexpr Color kButtonDark{0.22f, 0.25f, 0.30f, 0.9f};
constexpr Color kGlow{1.0f, 0.9f, 0.35f, 0.85f};
constexpr Color kText{1, 1, 1, 1};
constexpr Color kDarkText{0.1f, 0.1f, 0.1f, 1};
constexpr Color kGood{0.2f, 0.75f, 0.3f, 1};
constexpr Color kBad{0.85f, 0.2f, 0.15f, 1};
}  // namespace palette

// Points of the parent, for anchors and pivots.
constexpr Vec2 kBottomLeft{0, 0}, kBottomRight{1, 0}, kTopLeft{0, 1}, kTopRight{1, 1}, kCentre{0.5f, 0.5f};
constexpr Vec2 kBottomCentre{0.5f, 0}, kTopCentre{0.5f, 1};

// The target of a call that is found by its type when the call fires.
inline constexpr SceneObject* kByType = nullptr;

// One operation a control calls. With no target it calls the first live component of `type`
// in the loaded scenes (for controls built before their receiver exists). Left empty: no call.
struct Call {
    SceneObject* target = kByType;
    std::string type{};
    std::string op{};
    OpArg arg{};
};

// Every rectangle below is placed the same way: both anchors at `anchor` of the parent, the
// pivot (the anchor when not given) at `pos` from it, `size` across.

struct PanelDesc {
    std::string name{};
    Vec2 anchor = kCentre;
    std::optional<Vec2> pivot{};
    Vec2 pos{};
    Vec2 size{100, 100};
    Color color = palette::kPanel;
    std::string sprite = "rounded";
    bool takesPointer = true;  // false lets presses through to what lies beneath
};

struct LabelDesc {
    std::string name{};
    Vec2 anchor = kCentre;
    std::optional<Vec2> pivot{};
    Vec2 pos{};
    Vec2 size{100, 100};
    std::string text{};
    float fontSize = 28;
    Color color = palette::kText;
    TextAnchor align = TextAnchor::MiddleCenter;
};

// A button with an image and, when `label` is set, a centred caption child named "Label" that
// takes no pointer (dark text on light buttons).
struct ButtonDesc {
    std::string name{};
    Vec2 anchor = kCentre;
    std::optional<Vec2> pivot{};
    Vec2 pos{};
    Vec2 size{100, 100};
    std::string label{};
    Color color = palette::kButton;
    std::string sprite = "rounded";
    Call click{}, press{}, release{};
};

// A dimmer over the whole parent that takes the pointer, so nothing behind the dialog can be
// pressed, with a box in its middle; the title (when set) across the box's top. Built inactive.
struct DialogDesc {
    std::string name{};
    std::string title{};
    Vec2 boxSize{640, 400};
    Color boxColor = palette::kPanel;
};
struct Dialog {
    SceneObject* root = nullptr;
    SceneObject* box = nullptr;  // child "Box"
};

SceneObject* Panel(Scene& s, SceneObject* parent, const PanelDesc& d);
Text* Label(Scene& s, SceneObject* parent, const LabelDesc& d);
Button* MakeButton(Scene& s, SceneObject* parent, const ButtonDesc& d);
Dialog MakeDialog(Scene& s, SceneObject* parent, const DialogDesc& d);
// An interface object that fills its parent, with nothing drawn.
SceneObject* Fill(Scene& s, SceneObject* parent, const std::string& name);
// A flat colour over the whole parent.
SceneObject* FullPanel(Scene& s, SceneObject* parent, const std::string& name, Color color,
                       bool takesPointer);
// Adds the call to the event; an empty call adds nothing.
void Connect(UiEvent& event, const Call& call);

}  // namespace pg::kit
