#pragma once
// Scene objects, their transforms and their components.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Operations.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace pg {

class Scene;
class SceneObject;
class Component;
class Collider;
struct Collision;

enum class Space { Self, World };

// Position, rotation and scale relative to the parent; left-handed, y up, z forward.
class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Owner() const { return owner_; }

    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q);
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);
    Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }

    Vec3 Position() const;
    void SetPosition(Vec3 world);
    Quat Rotation() const;
    void SetRotation(Quat world);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
    Vec3 LossyScale() const;

    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }

    void Translate(Vec3 delta, Space space = Space::Self);
    void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
    void RotateAround(Vec3 point, Vec3 axis, float degrees);
    void LookAt(Vec3 worldTarget, Vec3 up = Vec3::Up());

    Transform* Parent() const { return parent_; }
    // Keeps the world pose unless told otherwise.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& Root();
    int ChildCount() const { return static_cast<int>(children_.size()); }
    // nullptr when out of range.
    Transform* GetChild(int index) const;
    // Direct child by name, or a path of names ("campos/far").
    Transform* Find(const std::string& nameOrPath) const;
    int SiblingIndex() const;
    const std::vector<Transform*>& Children() const { return children_; }
    bool IsChildOf(const Transform& other) const;

private:
    friend class SceneObject;
    friend class Scene;
    SceneObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
};

// Declares the type name every component needs: put PG_COMPONENT(ClassName) in the class body.
#define PG_COMPONENT(T)                                            \
public:                                                            \
    static constexpr const char* kTypeName = #T;                   \
    const char* TypeName() const override { return kTypeName; }    \
                                                                   \
private:

class SceneObject : public Object {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    Transform transform;

    const std::string& Name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    // Where it sits, from its root: "Canvas/Pause/Restart".
    std::string Path() const;
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(const std::string& t) const { return tag_ == t; }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    // Enables or disables the components of this object and its children inside the call.
    void SetActive(bool active);

    Scene& GetScene() const { return *scene_; }

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args);
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Deferred to the end of the frame; children go with it.
    static void Destroy(SceneObject* obj);
    bool IsMarkedForDestroy() const { return markedForDestroy_; }

    // Objects with this tag in the loaded scenes, active ones only.
    static SceneObject* FindWithTag(const std::string& tag);
    static std::vector<SceneObject*> FindObjectsWithTag(const std::string& tag);
    // An active root object by name in the loaded scenes, or a path from it ("VehicleManager/campos").
    static SceneObject* Find(const std::string& path);

    // Contact callbacks, delivered to every live component of this object.
    void SendTriggerEnter(Collider& other);
    void SendTriggerStay(Collider& other);
    void SendTriggerExit(Collider& other);
    void SendCollisionEnter(const Collision& c);
    void SendCollisionStay(const Collision& c);
    void SendCollisionExit(const Collision& c);

private:
    friend class Scene;
    friend class Engine;
    friend class Component;
    friend class Transform;
    void AttachComponent(Component* c);
    void PropagateActivation(bool wasActive);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool markedForDestroy_ = false;
    std::vector<std::unique_ptr<Component>> components_;
};

// Sets a referenced object active or inactive; a reference to a gone object is skipped.
inline void SetActiveIfAlive(const Ref<SceneObject>& o, bool active) {
    if (SceneObject* p = o.Get()) p->SetActive(active);
}

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    virtual const char* TypeName() const = 0;

    SceneObject& Owner() const { return *owner_; }
    Transform& GetTransform() const { return owner_->transform; }
    template <typename T>
    T* GetComponent() const { return owner_->GetComponent<T>(); }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Created, enabled and on an active object.
    bool IsLive() const { return live_; }
    bool HasStarted() const { return started_; }

    // Deferred to the end of the frame.
    static void Destroy(Component* c);

    // Lifecycle, called by the engine.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnPhysicsStep() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnOverlay() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnQuit() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(const Collision& c) {}
    virtual void OnCollisionStay(const Collision& c) {}
    virtual void OnCollisionExit(const Collision& c) {}

private:
    friend class SceneObject;
    friend class Scene;
    friend class Engine;
    void RunCreate();
    void RunEnable();
    void RunDisable();

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;
    bool started_ = false;
    bool markedForDestroy_ = false;
};

// A game component: adds delayed calls by name and routines.
class Behaviour : public Component {
public:
    // Calls the operation `name` (declared in DeclareOperations) after `delay` seconds of game time.
    // Returns false (with a log line) when the type declares no such operation.
    bool CallLater(const std::string& name, float delay);
    bool CallRepeating(const std::string& name, float delay, float interval);
    // Cancels every pending call of that name; with no name, all of this component's calls.
    void CancelCalls(const std::string& name = "");
    bool IsCalling(const std::string& name = "") const;

    // Runs the routine at once up to its first wait.
    void StartRoutine(Routine routine);
    // Stops every routine of this component; a routine that calls it finishes its current step.
    void StopAllRoutines();
};

// ---- templates ----

namespace detail {
template <typename T>
concept DeclaresOperations = requires(Operations<T>& ops) { T::DeclareOperations(ops); };
void EnsureOperations(const char* type, void (*declare)());
// Initialised before main for every type the program adds as a component, so the operation names
// are known before any scene is built (a script's `call` is checked before it runs).
template <typename T>
inline const bool operationsDeclared = (EnsureOperations(T::kTypeName,
                                                         [] {
                                                             Operations<T> ops(T::kTypeName);
                                                             T::DeclareOperations(ops);
                                                         }),
                                        true);
}  // namespace detail

template <typename T, typename... Args>
T* SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    if constexpr (detail::DeclaresOperations<T>) (void)detail::operationsDeclared<T>;
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    components_.push_back(std::move(c));
    AttachComponent(raw);
    return raw;
}

template <typename T>
T* SceneObject::GetComponent() const {
    for (auto& c : components_)
        if (!c->markedForDestroy_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->markedForDestroy_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform.Children())
        if (auto* t = child->Owner().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <typename T>
T* SceneObject::GetComponentInParent() const {
    for (const Transform* t = &transform; t; t = t->Parent())
        if (auto* c = t->Owner().GetComponent<T>()) return c;
    return nullptr;
}

}  // namespace pg
