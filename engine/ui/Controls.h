#pragma once
// Buttons, sliders and pointer-event triggers.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/Binding.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace pg {

// A button: onPress when a pointer goes down on it, onRelease when that pointer comes up
// (wherever it is), onClick when it comes up over the same button.
class Button : public Component, public PointerHandler {
    PG_COMPONENT(Button)
public:
    bool interactable = true;
    UiEvent onClick{this, "onClick"};
    UiEvent onPress{this, "onPress"};
    UiEvent onRelease{this, "onRelease"};

    bool IsPressed() const { return pressCount_ > 0; }
    // Interactable, enabled and not inside a non-interactable canvas group.
    bool IsInteractable() const;

    bool HandlesPointer(PointerEventType type) const override;
    void OnPointer(PointerEventType type, PointerEventData& data) override;
    // Makes sure the engine resolves the bindings of each scene as it activates.
    void OnCreate() override;
    void OnDisable() override { pressCount_ = 0; }

private:
    int pressCount_ = 0;
};

// A horizontal slider from 0 to 1: pressing or dragging sets the value from the pointer's x
// across the slider's rectangle.
class Slider : public Component, public PointerHandler {
    PG_COMPONENT(Slider)
public:
    bool interactable = true;
    std::function<void(float)> onValueChanged;
    // Optional: the fill image's object, whose anchor max x follows the value.
    Ref<SceneObject> fill;
    // Optional: the handle, whose anchors follow the value.
    Ref<SceneObject> handle;

    float Value() const { return value_; }
    // Clamped to 0..1; NaN is refused and keeps the old value. Calls onValueChanged when it changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);

    bool HandlesPointer(PointerEventType type) const override;
    void OnPointer(PointerEventType type, PointerEventData& data) override;

private:
    void UpdateVisuals();
    float value_ = 0;
};

// Pointer callbacks set per kind of event. Entries added to it later run after those already there.
class EventTrigger : public Component, public PointerHandler {
    PG_COMPONENT(EventTrigger)
public:
    struct Entry {
        PointerEventType eventID = PointerEventType::PointerDown;
        std::vector<std::function<void(PointerEventData&)>> callback;
    };
    // Empty until someone gives it a list; see EnsureTriggers.
    std::optional<std::vector<Entry>> triggers;

    // The list, made empty first when the trigger has none.
    std::vector<Entry>& EnsureTriggers();
    void Add(PointerEventType type, std::function<void(PointerEventData&)> f);

    bool HandlesPointer(PointerEventType type) const override;
    void OnPointer(PointerEventType type, PointerEventData& data) override;
};

// The object's trigger, added when it has none.
EventTrigger* EnsureEventTrigger(SceneObject* obj);

}  // namespace pg
