/*
 * Turns pointer events into the callbacks of buttons, sliders and event triggers. HandlesPointer
 * tells the event system which events a control takes, and OnPointer acts on them. Button counts
 * the presses it took to pair releases with them, Slider maps the pointer's x to a value, and
 * EventTrigger runs the callbacks stored for the event's type.
 */
#include "engine/ui/Controls.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"

namespace pg {

// ---- Button ----

namespace {
struct BindingResolver : EngineModule {
    void SceneActivated(Scene& scene) override { ResolveBindings(scene); }
};
}  // namespace

void Button::OnCreate() { Engine::Get().Own<BindingResolver>(); }

bool Button::IsInteractable() const { return interactable && Enabled() && GroupsInteractable(Owner()); }

// Refusing Drag lets the search for a drag target go on to the parents: a button on a draggable
// panel takes the press while the panel takes the drag.
bool Button::HandlesPointer(PointerEventType type) const { return type != PointerEventType::Drag; }

void Button::OnPointer(PointerEventType type, PointerEventData&) {
    switch (type) {
        case PointerEventType::PointerDown:
            if (!IsInteractable()) return;
            // A count, not a flag, since two fingers can hold one button: after the first lifts it
            // is 1 and IsPressed stays true. It is raised before onPress, so callbacks already see
            // the button pressed.
            ++pressCount_;
            onPress.Invoke();
            break;
        case PointerEventType::PointerUp:
            // A release always answers a press that was taken, even if the button was disabled since.
            if (pressCount_ == 0) return;
            // OnDisable zeroes the count, so a release after that stops at the check above.
            // Clearing interactable leaves the count alone, and the release still runs.
            --pressCount_;
            onRelease.Invoke();
            break;
        case PointerEventType::PointerClick:
            if (!IsInteractable()) return;
            onClick.Invoke();
            break;
        default: break;
    }
}

// ---- Slider ----

void Slider::SetValueWithoutNotify(float v) {
    // Infinity is refused like NaN, not clamped to an end.
    if (!std::isfinite(v)) return;
    value_ = mathf::Clamp01(v);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    if (!std::isfinite(v)) return;
    float old = value_;
    SetValueWithoutNotify(v);
    // Compared after clamping, so dragging on past the end, from 1 to 1.3, calls nothing.
    if (value_ != old && onValueChanged) onValueChanged(value_);
}

void Slider::UpdateVisuals() {
    // At 0.25 the fill's anchors span the first quarter of the width, while both of the handle's
    // anchors sit at 0.25, so it moves without stretching.
    if (SceneObject* f = fill.Get())
        if (auto* r = f->GetComponent<RectTransform>()) r->SetAnchors({0, 0}, {value_, 1});
    if (SceneObject* h = handle.Get())
        if (auto* r = h->GetComponent<RectTransform>()) r->SetAnchors({value_, 0}, {value_, 1});
}

bool Slider::HandlesPointer(PointerEventType type) const {
    // Taking PointerDown as well lets a press without movement set the value.
    return type == PointerEventType::PointerDown || type == PointerEventType::Drag;
}

void Slider::OnPointer(PointerEventType, PointerEventData& data) {
    if (!interactable || !GroupsInteractable(Owner())) return;
    auto* r = GetComponent<RectTransform>();
    if (!r) return;
    Rect lr = r->LocalRect();
    if (lr.width <= 0) return;
    Vec2 l = r->ScreenToLocal(data.position);
    // With a rectangle from x = -100 and 200 wide, a local x of 50 gives 150 / 200 = 0.75. Points
    // outside are clamped by SetValue.
    SetValue((l.x - lr.x) / lr.width);
}

// ---- EventTrigger ----

std::vector<EventTrigger::Entry>& EventTrigger::EnsureTriggers() {
    if (!triggers) triggers.emplace();
    return *triggers;
}

void EventTrigger::Add(PointerEventType type, std::function<void(PointerEventData&)> f) {
    // Each call makes its own entry, even for a type already listed; OnPointer runs them in the
    // order added.
    Entry e;
    e.eventID = type;
    e.callback.push_back(std::move(f));
    EnsureTriggers().push_back(std::move(e));
}

bool EventTrigger::HandlesPointer(PointerEventType type) const {
    if (!triggers) return false;
    for (auto& e : *triggers)
        if (e.eventID == type) return true;
    return false;
}

void EventTrigger::OnPointer(PointerEventType type, PointerEventData& data) {
    if (!triggers) return;
    // Works on a copy because a callback may add entries or reset triggers; such changes count
    // from the next event.
    auto copy = *triggers;
    for (auto& e : copy)
        if (e.eventID == type)
            for (auto& f : e.callback)
                if (f) f(data);
}

EventTrigger* EnsureEventTrigger(SceneObject* obj) {
    if (!obj) return nullptr;
    if (auto* t = obj->GetComponent<EventTrigger>()) return t;
    return obj->AddComponent<EventTrigger>();
}

}  // namespace pg
