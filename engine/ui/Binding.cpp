#include "engine/ui/Binding.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace pg {
namespace {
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

std::string UiBinding::Describe() const { return type + "." + operation + "(" + ArgText(argument) + ")"; }

bool UiBinding::Invoke() const {
    SceneObject* obj = target.Get();
    if (!obj && findTargetByType && Engine::Exists()) {
        std::vector<Component*> comps;
        for (Scene* s : Engine::Get().LoadedScenes()) s->CollectComponents(comps);
        for (Component* c : comps)
            if (c->IsLive() && type == c->TypeName()) {
                obj = &c->Owner();
                break;
            }
        if (!obj) {
            Log::Error("interface binding " + Describe() + ": no " + type + " in the loaded scenes");
            return false;
        }
    }
    if (!obj) {
        Log::Error("interface binding " + Describe() + ": its object is gone");
        return false;
    }
    Component* comp = nullptr;
    for (auto& c : obj->Components())
        if (!c->IsDestroyed() && type == c->TypeName()) {
            comp = c.get();
            break;
        }
    if (!comp) {
        Log::Error("interface binding " + Describe() + ": " + obj->Name() + " has no " + type);
        return false;
    }
    const OpEntry* e = OperationRegistry::Find(type, operation);
    if (!e) {
        Log::Error("interface binding " + Describe() + ": " + type + " declares no operation " + operation);
        return false;
    }
    if (e->kind != KindOfArg(argument)) {
        Log::Error("interface binding " + Describe() + ": the operation takes " + OperationRegistry::KindName(e->kind) +
                   ", the control gives " + OperationRegistry::KindName(KindOfArg(argument)));
        return false;
    }
    e->invoke(*comp, argument);
    return true;
}

void UiEvent::Invoke() const {
    // Copies: a call may change the lists (a button rebinding itself).
    auto bindings = bindings_;
    auto listeners = listeners_;
    for (auto& b : bindings) b.Invoke();
    for (auto& f : listeners) f();
}

}  // namespace pg
