#pragma once
// Routes the mouse and touches to the interface. In each frame, after the physics steps, every
// pointer that went down picks the topmost element under it in the drawn layer list (UiLayers):
// the last drawn graphic that takes raycasts, or a map view. The press goes to the first object at or above the hit that handles a
// press or click; drags go to the first that handles a drag. When the pointer comes up, the
// pressed object hears the release, and a click when the pointer is still over it.
//
// The mouse is pointer -1 (left button); each finger is its own pointer.
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/PointerEvents.h"

namespace pg {

class Graphic;

class EventSystem : public EngineModule {
public:
    EventSystem();
    ~EventSystem() override;

    // The one that is installed, or nullptr.
    static EventSystem* Current();

    struct Hit {
        SceneObject* object = nullptr;   // the topmost element's object under the point
        Graphic* graphic = nullptr;      // its graphic; nullptr for a map view
        SceneObject* handler = nullptr;  // first object at or above it that takes a press, or nullptr
    };
    // What a press at this screen point would reach.
    static Hit Raycast(Vec2 screenPoint);
    // The first object at or above `obj` with a handler for this kind (inactive components skipped).
    static SceneObject* FindHandler(SceneObject* obj, PointerEventType type);

    // True while some pointer holds a press on the object.
    bool IsHeld(const SceneObject* obj) const;
    // True while any pointer holds a press on an interface object.
    bool AnyPointerOverUi() const;

    void DeliverInput() override;
    void SceneUnloading(Scene& scene) override;

private:
    struct PointerState {
        Ref<SceneObject> pressed;
        Ref<SceneObject> dragTarget;
        Vec2 last;
        Vec2 pressPosition;
    };
    void Down(int id, Vec2 pos);
    void Move(int id, Vec2 pos);
    void Up(int id, Vec2 pos);
    static void Send(SceneObject* obj, PointerEventType type, PointerEventData& data);
    std::map<int, PointerState> pointers_;
    bool mouseWasDown_ = false;
};

// Installs the event system into the engine while it is enabled. The
// game's scenes put one on an object kept across loads (EnsureUiRuntime); a second one created
// later removes itself.
class UiRuntime : public Component {
    PG_COMPONENT(UiRuntime)
public:
    UiRuntime();
    ~UiRuntime() override;
    static UiRuntime* Instance();
    EventSystem& Events() { return *events_; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::unique_ptr<EventSystem> events_;
    bool installed_ = false;
    bool duplicate_ = false;
};

// Creates the "UiRuntime" object in the scene when no runtime exists yet; it moves itself to the
// kept scene once created. Returns the object (or the existing runtime's).
SceneObject* EnsureUiRuntime(Scene& scene);

}  // namespace pg
