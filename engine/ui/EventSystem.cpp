/*
 * Turns mouse and touch input into pointer events on interface objects. DeliverInput feeds Down,
 * Move and Up with a pointer id. Down fixes the press and drag targets in pointers_, Move sends
 * drags to the stored target, and Up sends the release and perhaps a click. FindHandler picks the
 * receiving object and Send delivers to its components. UiRuntime owns the event system and
 * registers it as an engine module while enabled, with g_runtime holding the one runtime in use.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiLayers.h"

namespace pg {
namespace {
EventSystem* g_current = nullptr;
UiRuntime* g_runtime = nullptr;
}  // namespace

EventSystem::EventSystem() {
    // The first one built stays current. Once it is gone Current returns null until another is
    // constructed; one that already exists does not take its place.
    if (!g_current) g_current = this;
}

EventSystem::~EventSystem() {
    if (g_current == this) g_current = nullptr;
}

EventSystem* EventSystem::Current() { return g_current; }

SceneObject* EventSystem::FindHandler(SceneObject* obj, PointerEventType type) {
    // The nearest object wins, starting with obj itself, so a press on a button's label reaches
    // the button. A null obj skips the loop and gives null.
    for (Transform* t = obj ? &obj->transform : nullptr; t; t = t->Parent()) {
        for (auto& c : t->Owner().Components()) {
            auto* h = dynamic_cast<PointerHandler*>(c.get());
            if (h && c->Enabled() && !c->IsDestroyed() && h->HandlesPointer(type)) return &t->Owner();
        }
    }
    return nullptr;
}

EventSystem::Hit EventSystem::Raycast(Vec2 p) {
    Hit hit;
    auto all = UiLayers::At(p, true);
    if (all.empty()) return hit;
    // Only the front entry counts: when nothing on it or its parents takes the pointer, the
    // entries behind it are not tried.
    hit.object = all.front().object;
    hit.graphic = all.front().graphic;
    SceneObject* o = hit.object;
    hit.handler = FindHandler(o, PointerEventType::PointerDown);
    if (!hit.handler) hit.handler = FindHandler(o, PointerEventType::PointerClick);
    if (!hit.handler) hit.handler = FindHandler(o, PointerEventType::Drag);
    return hit;
}

void EventSystem::Send(SceneObject* obj, PointerEventType type, PointerEventData& data) {
    if (!obj) return;
    // Collected as Refs first because a handler may add or remove components while this runs. Each
    // is looked up again before its turn, so one that is gone or was disabled by an earlier
    // handler is passed over.
    std::vector<Ref<Component>> comps;
    for (auto& c : obj->Components()) comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.Get();
        if (!c || !c->Enabled()) continue;
        auto* h = dynamic_cast<PointerHandler*>(c);
        if (h && h->HandlesPointer(type)) h->OnPointer(type, data);
    }
}

bool EventSystem::IsHeld(const SceneObject* obj) const {
    for (auto& [id, p] : pointers_)
        if (p.pressed.Get() == obj || p.dragTarget.Get() == obj) return true;
    return false;
}

// Counts held pointers, not hovering ones: a mouse resting on a button with nothing pressed gives
// false.
bool EventSystem::AnyPointerOverUi() const {
    for (auto& [id, p] : pointers_)
        if (p.pressed || p.dragTarget) return true;
    return false;
}

void EventSystem::Down(int id, Vec2 pos) {
    PointerState st;
    st.last = pos;
    st.pressPosition = pos;
    SceneObject* hitObj = Raycast(pos).object;
    // Both targets are chosen once, here, and kept until the pointer comes up, so a drag goes on
    // reaching its object after the pointer has left it. They may be different objects.
    SceneObject* press = FindHandler(hitObj, PointerEventType::PointerDown);
    if (!press) press = FindHandler(hitObj, PointerEventType::PointerClick);
    SceneObject* drag = FindHandler(hitObj, PointerEventType::Drag);
    st.pressed = press;
    st.dragTarget = drag;
    // Stored before sending, so a handler that asks IsHeld during its own press gets true. A
    // pointer that hit nothing is stored too, with null targets.
    pointers_[id] = st;
    PointerEventData d{id, pos, {}, pos, press};
    Send(press, PointerEventType::PointerDown, d);
}

void EventSystem::Move(int id, Vec2 pos) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    PointerState& st = it->second;
    if (pos == st.last) return;
    // The delta runs from the last position, the press position stays fixed: pressed at x = 10,
    // then moved to 14 and 20, the second drag has a delta of 6.
    PointerEventData d{id, pos, pos - st.last, st.pressPosition, st.pressed.Get()};
    st.last = pos;
    Send(st.dragTarget.Get(), PointerEventType::Drag, d);
}

void EventSystem::Up(int id, Vec2 pos) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    // Sends the last stretch of movement to the drag target before the release, so a slider ends
    // where the pointer was lifted.
    Move(id, pos);
    PointerState st = it->second;
    // Removed before the release is sent, so IsHeld no longer counts this pointer while the
    // handlers run.
    pointers_.erase(id);
    SceneObject* pressed = st.pressed.Get();
    PointerEventData d{id, pos, {}, st.pressPosition, pressed};
    Send(pressed, PointerEventType::PointerUp, d);
    if (!pressed) return;
    // A click needs the release over the control that took the press.
    SceneObject* over = FindHandler(Raycast(pos).object, PointerEventType::PointerClick);
    if (over == pressed && pressed->ActiveInHierarchy()) Send(pressed, PointerEventType::PointerClick, d);
}

void EventSystem::DeliverInput() {
    Vec2 mouse = Input::MousePosition();
    // The mouse shares pointers_ with the fingers, under the id -1.
    if (Input::GetMouseButtonDown(0)) Down(-1, mouse);
    else if (Input::GetMouseButton(0)) Move(-1, mouse);
    // Not part of the else chain, so a press and release within one frame deliver both.
    if (Input::GetMouseButtonUp(0)) Up(-1, mouse);
    for (int i = 0; i < Input::TouchCount(); ++i) {
        Touch t = Input::GetTouch(i);
        switch (t.phase) {
            case TouchPhase::Began: Down(t.fingerId, t.position); break;
            case TouchPhase::Moved: Move(t.fingerId, t.position); break;
            case TouchPhase::Stationary: break;
            case TouchPhase::Ended: Up(t.fingerId, t.position); break;
            case TouchPhase::Canceled: {
                // The system took the finger: release without a click.
                auto it = pointers_.find(t.fingerId);
                if (it != pointers_.end()) {
                    PointerState st = it->second;
                    pointers_.erase(it);
                    // Built from the copied state, since the entry is already erased. Unlike Up,
                    // no final drag is sent.
                    PointerEventData d{t.fingerId, t.position, {}, st.pressPosition, st.pressed.Get()};
                    Send(st.pressed.Get(), PointerEventType::PointerUp, d);
                }
                break;
            }
        }
    }
}

void EventSystem::SceneUnloading(Scene& scene) {
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        SceneObject* p = it->second.pressed.Get();
        SceneObject* d = it->second.dragTarget.Get();
        // Either target lying in the scene drops the whole pointer, and no release is sent. Later
        // moves and the lift of that id find no entry and do nothing until it goes down again.
        if ((p && &p->GetScene() == &scene) || (d && &d->GetScene() == &scene)) it = pointers_.erase(it);
        else ++it;
    }
}

// ---- runtime ----

UiRuntime::UiRuntime() : events_(std::make_unique<EventSystem>()) {
    // Claimed at once, so two builders in one scene do not make two.
    if (!g_runtime) g_runtime = this;
}
UiRuntime::~UiRuntime() {
    if (g_runtime == this) g_runtime = nullptr;
}

UiRuntime* UiRuntime::Instance() { return g_runtime; }

void UiRuntime::OnCreate() {
    // The constructor claims g_runtime only when it is free, so a second runtime finds another one
    // here and destroys its own object.
    if (g_runtime && g_runtime != this) {
        duplicate_ = true;
        SceneObject::Destroy(&Owner());
        return;
    }
    g_runtime = this;
    SceneManager::DontDestroyOnLoad(&Owner());
}

void UiRuntime::OnEnable() {
    // A duplicate must not be installed: two event systems reading the same input would deliver
    // each press twice.
    if (duplicate_ || installed_) return;
    // The engine gets a plain pointer while events_ keeps ownership, so the module has to be
    // removed before this component goes.
    Engine::Get().AddModule(events_.get());
    installed_ = true;
}

void UiRuntime::OnDisable() {
    if (!installed_) return;
    Engine::Get().RemoveModule(events_.get());
    installed_ = false;
}

void UiRuntime::OnDestroy() {
    // Takes the module out if it is still installed; when OnDisable has already run, installed_ is
    // false and this does nothing.
    OnDisable();
    if (g_runtime == this) g_runtime = nullptr;
}

SceneObject* EnsureUiRuntime(Scene& scene) {
    // An existing runtime is returned whichever scene it was made for; scene is used only when
    // there is none.
    if (g_runtime) return &g_runtime->Owner();
    SceneObject* o = scene.Create("UiRuntime");
    o->AddComponent<UiRuntime>();
    return o;
}

}  // namespace pg
