#pragma once
// The frame loop. One Engine lives at a time; the app runs it on the real clock, tests step it
// with exact frame times.
//
// The engine owns the state of a run: time, the random source, the quit request, the platform,
// the link opener and, as modules made on first use (Own<T>), the input feed, the virtual axes,
// the screen size, the physics settings, the tweens, the overlay, the listener's volume and the
// services. Their static accessors
// (Time::Now, Input::GetKey, Screen::Width...) reach the current engine: the one constructed last,
// until it is destroyed. A fresh engine therefore starts from a fresh state, whatever ran before.
//
// Process-wide on purpose, because they are not state of a run:
// - Log: start-up and exit write lines with no engine alive, and tests capture across engines.
// - OperationRegistry: filled by static registration, the same table for every engine.
// - Caches of generated data (textures, clips, fonts), which never change what the game does.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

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
    // Right after time advances, before anything of the frame runs.
    virtual void BeginFrame() {}
    // After the components' OnPhysicsStep, once per fixed step.
    virtual void PhysicsStep() {}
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

    // The current engine; Get aborts when there is none.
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

    // This engine's T, made on first use, joined to the frame hooks and destroyed with the engine
    // (newest first).
    template <class T>
    T& Own() {
        return Own<T>([] { return std::make_unique<T>(); });
    }
    template <class T, class Make>
    T& Own(Make make) {
        if (T* m = Find<T>()) return *m;
        return static_cast<T&>(Adopt(&kModuleKey<T>, make()));
    }
    template <class T>
    T* Find() const {
        return static_cast<T*>(FindOwned(&kModuleKey<T>));
    }
    // Puts another T in place of this engine's one, which is destroyed.
    template <class T>
    T& Replace(std::unique_ptr<T> module) {
        DropOwned(&kModuleKey<T>);
        return static_cast<T&>(Adopt(&kModuleKey<T>, std::move(module)));
    }

    bool QuitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }
    RuntimePlatform Platform() const { return platform_; }
    void SetPlatform(RuntimePlatform p) { platform_ = p; }
    std::mt19937& RandomSource() { return random_; }
    Application::UrlOpener& Opener() { return urlOpener_; }

    PrefsStore& Prefs() { return *prefs_; }

    // Internal to the engine's own pieces.
    void MarkComponentsDirty() { componentsDirty_ = true; }
    // `op` is the target type's operation `name`, found when the call is scheduled.
    void ScheduleCall(Component* target, const std::string& name, const OpEntry& op, double delay, double interval);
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
    friend class Time;
    template <class T>
    static constexpr char kModuleKey = 0;
    EngineModule& Adopt(const void* key, std::unique_ptr<EngineModule> module);
    EngineModule* FindOwned(const void* key) const;
    void DropOwned(const void* key);
    void DestroyOwned();
    template <class F>
    void EachModule(F f);

    struct Call {
        Ref<Component> target;
        const Component* key;
        std::string name;
        const OpEntry* op;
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
    Time::State time_;
    std::mt19937 random_;
    RuntimePlatform platform_;
    bool quitRequested_ = false;
    Application::UrlOpener urlOpener_;
    std::unique_ptr<PrefsStore> prefs_;
    std::vector<std::pair<const void*, std::unique_ptr<EngineModule>>> owned_;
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
