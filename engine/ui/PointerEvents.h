#pragma once
// What the event system tells a control about a pointer (mouse or finger).
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace pg {

class SceneObject;

enum class PointerEventType { PointerDown, Drag, PointerUp, PointerClick };

struct PointerEventData {
    int pointerId = -1;        // -1 the mouse, otherwise the finger id
    Vec2 position;             // screen pixels, origin bottom-left
    Vec2 delta;                // since the previous event of this pointer
    Vec2 pressPosition;
    SceneObject* pressed = nullptr;  // the control that took the press
};

// Implemented by components that react to the pointer. The event system sends each kind only
// to components that say they handle it.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual bool HandlesPointer(PointerEventType type) const = 0;
    virtual void OnPointer(PointerEventType type, PointerEventData& data) = 0;
};

}  // namespace pg
