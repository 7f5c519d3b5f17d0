/*
 * Turns a control's named bindings into calls on components. Receiver finds the component by type
 * name, Operation finds the declared operation and compares argument kinds, and both return null
 * with a reason on failure. UiBinding::Invoke makes the call or logs that reason. Unresolved does
 * the lookups without calling, for a binding added to an active scene and for the check of a whole
 * scene's buttons.
 */
#include "engine/ui/Binding.h"

#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Controls.h"

namespace pg {
namespace {
// The numbers are positions of the alternatives in OpArg, and ArgText switches on the same ones,
// so reordering the variant means changing both functions.
ArgKind KindOfArg(const OpArg& a) {
    switch (a.index()) {
        case 1: return ArgKind::Int;
        case 2: return ArgKind::Float;
        case 3: return ArgKind::Bool;
        case 4: return ArgKind::String;
        case 5: return ArgKind::Object;
        default: return ArgKind::None;
    }
}

std::string ArgText(const OpArg& a) {
    switch (a.index()) {
        case 1: return std::to_string(std::get<int>(a));
        case 2: return std::to_string(std::get<float>(a));
        case 3: return std::get<bool>(a) ? "true" : "false";
        case 4: return "\"" + std::get<std::string>(a) + "\"";
        case 5: {
            SceneObject* o = std::get<SceneObject*>(a);
            return o ? o->Name() : "null";
        }
        default: return "";
    }
}
}  // namespace

// An int argument of 3 reads "Type.Operation(3)"; with no argument the parentheses stay empty.
std::string UiBinding::Describe() const { return type + "." + operation + "(" + ArgText(argument) + ")"; }

namespace {
// The component a binding with an object calls, or why there is none.
Component* Receiver(const UiBinding& b, std::string& why) {
    SceneObject* obj = b.target.Get();
    // A target that still exists wins even when findTargetByType is set; the search runs only when
    // there is none.
    if (!obj && b.findTargetByType && Engine::Exists()) {
        std::vector<Component*> comps;
        for (Scene* s : Engine::Get().LoadedScenes()) s->CollectComponents(comps);
        for (Component* c : comps)
            if (c->IsLive() && b.type == c->TypeName()) return c;
        why = "no " + b.type + " in the loaded scenes";
        return nullptr;
    }
    if (!obj) {
        why = "its object is gone";
        return nullptr;
    }
    // Here the component need only be not destroyed, while the search by type above asks for a
    // live one.
    for (auto& c : obj->Components())
        if (!c->IsDestroyed() && b.type == c->TypeName()) return c.get();
    why = obj->Name() + " has no " + b.type;
    return nullptr;
}

// The operation a binding calls, or why it cannot.
const OpEntry* Operation(const UiBinding& b, std::string& why) {
    const OpEntry* e = OperationRegistry::Find(b.type, b.operation);
    if (!e) {
        why = b.type + " declares no operation " + b.operation;
        return nullptr;
    }
    // The kinds must be equal, with no conversion: an int given to an operation that takes a float
    // is refused.
    if (e->kind != KindOfArg(b.argument)) {
        why = std::string("the operation takes ") + OperationRegistry::KindName(e->kind) + ", the control gives " +
              OperationRegistry::KindName(KindOfArg(b.argument));
        return nullptr;
    }
    return e;
}
}  // namespace

bool UiBinding::Invoke() const {
    std::string why;
    Component* comp = Receiver(*this, why);
    // Operation is skipped when there is no receiver, so why keeps the first reason found.
    const OpEntry* e = comp ? Operation(*this, why) : nullptr;
    if (!e) {
        Log::Error("interface binding " + Describe() + ": " + why);
        return false;
    }
    e->invoke(*comp, argument);
    return true;
}

std::string UiBinding::Unresolved() const {
    std::string why;
    // An empty string means resolved, so every path on which Operation or Receiver returns null
    // has to fill why; a new one that forgot would hide the failure.
    if (!Operation(*this, why)) return why;
    if (!findTargetByType && !Receiver(*this, why)) return why;
    return "";
}

namespace {
// Logs the binding if it cannot call; returns whether it was logged.
bool LogIfUnresolved(const UiBinding& b, const SceneObject& control, const char* event) {
    std::string why = b.Unresolved();
    if (why.empty()) return false;
    Log::Error("unresolved interface binding: " + control.Path() + " " + event + " -> " + b.Describe() + ": " + why);
    return true;
}
}  // namespace

int UiEvent::LogUnresolved(const SceneObject& control, const char* event) const {
    int count = 0;
    for (const UiBinding& b : bindings_) count += LogIfUnresolved(b, control, event);
    return count;
}

// Add calls this straight after push_back, so back() is the new binding and the list cannot be
// empty. An event built without a control is not checked here.
void UiEvent::Connected() const {
    // Before activation the scene's own check covers it.
    if (!control_ || control_->IsDestroyed() || !control_->Owner().GetScene().IsActivated()) return;
    LogIfUnresolved(bindings_.back(), control_->Owner(), event_);
}

void UiEvent::Invoke() const {
    // Copies: a call may change the lists (a button rebinding itself).
    auto bindings = bindings_;
    auto listeners = listeners_;
    // Results are ignored: a binding that fails logs its reason and the rest still run. Entries
    // added or cleared by a call count from the next Invoke.
    for (auto& b : bindings) b.Invoke();
    for (auto& f : listeners) f();
}

int ResolveBindings(const Scene& scene) {
    std::vector<Component*> comps;
    scene.CollectComponents(comps);
    int count = 0;
    for (Component* c : comps) {
        // Only a component whose type name equals Button's reaches the static_cast, so this
        // comparison must stay ahead of it.
        if (c->IsDestroyed() || std::string_view(c->TypeName()) != Button::kTypeName) continue;
        auto* b = static_cast<Button*>(c);
        count += b->onPress.LogUnresolved(b->Owner(), "onPress");
        count += b->onRelease.LogUnresolved(b->Owner(), "onRelease");
        count += b->onClick.LogUnresolved(b->Owner(), "onClick");
    }
    return count;
}

}  // namespace pg
