#pragma once
// The on-screen steering wheel: turned by dragging around its centre, back to straight at a fixed
// speed once let go. Its angle is process-wide; the input stage reads it in wheel mode.
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace pg {

class SteeringWheelScript : public Behaviour {
    PG_COMPONENT(SteeringWheelScript)
public:
    static inline float maximumSteeringAngle = 200.0f;
    static inline float wheelAngle = 0.0f;
    static inline float wheelPrevAngle = 0.0f;

    Ref<Graphic> UI_Element;
    float wheelReleasedSpeed = 200.0f;
    // How fast a held steering key turns the wheel; full lock in half a second.
    float keyTurnSpeed = 400.0f;

    static float GetClampedValue() { return wheelAngle / maximumSteeringAngle; }
    float GetAngle() const { return wheelAngle; }
    bool IsHeld() const { return wheelBeingHeld; }
    Vec2 CenterPoint() const { return centerPoint; }

    void PressEvent(PointerEventData& data);
    void DragEvent(PointerEventData& data);
    void ReleaseEvent(PointerEventData& data);
    // A steering key: -1 turns left, 1 right, 0 lets go (the wheel then returns as after a drag).
    // A pointer holding the wheel wins over it.
    void SetKeyTurn(float direction) { keyTurn_ = direction; }
    float KeyTurn() const { return keyTurn_; }

    void OnStart() override;
    void OnFrame() override;
    void OnDisable() override;

private:
    void InitEventsSystem();
    void UpdateRect();
    float PointerAngle(Vec2 p) const;

    Ref<RectTransform> rectT;
    Vec2 centerPoint{};  // measured at start, at each press and each frame
    bool wheelBeingHeld = false;
    float keyTurn_ = 0.0f;
};

}  // namespace pg
