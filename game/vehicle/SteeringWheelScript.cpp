/*
 * Turns pointer drags and held steering keys into one wheel angle, clamped to the maximum on
 * either side. OnStart hooks the press, drag and release handlers to the wheel graphic; they work
 * with differences between successive pointer angles, so PressEvent must set the starting angle
 * before a drag counts. OnFrame moves the wheel only while no pointer holds it, then draws it and
 * measures its centre again.
 */
#include "game/vehicle/SteeringWheelScript.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/Controls.h"

namespace pg {

// A key held at the moment of disabling would otherwise still turn the wheel after enabling.
void SteeringWheelScript::OnDisable() { keyTurn_ = 0.0f; }

void SteeringWheelScript::OnStart() {
    Graphic* g = UI_Element.Get();
    if (!g) return;
    rectT = g->GetRect();
    InitEventsSystem();
    UpdateRect();
}

void SteeringWheelScript::InitEventsSystem() {
    Graphic* g = UI_Element.Get();
    EventTrigger* trigger = EnsureEventTrigger(&g->Owner());
    auto& entries = trigger->EnsureTriggers();
    Ref<SteeringWheelScript> self(this);
    auto bind = [&](PointerEventType type, void (SteeringWheelScript::*m)(PointerEventData&)) {
        EventTrigger::Entry e;
        e.eventID = type;
        // Captures a Ref, so an event arriving after this component is gone is ignored.
        e.callback.push_back([self, m](PointerEventData& d) {
            if (SteeringWheelScript* s = self.Get()) (s->*m)(d);
        });
        entries.push_back(std::move(e));
    };
    bind(PointerEventType::PointerDown, &SteeringWheelScript::PressEvent);
    bind(PointerEventType::Drag, &SteeringWheelScript::DragEvent);
    bind(PointerEventType::PointerUp, &SteeringWheelScript::ReleaseEvent);
}

void SteeringWheelScript::UpdateRect() {
    RectTransform* r = rectT.Get();
    if (!r) return;
    auto c = r->GetWorldCorners();  // bottom-left, top-left, top-right, bottom-right
    float x = c[0].x, y = c[2].y, width = c[2].x - c[0].x, height = c[2].y - c[0].y;
    centerPoint = {x + width * 0.5f, y - height * 0.5f};
}

// Unsigned angle from straight up, 0 to 180 on both sides, so 90 means either left or right;
// DragEvent picks the sign from the pointer's side.
float SteeringWheelScript::PointerAngle(Vec2 p) const {
    Vec2 v = p - centerPoint;
    float len = v.Length();
    if (len < 1e-15f) return 0.0f;
    float cosA = mathf::Clamp(v.y / len, -1.0f, 1.0f);
    return std::acos(cosA) * kRad2Deg;
}

void SteeringWheelScript::PressEvent(PointerEventData& data) {
    // A resize or a new layout since the last frame moves the wheel before the first press sees it.
    UpdateRect();
    wheelBeingHeld = true;
    wheelPrevAngle = PointerAngle(data.position);
}

void SteeringWheelScript::DragEvent(PointerEventData& data) {
    Vec2 p = data.position;
    float a = PointerAngle(p);
    // Near the centre tiny moves swing the angle widely, so they turn nothing, yet wheelPrevAngle
    // still follows and leaving the zone causes no jump. Right of centre, going from 30 to 50 adds
    // 20; left of it the same change subtracts 20.
    if ((p - centerPoint).Length() > 20.0f) {
        if (p.x > centerPoint.x) wheelAngle += a - wheelPrevAngle;
        else wheelAngle -= a - wheelPrevAngle;
    }
    wheelAngle = mathf::Clamp(wheelAngle, -maximumSteeringAngle, maximumSteeringAngle);
    wheelPrevAngle = a;
}

void SteeringWheelScript::ReleaseEvent(PointerEventData& data) {
    DragEvent(data);
    wheelBeingHeld = false;
}

void SteeringWheelScript::OnFrame() {
    if (!wheelBeingHeld && keyTurn_ != 0.0f) {
        wheelAngle = mathf::Clamp(wheelAngle + keyTurn_ * keyTurnSpeed * Time::DeltaTime(), -maximumSteeringAngle,
                                  maximumSteeringAngle);
    } else if (!wheelBeingHeld && !mathf::Approximately(0.0f, wheelAngle)) {
        float step = wheelReleasedSpeed * Time::DeltaTime();
        // At 200 a second a 0.02 s frame moves 4 degrees; anything closer than one step lands on
        // exactly 0 rather than swinging past it.
        if (std::fabs(step) > std::fabs(wheelAngle)) wheelAngle = 0.0f;
        else if (wheelAngle > 0.0f) wheelAngle -= step;
        else wheelAngle += step;
    }
    if (RectTransform* r = rectT.Get()) r->GetTransform().SetLocalEulerAngles({0, 0, -wheelAngle});
    // The layout moves the wheel with the window (resize, fullscreen) and with the steering
    // choice; angles measured against an old centre would be nonsense.
    UpdateRect();
}

}  // namespace pg
