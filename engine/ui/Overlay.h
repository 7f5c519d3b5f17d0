#pragma once
// The immediate-mode overlay: components queue labels from OnOverlay each frame; the renderer
// draws the queue in its Draw pass and the list is cleared at the end of the frame. The queue is
// the current engine's.
// Rectangles are in screen pixels with the origin at the top-left and y down, as overlay code
// is written against the window's top edge.
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/ui/Graphic.h"

namespace pg {

struct OverlayRect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct OverlayStyle {
    int fontSize = 14;
    Color textColor{1, 1, 1, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
};

struct OverlayLabel {
    OverlayRect rect;
    std::string text;
    OverlayStyle style;
};

class Overlay {
public:
    static void Label(const OverlayRect& rect, const std::string& text, const OverlayStyle& style);
    // This frame's labels, in the order they were queued.
    static const std::vector<OverlayLabel>& Labels();
    // The labels of the last completed frame (what was drawn), for tests and the script dump.
    static const std::vector<OverlayLabel>& LastFrame();
    // Called once at the end of each of the engine's frames.
    static void EndFrame();
};

}  // namespace pg
