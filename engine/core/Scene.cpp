/*
 * Owns the scene's objects in one flat list, with the hierarchy laid over them as raw pointers: a
 * list of roots plus each transform's parent and children. Walks start at the roots and go depth
 * first, while ownership and removal work on the flat list. Teardown runs in passes: disable,
 * OnDestroy, free the components, free the objects, so a callback still finds the other objects in
 * memory.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace pg {

Scene::Scene(int index, std::string name) : index_(index), name_(std::move(name)) {}

Scene::~Scene() {
    if (!objects_.empty()) DestroyAll();
    modules_.clear();
}

SceneObject* Scene::Create(const std::string& name, Transform* parent) {
    if (tearingDown_) {
        Log::Warn("object " + name + " not created: its scene is unloading");
        return nullptr;
    }
    auto obj = std::make_unique<SceneObject>(*this, name);
    SceneObject* raw = obj.get();
    objects_.push_back(std::move(obj));
    if (parent && &parent->Owner().GetScene() == this) {
        raw->transform.parent_ = parent;
        parent->children_.push_back(&raw->transform);
    } else {
        if (parent) Log::Warn("object " + name + " created at the root: its parent is in another scene");
        roots_.push_back(raw);
    }
    if (Engine::Exists()) Engine::Get().MarkComponentsDirty();
    return raw;
}

// Tries every unmarked root with the first segment's name before giving up: with two roots called
// A, the path A/B is found under the second when the first has no B.
SceneObject* Scene::Find(const std::string& path) const {
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (SceneObject* r : roots_) {
        if (r->Name() != first || r->IsMarkedForDestroy()) continue;
        if (slash == std::string::npos) return r;
        if (Transform* t = r->transform.Find(path.substr(slash + 1))) return &t->Owner();
    }
    return nullptr;
}

void Scene::CollectObjects(std::vector<SceneObject*>& out) const {
    std::vector<const Transform*> stack;
    // Pushed in reverse because the stack pops the last one first: roots A and B, with C under A,
    // come out A, C, B.
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(&(*it)->transform);
    while (!stack.empty()) {
        const Transform* t = stack.back();
        stack.pop_back();
        out.push_back(&t->Owner());
        auto& ch = t->Children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
}

void Scene::CollectComponents(std::vector<Component*>& out) const {
    std::vector<SceneObject*> objs;
    CollectObjects(objs);
    for (SceneObject* o : objs)
        for (auto& c : o->Components()) out.push_back(c.get());
}

void Scene::Activate() {
    if (activated_) return;
    activated_ = true;
    std::vector<SceneObject*> objs;
    CollectObjects(objs);
    // A snapshot of Refs, because the callbacks below can destroy components: a dead one reads
    // null, and one added meanwhile is not in this pass.
    std::vector<Ref<Component>> comps;
    for (SceneObject* o : objs)
        for (auto& c : o->Components()) comps.emplace_back(c.get());
    // Every component is created and enabled, in scene order, before any of them starts.
    for (auto& r : comps) {
        Component* c = r.Get();
        if (!c || c->markedForDestroy_ || !c->Owner().ActiveInHierarchy()) continue;
        c->RunCreate();
        // Checked again because RunCreate may have disabled the component or deactivated its
        // owner.
        if (c->enabled_ && c->Owner().ActiveInHierarchy()) c->RunEnable();
    }
}

void Scene::DisableAll() {
    std::vector<SceneObject*> objs;
    CollectObjects(objs);
    std::vector<Ref<Component>> comps;
    for (SceneObject* o : objs) {
        if (Engine::Exists()) Engine::Get().StopRoutinesOf(o);
        for (auto& c : o->Components()) comps.emplace_back(c.get());
    }
    for (auto& r : comps)
        if (Component* c = r.Get()) c->RunDisable();
}

void Scene::DestroyAll() {
    // Set first, so that Create returns null to callbacks that try to add objects during the
    // teardown.
    tearingDown_ = true;
    DisableAll();
    std::vector<SceneObject*> objs;
    CollectObjects(objs);
    for (SceneObject* o : objs)
        for (auto& c : o->Components())
            if (c->created_) {
                // Cleared before the call, so OnDestroy cannot run twice for one component.
                c->created_ = false;
                c->OnDestroy();
            }
    // Components first so that colliders leave the world while their objects still exist.
    for (SceneObject* o : objs) {
        // Refs to these components already read empty while their destructors run, last component
        // first.
        for (auto& c : o->components_) c->EndLife();
        while (!o->components_.empty()) o->components_.pop_back();
    }
    for (auto& o : objects_) o->EndLife();
    roots_.clear();
    objects_.clear();
    if (Engine::Exists()) Engine::Get().MarkComponentsDirty();
}

void Scene::DestroyMarked(bool& anyDestroyed) {
    // Collect subtrees of marked objects; their children go with them.
    std::vector<SceneObject*> doomed;
    for (auto& o : objects_) {
        bool marked = false;
        // Starts at the object itself and climbs, so a child of a marked object is doomed even
        // when its own flag is unset.
        for (Transform* t = &o->transform; t; t = t->Parent())
            if (t->Owner().markedForDestroy_) {
                marked = true;
                break;
            }
        if (marked) doomed.push_back(o.get());
    }
    if (doomed.empty()) return;
    anyDestroyed = true;
    for (SceneObject* o : doomed) {
        if (Engine::Exists()) Engine::Get().StopRoutinesOf(o);
        for (auto& c : o->components_) c->RunDisable();
    }
    for (SceneObject* o : doomed)
        for (auto& c : o->components_)
            if (c->created_) {
                c->created_ = false;
                c->OnDestroy();
            }
    for (SceneObject* o : doomed) {
        for (auto& c : o->components_) c->EndLife();
        o->components_.clear();
    }
    for (SceneObject* o : doomed) {
        Transform& t = o->transform;
        // A marked parent dies in this same pass, so its child list needs no repair.
        if (t.parent_ && !t.parent_->Owner().markedForDestroy_) {
            auto& sib = t.parent_->children_;
            sib.erase(std::remove(sib.begin(), sib.end(), &t), sib.end());
        }
        if (!t.parent_) RemoveRoot(o);
        o->EndLife();
    }
    // Objects are freed only here, since the loop above still reads the owners of doomed parents.
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->IsDestroyed(); });
}

void Scene::AddRoot(SceneObject* obj) { roots_.push_back(obj); }

void Scene::RemoveRoot(SceneObject* obj) { roots_.erase(std::remove(roots_.begin(), roots_.end(), obj), roots_.end()); }

// Hands over ownership only: roots and parent links keep pointing at the object, and one not owned
// here gives null.
std::unique_ptr<SceneObject> Scene::Take(SceneObject* obj) {
    for (auto it = objects_.begin(); it != objects_.end(); ++it)
        if (it->get() == obj) {
            auto owned = std::move(*it);
            objects_.erase(it);
            return owned;
        }
    return nullptr;
}

void Scene::Adopt(std::unique_ptr<SceneObject> obj) {
    obj->scene_ = this;
    objects_.push_back(std::move(obj));
}

}  // namespace pg
