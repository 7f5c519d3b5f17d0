/*
 * Turns pointer drags and key pushes into one stick value and passes it on through SetValue, which
 * stores it, publishes it to the registered axes and moves the knob. A drag takes precedence over
 * the keys; their push is kept meanwhile and applied on release.
 */
#include "engine/ui/Joystick.h"

#include <cmath>

#include "engine/input/VirtualAxes.h"
#include "engine/ui/RectTransform.h"

namespace pg {

void Joystick::OnEnable() {
    auto live = [this] { return IsLive(); };
    if (!horizontalAxisName.empty()) hId_ = VirtualAxes::Register(horizontalAxisName, live);
    if (!verticalAxisName.empty()) vId_ = VirtualAxes::Register(verticalAxisName, live);
    SetValue({});
}

void Joystick::OnDisable() {
    dragging_ = false;
    keys_ = {};
    // Has to come before the axes are unregistered, since it publishes the final 0 through their
    // ids.
    SetValue({});
    if (hId_ >= 0) VirtualAxes::Unregister(hId_);
    if (vId_ >= 0) VirtualAxes::Unregister(vId_);
    hId_ = vId_ = -1;
}

float Joystick::Radius() const {
    if (radius > 0) return radius;
    auto* r = GetComponent<RectTransform>();
    if (!r) return 1.0f;
    Rect lr = r->LocalRect();
    // At least 1, because OnPointer divides by it and a rectangle may have no area.
    return std::max(1.0f, std::min(lr.width, lr.height) * 0.5f);
}

void Joystick::SetValue(Vec2 v) {
    value_ = v;
    if (hId_ >= 0) VirtualAxes::SetValue(hId_, v.x);
    if (vId_ >= 0) VirtualAxes::SetValue(vId_, v.y);
    if (SceneObject* k = knob.Get())
        if (auto* r = k->GetComponent<RectTransform>()) r->SetAnchoredPosition(v * Radius());
}

// Within the base's circle, as a pointer's push is: two keys together push diagonally.
Vec2 Joystick::KeyValue() const {
    float len = keys_.Length();
    return len > 1.0f ? keys_ / len : keys_;
}

void Joystick::SetKeyAxis(int axis, float v) {
    // A NaN would pass through the clamp and stay in keys_.
    if (!std::isfinite(v)) return;
    (axis == 0 ? keys_.x : keys_.y) = mathf::Clamp(v, -1.0f, 1.0f);
    if (!dragging_) SetValue(KeyValue());
}

bool Joystick::HandlesPointer(PointerEventType type) const { return type != PointerEventType::PointerClick; }

void Joystick::OnPointer(PointerEventType type, PointerEventData& data) {
    if (type == PointerEventType::PointerUp) {
        dragging_ = false;
        SetValue(KeyValue());
        return;
    }
    // A press counts as a drag at once, so the knob jumps to the pointer before it moves.
    dragging_ = true;
    auto* r = GetComponent<RectTransform>();
    if (!r) return;
    Rect lr = r->LocalRect();
    Vec2 offset = r->ScreenToLocal(data.position) - lr.Center();
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
    Vec2 v = offset / Radius();
    float len = v.Length();
    // Limits the push to the circle and keeps its direction: (0.9, 1.2) has length 1.5 and becomes
    // (0.6, 0.8).
    if (len > 1.0f) v = v / len;
    // A plain cut-off without rescaling: with a dead zone of 0.2, 0.19 reads 0 and 0.21 stays
    // 0.21.
    if (len < deadZone) v = {};
    SetValue(v);
}

}  // namespace pg
