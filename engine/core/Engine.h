#pragma once
// The frame loop. One Engine lives at a time; the app runs it on the real clock, tests step it
// with exact frame times.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"

namespace pg {

class PrefsStore;

struct EngineConfig {
    // Where the preferences and other per-user files live; empty keeps preferences in memory.
    std::filesystem::path dataDir;
    uint32_t seed = 1;
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    bool headless = true;
};

// A piece of the engine that takes part in the frame: the interface's event system, tweens,
// the renderer. Called in the order the frame description gives.
class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual void DeliverInput() {}
    virtual void Tweens() {}
    virtual void Draw() {}
    virtual void EndFrame() {}
    // Before the scene's objects are disabled and destroyed.
    virtual void SceneUnloading(Scene& scene) {}
    virtual void SceneActivated(Scene& scene) {}
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();
    static bool Exists();

    const EngineConfig& Config() const { return config_; }

    // Loads the first scene at once: built, created and enabled before the first frame.
    void Start(int sceneIndex);
    // One frame of `realDelta` seconds of wall-clock time.
    void Step(double realDelta);
    // Runs frames of 1/60 s until `seconds` of real time have passed.
    void RunSeconds(double seconds, double frameDelta = 1.0 / 60.0);
    void RunFrames(int frames, double frameDelta = 1.0 / 60.0);
    // Quit callbacks, unloads every scene, flushes preferences.
    void Shutdown();
    bool IsShutDown() const { return shutDown_; }

    void AddModule(EngineModule* module);
    void RemoveModule(EngineModule* module);

    PrefsStore& Prefs() { return *prefs_; }

    // Internal to the engine's own pieces.
    void MarkComponentsDirty() { componentsDirty_ = true; }
    void ScheduleCall(Component* target, const std::string& name, double delay, double interval);
    void CancelCalls(const Component* target, const std::string& name);
    bool HasCalls(const Component* target, const std::string& name) const;
    void AddRoutine(Component* owner, Routine::Handle h);
    void StopRoutines(const Component* owner);
    void StopRoutinesOf(const SceneObject* obj);
    void QueueDestroy(SceneObject* obj);
    void QueueDestroy(Component* c);
    Scene* SceneBeingBuilt() const { return building_; }

    // Scene manager state.
    void RegisterScene(SceneDefinition def);
    bool IsRegistered(int index) const;
    std::shared_ptr<AsyncLoad> RequestLoad(int index, bool async);
    bool IsLoading() const { return pending_ != nullptr; }
    Scene* ActiveScene() const { return active_.get(); }
    Scene* KeptScene() const { return kept_.get(); }
    void KeepAcrossLoads(SceneObject* obj);
    // Active scene and the kept one.
    std::vector<Scene*> LoadedScenes() const;

private:
    struct Call {
        Ref<Component> target;
        const Component* key;
        std::string name;
        double due;
        double interval;  // < 0: once
        uint64_t seq;
    };
    struct RoutineEntry {
        Ref<Component> owner;
        const Component* key;
        Routine::Handle handle;
        bool running = false;
        bool stopped = false;
    };
    struct PendingLoad {
        int index;
        bool async;
        size_t nextStep = 0;
        std::unique_ptr<Scene> scene;
        std::shared_ptr<AsyncLoad> op;
    };

    const std::vector<Component*>& LiveComponents();
    void RunStarts();
    void RunPhysicsStep();
    void RunCalls();
    void RunRoutines();
    void ResumeRoutine(RoutineEntry& e);
    void DestroyMarked();
    void AdvanceLoad();
    void SwapInPending();
    void UnloadScene(std::unique_ptr<Scene>& scene);
    void PurgeDeadRoutines();
    const SceneDefinition* Definition(int index) const;

    EngineConfig config_;
    std::unique_ptr<PrefsStore> prefs_;
    std::vector<EngineModule*> modules_;
    std::vector<SceneDefinition> definitions_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> kept_;
    std::unique_ptr<PendingLoad> pending_;
    Scene* building_ = nullptr;

    std::vector<Component*> components_;
    bool componentsDirty_ = true;
    std::vector<Call> calls_;
    uint64_t callSeq_ = 0;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<SceneObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    double fixedAccumulator_ = 0;
    bool shutDown_ = false;
};

}  // namespace pg
