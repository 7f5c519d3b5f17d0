#pragma once
// The interface as it is drawn this frame, bottom to top: every enabled root canvas by sorting
// order (creation order among equals), inside each the objects depth first in hierarchy order,
// an object's own graphics before its children, and a mini-map's view where its display object
// is; the overlay's labels come after the canvases, under the modal ones (Canvas::kModalOrder
// and up, the advert card). The renderer draws this list as it is and the event system hit-tests it from the top, so
// what is drawn on top is what takes the pointer.
#include <vector>

#include "engine/ui/RectTransform.h"

namespace pg {

class Graphic;
class MiniMap;

struct UiLayer {
    enum class Kind { Graphic, MapView, OverlayLabel };
    Kind kind = Kind::Graphic;
    Graphic* graphic = nullptr;     // Kind::Graphic
    const MiniMap* map = nullptr;   // Kind::MapView
    int label = -1;                 // Kind::OverlayLabel: index in Overlay::Labels()
    SceneObject* object = nullptr;  // the element's object; none for a label
    // Takes the pointer: a raycast target in a raycast-blocking part of its canvas, or a map
    // view (an opaque picture nothing beneath shows through).
    bool blocksPointer = false;
    // Puts something on the screen: not fully transparent, not an empty text. An unseen raycast
    // target still takes the pointer.
    bool seen = true;

    // Whether the screen point falls inside the element as drawn (rotation included).
    bool Contains(Vec2 screenPoint) const;
};

class UiLayers {
public:
    // The list, built from the loaded scenes now.
    static std::vector<UiLayer> Build();
    // Elements under the point, topmost first: those that take the pointer (`pointerOnly`), or
    // those that are seen.
    static std::vector<UiLayer> At(Vec2 screenPoint, bool pointerOnly);
};

}  // namespace pg
