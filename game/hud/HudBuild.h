#pragma once
// Helpers for building interface panels in code.
#include <string>

#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"

namespace pg::hud {

namespace palette {
constexpr Color kPanel{0.08f, 0.10f, 0.14f, 0.92f};
constexpr Color kDim{0, 0, 0, 0.6f};
constexpr Color kButton{0.95f, 0.72f, 0.10f, 1};
constexpr Color kButtonDark{0.22f, 0.25f, 0.30f, 0.9f};
constexpr Color kText{1, 1, 1, 1};
constexpr Color kDarkText{0.1f, 0.1f, 0.1f, 1};
constexpr Color kGood{0.2f, 0.75f, 0.3f, 1};
constexpr Color kBad{0.85f, 0.2f, 0.15f, 1};
}  // namespace palette

// An image element.
SceneObject* Panel(Scene& s, SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size,
                   Color color, const std::string& sprite = "");
// A panel that fills its parent; `raycast` decides whether it takes (and so blocks) the pointer.
SceneObject* FullPanel(Scene& s, SceneObject* parent, const std::string& name, Color color, bool raycast);
// A text element.
Text* Label(Scene& s, SceneObject* parent, const std::string& name, const std::string& text, float size, Vec2 anchor,
            Vec2 pivot, Vec2 pos, Vec2 boxSize, Color color = palette::kText, TextAnchor align = TextAnchor::MiddleCenter);
// A button with an image and a centred label child named "Label".
Button* MakeButton(Scene& s, SceneObject* parent, const std::string& name, const std::string& label, Vec2 anchor,
                   Vec2 pivot, Vec2 pos, Vec2 size, Color color = palette::kButton, const std::string& sprite = "rounded");
// A dimmed full-screen dialog with a centred box; returns the dialog (the box is child "Box").
SceneObject* Dialog(Scene& s, SceneObject* parent, const std::string& name, const std::string& title, Vec2 boxSize = {640, 400});
SceneObject* DialogBox(SceneObject* dialog);

}  // namespace pg::hud
