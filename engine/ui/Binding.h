#pragma once
// A control's call into a game component by operation name, with the argument set on the
// control. Every binding of a scene's buttons is resolved when the scene activates, and one added
// to a control of a scene already active when it is added: one that names a missing component or
// operation, or gives an argument of the wrong kind, is logged then as an unresolved binding (and
// again, with the call skipped, if it is pressed). The component
// is looked up on its object by type name when the binding fires, so a binding can name a type
// that is built elsewhere.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Operations.h"
#include "engine/core/SceneObject.h"

namespace pg {

class Scene;

struct UiBinding {
    Ref<SceneObject> target;
    std::string type;       // component type name on the target ("Generic_UI_Controllers")
    std::string operation;  // declared in the type's DeclareOperations
    OpArg argument;         // std::monostate for none
    // With no target object: call the first live component of `type` in the loaded scenes,
    // found when the binding fires (for controls built before their receiver exists).
    bool findTargetByType = false;

    // Returns false (and logs) when it could not call.
    bool Invoke() const;
    // Why the binding cannot call, or empty when it can. A binding by type only needs its type
    // to declare the operation: its receiver may come and go.
    std::string Unresolved() const;
    // "Type.Operation(arg)" for dumps and messages.
    std::string Describe() const;
};

// An ordered list of bindings and plain callbacks, like a button's click list.
class UiEvent {
public:
    UiEvent() = default;
    // The list `event` of `control`: bindings added once the control's scene is active are
    // resolved as they are added.
    UiEvent(const Component* control, const char* event) : control_(control), event_(event) {}
    UiEvent(const UiEvent&) = delete;
    UiEvent& operator=(const UiEvent&) = delete;

    void Add(UiBinding b) {
        bindings_.push_back(std::move(b));
        Connected();
    }
    void Add(SceneObject* target, std::string type, std::string operation, OpArg arg = {}) {
        Add(UiBinding{target, std::move(type), std::move(operation), std::move(arg)});
    }
    void AddByType(std::string type, std::string operation, OpArg arg = {}) {
        Add(UiBinding{nullptr, std::move(type), std::move(operation), std::move(arg), true});
    }
    void AddListener(std::function<void()> f) { listeners_.push_back(std::move(f)); }
    void Clear() {
        bindings_.clear();
        listeners_.clear();
    }
    // Bindings first, in order, then the listeners.
    void Invoke() const;
    const std::vector<UiBinding>& Bindings() const { return bindings_; }
    // Logs each binding that cannot call, naming the control and the event; returns how many.
    int LogUnresolved(const SceneObject& control, const char* event) const;
    size_t Count() const { return bindings_.size() + listeners_.size(); }

private:
    // Resolves the binding just added when its control's scene is already active.
    void Connected() const;

    const Component* control_ = nullptr;
    const char* event_ = "";
    std::vector<UiBinding> bindings_;
    std::vector<std::function<void()>> listeners_;
};

// Resolves the bindings of every button in the scene (the engine does it as each scene
// activates); returns how many could not be resolved, each logged.
int ResolveBindings(const Scene& scene);

}  // namespace pg
