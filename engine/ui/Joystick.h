#pragma once
// An on-screen stick: while a pointer drags its knob it publishes two named virtual axes, each
// -1..1 (the knob's offset over the base's radius); on release it returns to the centre and both
// read 0. Each stick publishes only while it is on an active object, so two sticks may share a
// name and the one on the active panel wins (VirtualAxes' rule).
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/ui/PointerEvents.h"

namespace pg {

class Joystick : public Component, public PointerHandler {
    PG_COMPONENT(Joystick)
public:
    Joystick() = default;
    Joystick(std::string horizontal, std::string vertical)
        : horizontalAxisName(std::move(horizontal)), verticalAxisName(std::move(vertical)) {}

    // Empty: that axis is not published.
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";
    // Knob travel in canvas units; 0 uses half the base's smaller side.
    float radius = 0;
    // Offsets below this share of the radius read 0.
    float deadZone = 0.0f;
    // The knob object, moved with the pointer; optional.
    Ref<SceneObject> knob;

    Vec2 Value() const { return value_; }
    bool IsDragging() const { return dragging_; }
    // The keyboard's push on one axis (0 horizontal, 1 vertical), -1..1. It moves the stick while
    // no pointer drags it, and again once the pointer lets go; hiding the stick clears it.
    void SetKeyAxis(int axis, float v);

    void OnEnable() override;
    void OnDisable() override;
    bool HandlesPointer(PointerEventType type) const override;
    void OnPointer(PointerEventType type, PointerEventData& data) override;

private:
    void SetValue(Vec2 v);
    Vec2 KeyValue() const;
    float Radius() const;
    Vec2 value_{};
    Vec2 keys_{};
    bool dragging_ = false;
    int hId_ = -1, vId_ = -1;
};

}  // namespace pg
