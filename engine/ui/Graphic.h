#pragma once
// Drawable interface elements: images and texts. Every graphic with raycastTarget takes part in
// the pointer hit test; the handler is the first object at or above it that reacts.
#include <string>

#include "engine/core/Color.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace pg {

class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    RectTransform* GetRect() const;
    // Drawn: enabled, on an active object, with a visible alpha and a non-empty area.
    bool IsVisible() const;
    // Colour with the canvas groups' alpha applied, as it is drawn.
    Color DrawColor() const;
};

enum class ImageType { Simple, Filled };

class Image : public Graphic {
    PG_COMPONENT(Image)
public:
    Image() = default;
    explicit Image(Color c, std::string spriteName = "") {
        color = c;
        sprite = std::move(spriteName);
    }
    // A generated sprite by name: "" plain rectangle, "rounded", "circle", "ring", "wheel",
    // "needle", "arrow-up", "arrow-down", "arrow-left", "arrow-right", "pedal", "cross", "pause",
    // "map", "camera", "tick", "stick-base", "stick-knob", "gauge", "tilt".
    std::string sprite;
    ImageType type = ImageType::Simple;
    float fillAmount = 1.0f;  // Filled: share drawn, left to right
};

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

class Text : public Graphic {
    PG_COMPONENT(Text)
public:
    Text() = default;
    Text(std::string s, float size, Color c = {1, 1, 1, 1}, TextAnchor a = TextAnchor::MiddleCenter) {
        text = std::move(s);
        fontSize = size;
        color = c;
        alignment = a;
    }
    std::string text;
    float fontSize = 24;  // pixels at the canvas's reference resolution
    TextAnchor alignment = TextAnchor::MiddleCenter;

    // Measured size of the text at its own font size, in reference units.
    Font::Extent Preferred() const;
    // Where the text's lines sit inside the rect (local space, pivot at origin):
    // the rectangle the measured block takes once aligned.
    Rect TextRect() const;
};

}  // namespace pg
