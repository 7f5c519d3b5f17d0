#pragma once
// Scenes by build index, and loading them at once or across frames.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/SceneObject.h"

namespace pg {

// Per-scene state of a module above the core (the physics world): made on first use, destroyed
// with the scene after its objects, whose components may still reach it.
class SceneModule {
public:
    virtual ~SceneModule() = default;
};

class Scene {
public:
    Scene(int index, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    int Index() const { return index_; }
    const std::string& Name() const { return name_; }

    SceneObject* Create(const std::string& name, Transform* parent = nullptr);
    SceneObject* Create(const std::string& name, SceneObject* parent) {
        return Create(name, parent ? &parent->transform : nullptr);
    }
    const std::vector<SceneObject*>& Roots() const { return roots_; }
    // Root by name, or a path of names from a root.
    SceneObject* Find(const std::string& path) const;

    // True once the scene's components have been created and enabled.
    bool IsActivated() const { return activated_; }
    template <class T>
    T& Own() {
        if (T* m = Find<T>()) return *m;
        auto made = std::make_unique<T>();
        T& m = *made;
        modules_.emplace_back(&kModuleKey<T>, std::move(made));
        return m;
    }
    template <class T>
    T* Find() const {
        for (auto& [key, m] : modules_)
            if (key == &kModuleKey<T>) return static_cast<T*>(m.get());
        return nullptr;
    }

    // Every component of the scene in scene order (depth first, roots in creation order).
    void CollectComponents(std::vector<Component*>& out) const;
    void CollectObjects(std::vector<SceneObject*>& out) const;
    size_t ObjectCount() const { return objects_.size(); }

private:
    template <class T>
    static constexpr char kModuleKey = 0;
    friend class SceneObject;
    friend class Transform;
    friend class Engine;
    void Activate();
    void DisableAll();
    void DestroyAll();
    void DestroyMarked(bool& anyDestroyed);
    void AddRoot(SceneObject* obj);
    void RemoveRoot(SceneObject* obj);
    std::unique_ptr<SceneObject> Take(SceneObject* obj);
    void Adopt(std::unique_ptr<SceneObject> obj);

    int index_;
    std::string name_;
    bool activated_ = false;
    bool tearingDown_ = false;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
    // Destroyed after the objects, whose colliders remove themselves from them.
    std::vector<std::pair<const void*, std::unique_ptr<SceneModule>>> modules_;
};

// How to build one scene: a name and steps that each create part of it. A plain load runs all
// steps in one go; an asynchronous load runs one step a frame so its progress moves.
struct SceneDefinition {
    int index = 0;
    std::string name;
    std::vector<std::function<void(Scene&)>> steps;
};

class AsyncLoad {
public:
    // Up to 0.9 while the steps run, 1 once the scene is swapped in.
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }
    int SceneIndex() const { return index_; }

private:
    friend class Engine;
    int index_ = -1;
    float progress_ = 0;
    bool done_ = false;
};

class SceneManager {
public:
    static void Register(SceneDefinition def);
    static bool IsRegistered(int index);
    // Both take effect at the end of the frame; the newest request wins.
    static void LoadScene(int index);
    static std::shared_ptr<AsyncLoad> LoadSceneAsync(int index);
    static bool IsLoading();
    static int ActiveSceneIndex();
    static std::string ActiveSceneName();
    static Scene* ActiveScene();
    static Scene* KeptScene();
    // Keeps the object's root across scene loads.
    static void DontDestroyOnLoad(SceneObject* obj);
};

}  // namespace pg
