/*
 * Gives scene objects their place in a hierarchy, their active state and their component
 * callbacks. Transforms store local values and work out world values by walking up the parents, so
 * a moved parent carries its children without any update pass. Activity is likewise computed from
 * the ancestors. SetActive, SetParent, AttachComponent and SetEnabled funnel into RunCreate,
 * RunEnable and RunDisable, whose flags stop a callback from repeating. Callbacks may change the
 * hierarchy or the component list, so sweeps run over copies taken beforehand. Destruction,
 * delayed calls and routines are handed to the Engine, and without one those requests have no
 * effect.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace pg {

// ---------------- Transform ----------------

void Transform::SetLocalPosition(Vec3 p) {
    // The old position stays when a NaN or infinity arrives, since children derive their world
    // position from this one. SetPosition and Translate end here too, so they get the same check.
    if (!p.IsFinite()) {
        Log::Warn("non-finite position refused on " + owner_.Name());
        return;
    }
    localPosition_ = p;
}

void Transform::SetLocalRotation(Quat q) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) {
        Log::Warn("non-finite rotation refused on " + owner_.Name());
        return;
    }
    // Normalizing on each write keeps rounding error from building up over repeated Rotate calls,
    // which multiply onto the stored value.
    localRotation_ = q.Normalized();
}

void Transform::SetLocalScale(Vec3 s) {
    if (!s.IsFinite()) {
        Log::Warn("non-finite scale refused on " + owner_.Name());
        return;
    }
    localScale_ = s;
}

Vec3 Transform::Position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

Quat Transform::Rotation() const {
    return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quat world) {
    SetLocalRotation(parent_ ? parent_->Rotation().Inverse() * world : world);
}

Vec3 Transform::LossyScale() const {
    // Multiplies component by component and ignores rotation, so it is only approximate when a
    // rotated child sits under a parent with uneven scale.
    return parent_ ? Scale(parent_->LossyScale(), localScale_) : localScale_;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    // Scale, then rotate, then move; InverseTransformPoint must undo these in the opposite order.
    // With scale 2, no rotation and position (5,0,0), local (1,0,0) becomes (7,0,0).
    Vec3 p = localRotation_ * Scale(localScale_, local) + localPosition_;
    return parent_ ? parent_->TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    // The ancestors are undone first, which brings the point into the parent's space, where
    // localPosition_ is expressed.
    Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    p = localRotation_.Inverse() * (p - localPosition_);
    // An axis with scale near zero has no inverse, so its coordinate becomes 0 instead of infinity
    // or NaN.
    auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : 0.0f; };
    return {safeDiv(p.x, localScale_.x), safeDiv(p.y, localScale_.y), safeDiv(p.z, localScale_.z)};
}

void Transform::Translate(Vec3 delta, Space space) {
    // Self turns the delta by the world rotation but does not scale it, so the distance moved is
    // in world units in both spaces.
    SetPosition(Position() + (space == Space::Self ? Rotation() * delta : delta));
}

void Transform::Rotate(Vec3 euler, Space space) {
    Quat q = Quat::Euler(euler);
    // Multiplying on the right turns about the object's own axes; on the left, as in the other
    // branch, about the world axes.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * Rotation());
}

void Transform::Rotate(Vec3 axis, float degrees, Space space) {
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * Quat::AngleAxis(degrees, axis));
    else
        SetRotation(Quat::AngleAxis(degrees, axis) * Rotation());
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
    Quat q = Quat::AngleAxis(degrees, axis);
    // Swings the offset from the pivot, then the orientation by the same turn. For 180 degrees
    // about y around (1,0,0), an object at (3,0,0) has offset (2,0,0), which becomes (-2,0,0), so
    // it lands at (-1,0,0).
    SetPosition(point + q * (Position() - point));
    SetRotation(q * Rotation());
}

void Transform::LookAt(Vec3 target, Vec3 up) {
    Vec3 dir = target - Position();
    // A target at the object's own position gives no direction, so the rotation is left alone.
    if (dir.SqrLength() < 1e-12f) return;
    SetRotation(Quat::LookRotation(dir, up));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // Walks up from the new parent. Meeting this transform, which includes being its own parent,
    // would form a loop that the upward walks here never leave.
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) {
            Log::Warn("cannot parent " + owner_.Name() + " under its own child");
            return;
        }
    // Each scene owns its objects and keeps its own root list, so a link across scenes would tie
    // together objects with different lifetimes.
    if (parent && &parent->owner_.GetScene() != &owner_.GetScene()) {
        Log::Warn("cannot parent " + owner_.Name() + " under an object of another scene");
        return;
    }
    // Activity and world pose must be read before the links change, because both are computed
    // through the current parent.
    bool wasActive = owner_.ActiveInHierarchy();
    Vec3 wp = Position();
    Quat wr = Rotation();
    Vec3 ws = LossyScale();
    Scene& scene = owner_.GetScene();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else {
        scene.RemoveRoot(&owner_);
    }
    parent_ = parent;
    if (parent_)
        parent_->children_.push_back(this);
    else
        scene.AddRoot(&owner_);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        // Divides the old world scale by the new parent's: world scale 6 under a parent of 2 gives
        // local 3. Where the parent's scale is near zero, the old world value is stored as it is.
        Vec3 ps = parent_ ? parent_->LossyScale() : Vec3::One();
        auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
        localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
    }
    if (Engine::Exists()) Engine::Get().MarkComponentsDirty();
    // Comes last, so callbacks see the finished hierarchy and pose. Moving an active object under
    // an inactive parent disables its subtree here, although its own flag is unchanged.
    owner_.PropagateActivation(wasActive);
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (cur) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        // The first child with a matching name wins and there is no backtracking. For
        // "campos/far", the first "campos" is entered, and a later sibling of that name is not
        // tried if "far" is missing.
        for (Transform* c : cur->children_)
            if (c->owner_.Name() == part && !c->owner_.IsMarkedForDestroy()) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        if (slash == std::string::npos) return const_cast<Transform*>(next);
        cur = next;
        start = slash + 1;
    }
    return nullptr;
}

int Transform::SiblingIndex() const {
    if (!parent_) {
        auto& roots = owner_.GetScene().Roots();
        auto it = std::find(roots.begin(), roots.end(), &owner_);
        return it == roots.end() ? -1 : static_cast<int>(it - roots.begin());
    }
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// ---------------- SceneObject ----------------

SceneObject::SceneObject(Scene& scene, std::string name) : transform(*this), scene_(&scene), name_(std::move(name)) {}

// Components is the last member declared, so the components are destroyed first, while the
// transform and name they may reach through their owner still exist.
SceneObject::~SceneObject() = default;

std::string SceneObject::Path() const {
    std::string path = name_;
    for (const Transform* t = transform.Parent(); t; t = t->Parent()) path = t->Owner().Name() + "/" + path;
    return path;
}

bool SceneObject::ActiveInHierarchy() const {
    for (const Transform* t = &transform; t; t = t->Parent())
        if (!t->Owner().activeSelf_) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    // Taken before the flag changes so the sweep can compare. Under an inactive parent both values
    // are false, and only the flag is stored.
    bool was = ActiveInHierarchy();
    activeSelf_ = active;
    PropagateActivation(was);
}

// Runs the enable or disable callbacks of this subtree after its activity changed.
void SceneObject::PropagateActivation(bool wasActive) {
    bool now = ActiveInHierarchy();
    // Before the scene is activated no callbacks run from here; the flags just record the state.
    if (now == wasActive || !scene_->IsActivated() || markedForDestroy_) return;
    if (Engine::Exists()) Engine::Get().MarkComponentsDirty();
    std::vector<SceneObject*> objs;
    std::vector<Transform*> stack{&transform};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        // Children that are inactive themselves stay as they were.
        if (t != &transform && !t->Owner().activeSelf_) continue;
        objs.push_back(&t->Owner());
        // Pushed in reverse because the stack pops from the back, so objects are visited depth
        // first with children in order.
        for (auto it = t->children_.rbegin(); it != t->children_.rend(); ++it) stack.push_back(*it);
    }
    for (SceneObject* o : objs) {
        if (now) {
            // Components added by a callback during the sweep are handled by AddComponent.
            std::vector<Ref<Component>> comps;
            for (auto& c : o->components_) comps.emplace_back(c.get());
            for (auto& r : comps) {
                Component* c = r.Get();
                // An earlier callback may have destroyed this component or switched the object off
                // again, so both are checked anew for each one.
                if (!c || c->markedForDestroy_ || !o->ActiveInHierarchy()) continue;
                c->RunCreate();
                if (c->enabled_ && o->ActiveInHierarchy()) c->RunEnable();
            }
        } else {
            // Routines stop before the disable callbacks run.
            if (Engine::Exists()) Engine::Get().StopRoutinesOf(o);
            std::vector<Ref<Component>> comps;
            for (auto& c : o->components_) comps.emplace_back(c.get());
            for (auto& r : comps)
                if (Component* c = r.Get()) c->RunDisable();
        }
    }
}

void SceneObject::AttachComponent(Component* c) {
    // The owner must be set before the callbacks, which may use Owner or GetComponent.
    // AddComponent has already stored the component, so it can also find itself.
    c->owner_ = this;
    if (Engine::Exists()) Engine::Get().MarkComponentsDirty();
    if (scene_->IsActivated() && ActiveInHierarchy() && !markedForDestroy_) {
        c->RunCreate();
        if (c->enabled_ && ActiveInHierarchy()) c->RunEnable();
    }
}

void SceneObject::Destroy(SceneObject* obj) {
    if (!obj || obj->markedForDestroy_) return;
    if (Engine::Exists())
        Engine::Get().QueueDestroy(obj);
}

SceneObject* SceneObject::FindWithTag(const std::string& tag) {
    auto all = FindObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

std::vector<SceneObject*> SceneObject::FindObjectsWithTag(const std::string& tag) {
    std::vector<SceneObject*> out;
    if (!Engine::Exists()) return out;
    for (Scene* s : Engine::Get().LoadedScenes()) {
        std::vector<SceneObject*> objs;
        s->CollectObjects(objs);
        for (SceneObject* o : objs)
            if (o->tag_ == tag && !o->markedForDestroy_ && o->ActiveInHierarchy()) out.push_back(o);
    }
    return out;
}

SceneObject* SceneObject::Find(const std::string& path) {
    if (!Engine::Exists()) return nullptr;
    for (Scene* s : Engine::Get().LoadedScenes())
        if (SceneObject* o = s->Find(path)) {
            // An inactive match does not end the search; the next loaded scene is tried.
            if (o->ActiveInHierarchy()) return o;
        }
    return nullptr;
}

namespace {
template <typename F>
void ForLive(SceneObject& o, F&& f) {
    // Copied as references because a callback may add components and reallocate the list. Liveness
    // is tested just before delivery, so a component disabled by an earlier callback is skipped.
    std::vector<Ref<Component>> comps;
    for (auto& c : o.Components()) comps.emplace_back(c.get());
    for (auto& r : comps)
        if (Component* c = r.Get(); c && c->IsLive()) f(*c);
}
}  // namespace

void SceneObject::SendTriggerEnter(Collider& other) { ForLive(*this, [&](Component& c) { c.OnTriggerEnter(other); }); }
void SceneObject::SendTriggerStay(Collider& other) { ForLive(*this, [&](Component& c) { c.OnTriggerStay(other); }); }
void SceneObject::SendTriggerExit(Collider& other) { ForLive(*this, [&](Component& c) { c.OnTriggerExit(other); }); }
void SceneObject::SendCollisionEnter(const Collision& col) {
    ForLive(*this, [&](Component& c) { c.OnCollisionEnter(col); });
}
void SceneObject::SendCollisionStay(const Collision& col) {
    ForLive(*this, [&](Component& c) { c.OnCollisionStay(col); });
}
void SceneObject::SendCollisionExit(const Collision& col) {
    ForLive(*this, [&](Component& c) { c.OnCollisionExit(col); });
}

// ---------------- Component ----------------

void Component::RunCreate() {
    if (created_) return;
    // Set before the callback, so a nested call cannot create the component twice.
    created_ = true;
    OnCreate();
}

void Component::RunEnable() {
    if (live_ || markedForDestroy_) return;
    // Set before OnEnable, so a component that disables itself there still gets its matching
    // OnDisable.
    live_ = true;
    if (Engine::Exists()) Engine::Get().MarkComponentsDirty();
    OnEnable();
}

void Component::RunDisable() {
    if (!live_) return;
    live_ = false;
    if (Engine::Exists()) Engine::Get().MarkComponentsDirty();
    OnDisable();
}

void Component::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Off an active object only the flag is stored; the next activation sweep reads it.
    if (!owner_ || !owner_->GetScene().IsActivated() || !owner_->ActiveInHierarchy()) return;
    if (enabled) {
        RunCreate();
        RunEnable();
    } else {
        RunDisable();
    }
}

void Component::Destroy(Component* c) {
    if (!c || c->markedForDestroy_) return;
    if (Engine::Exists()) Engine::Get().QueueDestroy(c);
}

// ---------------- Behaviour ----------------

bool Behaviour::CallLater(const std::string& name, float delay) { return CallRepeating(name, delay, -1.0f); }

bool Behaviour::CallRepeating(const std::string& name, float delay, float interval) {
    // Resolved now, not when it falls due: a misspelt name is reported where it is scheduled.
    const OpEntry* op = OperationRegistry::Find(TypeName(), name);
    std::string why;
    if (!op)
        why = std::string(TypeName()) + " declares no operation " + name;
    else if (op->kind != ArgKind::None)
        why = std::string("the operation takes ") + OperationRegistry::KindName(op->kind) + ", a delayed call gives none";
    if (!why.empty()) {
        Log::Error("unresolved delayed call: " + Owner().Path() + " -> " + TypeName() +
                   "." + name + ": " + why);
        return false;
    }
    // A negative interval means a single call, which is how CallLater uses this method. An
    // interval of exactly 0 is refused.
    if (!std::isfinite(delay) || (interval >= 0 && !(interval > 0))) {
        Log::Error("bad delay for " + name);
        return false;
    }
    if (!Engine::Exists()) return false;
    // A negative delay counts as 0.
    Engine::Get().ScheduleCall(this, name, *op, std::max(0.0f, delay), interval);
    return true;
}

void Behaviour::CancelCalls(const std::string& name) {
    if (Engine::Exists()) Engine::Get().CancelCalls(this, name);
}

bool Behaviour::IsCalling(const std::string& name) const {
    return Engine::Exists() && Engine::Get().HasCalls(this, name);
}

void Behaviour::StartRoutine(Routine routine) {
    // Release hands over the coroutine handle, so from here it must either go to the engine or be
    // destroyed, or its frame leaks.
    Routine::Handle h = routine.Release();
    if (!h) return;
    if (!Engine::Exists() || !Owner().ActiveInHierarchy()) {
        // As the usual engines do: a routine cannot start on an inactive object.
        Log::Warn("routine not started: " + Owner().Name() + " is inactive");
        h.destroy();
        return;
    }
    Engine::Get().AddRoutine(this, h);
}

void Behaviour::StopAllRoutines() {
    if (Engine::Exists()) Engine::Get().StopRoutines(this);
}

// ---------------- operations ----------------

namespace detail {
void EnsureOperations(const char* type, void (*declare)()) {
    // Local to the function so that it is built on first use: calls arrive during static
    // initialisation, when a global set in this file might not exist yet. Insertion succeeds once
    // per type name, so declare runs once.
    static std::set<std::string> declared;
    if (declared.insert(type).second) declare();
}
}  // namespace detail

}  // namespace pg
