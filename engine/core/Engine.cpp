/*
 * Drives a run frame by frame: Step advances time, starts new components, runs the fixed physics
 * steps, then input, component hooks, delayed calls, routines, tweens and drawing. Destroying
 * marked objects and advancing a scene load are held to the end of Step, once the hooks are done.
 * Hooks may change nearly everything while they run, so the loops walk copied lists and test each
 * component again before calling it. Delayed calls and routines hold a Ref to their component and
 * are cleared out once it is gone.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace pg {
namespace {
Engine* g_engine = nullptr;
constexpr int kMaxCallsPerFrame = 100000;
}  // namespace

// Static accessors reach the engine through one global pointer, so a second live engine ends the
// process instead of taking over the first one's callers.
Engine::Engine(EngineConfig config)
    : config_(std::move(config)), random_(config_.seed), platform_(config_.platform) {
    if (g_engine) {
        std::fprintf(stderr, "fatal: a second engine was created while one lives\n");
        std::abort();
    }
    g_engine = this;
    if (config_.dataDir.empty())
        prefs_ = std::make_unique<PrefsStore>(std::filesystem::path{});
    else
        prefs_ = std::make_unique<PrefsStore>(config_.dataDir / "prefs.txt");
    Prefs::Attach(prefs_.get());
}

// The order matters: scenes are unloaded first, then leftover routine frames are freed, then the
// modules go. The global pointer is cleared last, so a module's destructor can still call
// Engine::Get. Preferences are detached here because the store itself is freed with the members,
// after this body.
Engine::~Engine() {
    if (!shutDown_) Shutdown();
    for (auto& r : routines_)
        if (r->handle) r->handle.destroy();
    routines_.clear();
    // The advert networks' threads end here.
    DestroyOwned();
    Prefs::Attach(nullptr);
    if (g_engine == this) g_engine = nullptr;
}

Engine& Engine::Get() {
    if (!g_engine) {
        std::fprintf(stderr, "fatal: no engine\n");
        std::abort();
    }
    return *g_engine;
}

bool Engine::Exists() { return g_engine != nullptr; }

void Engine::AddModule(EngineModule* module) { modules_.push_back(module); }
void Engine::RemoveModule(EngineModule* module) { std::erase(modules_, module); }

template <class F>
void Engine::EachModule(F f) {
    // A hook may make a module (first use) or remove one: only those present now and still
    // present when their turn comes are called.
    std::vector<EngineModule*> snapshot = modules_;
    for (EngineModule* m : snapshot)
        if (std::find(modules_.begin(), modules_.end(), m) != modules_.end()) f(*m);
}

// The reference is taken before the move and stays good when owned_ grows, since the module lives
// on the heap. Own runs its maker before calling this, so a module that makes another in its
// constructor is listed after it and destroyed before it.
EngineModule& Engine::Adopt(const void* key, std::unique_ptr<EngineModule> module) {
    EngineModule& m = *module;
    owned_.emplace_back(key, std::move(module));
    AddModule(&m);
    return m;
}

EngineModule* Engine::FindOwned(const void* key) const {
    for (auto& [k, m] : owned_)
        if (k == key) return m.get();
    return nullptr;
}

void Engine::DropOwned(const void* key) {
    for (auto it = owned_.begin(); it != owned_.end(); ++it)
        if (it->first == key) {
            // Taken out of both lists before it is destroyed on return, so its destructor can no
            // longer find it through Find, and no frame hook reaches it.
            auto module = std::move(it->second);
            owned_.erase(it);
            RemoveModule(module.get());
            return;
        }
}

void Engine::DestroyOwned() {
    // One at a time from the newest: a module's destructor may still reach the older ones.
    while (!owned_.empty()) {
        auto module = std::move(owned_.back().second);
        owned_.pop_back();
        RemoveModule(module.get());
    }
}

// ---------------- scenes ----------------

void Engine::RegisterScene(SceneDefinition def) {
    // A definition with an index already in use replaces the earlier one, so a lookup has one
    // match at most.
    for (auto& d : definitions_)
        if (d.index == def.index) {
            d = std::move(def);
            return;
        }
    definitions_.push_back(std::move(def));
}

bool Engine::IsRegistered(int index) const { return Definition(index) != nullptr; }

const SceneDefinition* Engine::Definition(int index) const {
    for (auto& d : definitions_)
        if (d.index == index) return &d;
    return nullptr;
}

// A scene still being loaded is not listed, so its components get no frame hooks until it is
// swapped in.
std::vector<Scene*> Engine::LoadedScenes() const {
    std::vector<Scene*> out;
    if (active_) out.push_back(active_.get());
    if (kept_) out.push_back(kept_.get());
    return out;
}

void Engine::Start(int sceneIndex) {
    const SceneDefinition* def = Definition(sceneIndex);
    if (!def) {
        Log::Error("no scene with build index " + std::to_string(sceneIndex));
        return;
    }
    auto scene = std::make_unique<Scene>(def->index, def->name);
    // Set only while the build steps run, and the old scene stays active until they have all
    // finished. An unknown index returns earlier and leaves the active scene as it was.
    building_ = scene.get();
    for (auto& step : def->steps) step(*scene);
    building_ = nullptr;
    if (active_) UnloadScene(active_);
    active_ = std::move(scene);
    active_->Activate();
    EachModule([&](EngineModule& m) { m.SceneActivated(*active_); });
}

// Only records the request; the building happens in AdvanceLoad at the end of Step. A newer
// request discards the unfinished scene of the one before, along with the steps already run on it.
std::shared_ptr<AsyncLoad> Engine::RequestLoad(int index, bool async) {
    const SceneDefinition* def = Definition(index);
    if (!def) {
        Log::Error("no scene with build index " + std::to_string(index));
        return nullptr;
    }
    if (pending_) Log::Warn("scene load of " + std::to_string(pending_->index) + " replaced by " + std::to_string(index));
    pending_ = std::make_unique<PendingLoad>();
    pending_->index = index;
    pending_->async = async;
    pending_->scene = std::make_unique<Scene>(def->index, def->name);
    pending_->op = std::make_shared<AsyncLoad>();
    pending_->op->index_ = index;
    return pending_->op;
}

// A plain load runs all its steps and swaps in one call. An async load runs one step per frame and
// swaps on the call after the last: with three steps, progress reads 0.3, 0.6 and 0.9 over three
// frames, and the fourth swaps the scene and sets 1.
void Engine::AdvanceLoad() {
    if (!pending_) return;
    const SceneDefinition* def = Definition(pending_->index);
    size_t total = def->steps.size();
    if (!pending_->async) {
        building_ = pending_->scene.get();
        while (pending_->nextStep < total) def->steps[pending_->nextStep++](*pending_->scene);
        building_ = nullptr;
        SwapInPending();
        return;
    }
    if (pending_->nextStep < total) {
        building_ = pending_->scene.get();
        def->steps[pending_->nextStep++](*pending_->scene);
        building_ = nullptr;
        pending_->op->progress_ = 0.9f * static_cast<float>(pending_->nextStep) / static_cast<float>(total);
        return;
    }
    pending_->op->progress_ = 0.9f;
    SwapInPending();
}

void Engine::SwapInPending() {
    // Moved out first, so a load requested by a hook during the swap gets its own pending_ entry
    // and is not lost when this one finishes.
    auto load = std::move(pending_);
    if (active_) UnloadScene(active_);
    active_ = std::move(load->scene);
    active_->Activate();
    load->op->progress_ = 1.0f;
    load->op->done_ = true;
    EachModule([&](EngineModule& m) { m.SceneActivated(*active_); });
    MarkComponentsDirty();
}

// Modules are told while the objects still exist. The purges must follow the destruction, because
// they recognise what to drop by its Ref having gone empty; calls and routines of components in
// the other scene stay.
void Engine::UnloadScene(std::unique_ptr<Scene>& scene) {
    EachModule([&](EngineModule& m) { m.SceneUnloading(*scene); });
    scene->DestroyAll();
    scene.reset();
    std::erase_if(calls_, [](const Call& c) { return !c.target; });
    PurgeDeadRoutines();
    MarkComponentsDirty();
}

// The whole tree moves, not just the given object: the root is looked up and every descendant goes
// with it. An object already kept is left alone.
void Engine::KeepAcrossLoads(SceneObject* obj) {
    if (!obj) return;
    SceneObject* root = &obj->transform.Root().Owner();
    Scene& from = root->GetScene();
    if (!kept_) {
        kept_ = std::make_unique<Scene>(-1, "DontDestroyOnLoad");
        // The kept scene has no build steps and does not go through Activate here, so its flag is
        // set by hand.
        kept_->activated_ = true;
    }
    if (&from == kept_.get()) return;
    // The subtree is gathered before anything moves, so the walk does not depend on a half-moved
    // tree.
    std::vector<SceneObject*> subtree;
    std::vector<Transform*> stack{&root->transform};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        subtree.push_back(&t->Owner());
        for (Transform* c : t->Children()) stack.push_back(c);
    }
    from.RemoveRoot(root);
    for (SceneObject* o : subtree) kept_->Adopt(from.Take(o));
    kept_->AddRoot(root);
    MarkComponentsDirty();
}

// ---------------- frame ----------------

const std::vector<Component*>& Engine::LiveComponents() {
    // The flag is cleared before collecting, so a mark made during the rebuild is kept for the
    // next call. Callers that run hooks copy the result, since a hook can lead to the list being
    // rebuilt under their loop.
    if (componentsDirty_) {
        componentsDirty_ = false;
        std::vector<Component*> all;
        for (Scene* s : LoadedScenes()) s->CollectComponents(all);
        components_.clear();
        for (Component* c : all)
            if (c->IsLive()) components_.push_back(c);
    }
    return components_;
}

void Engine::RunStarts() {
    // Components enabled by another's OnStart start in the same pass.
    for (int pass = 0; pass < 8; ++pass) {
        // Each pass picks up what the one before enabled. After eight passes the rest keep
        // started_ false and wait for the next frame, so components that go on enabling new ones
        // cannot hang it. The flag is set before OnStart, so a component starts once.
        std::vector<Component*> todo;
        for (Component* c : LiveComponents())
            if (!c->started_) todo.push_back(c);
        if (todo.empty()) return;
        for (Component* c : todo)
            if (c->IsLive() && !c->started_) {
                c->started_ = true;
                c->OnStart();
            }
    }
}

void Engine::RunPhysicsStep() {
    time_.inPhysics = true;
    std::vector<Component*> snap = LiveComponents();
    for (Component* c : snap)
        if (c->IsLive() && c->started_) c->OnPhysicsStep();
    EachModule([](EngineModule& m) { m.PhysicsStep(); });
    time_.inPhysics = false;
}

void Engine::Step(double realDelta) {
    if (shutDown_) return;
    // A NaN, infinite or negative time counts as zero: the frame still runs and is numbered, but
    // no clock moves.
    if (!std::isfinite(realDelta) || realDelta < 0) realDelta = 0;
    auto& t = time_;
    t.frame++;
    t.real += realDelta;
    // Only the frame's delta is capped and scaled; the real clock takes the full time. After a
    // long stall, game time therefore moves by kMaxDelta times the scale at most, which also
    // bounds the physics steps below.
    t.unscaledDelta = static_cast<float>(std::min(realDelta, static_cast<double>(Time::kMaxDelta)));
    t.delta = t.unscaledDelta * t.scale;
    t.now += t.delta;
    EachModule([](EngineModule& m) { m.BeginFrame(); });

    RunStarts();

    fixedAccumulator_ += t.delta;
    // A frame worth 2.5 fixed steps runs two and carries the half over. The small tolerance lets a
    // sum that rounding left just short still count as a step; the tiny debt stays in the
    // accumulator.
    while (fixedAccumulator_ >= Time::kFixedDelta - 1e-7) {
        fixedAccumulator_ -= Time::kFixedDelta;
        RunPhysicsStep();
    }

    EachModule([&](EngineModule& m) { m.DeliverInput(); });

    {
        // A component enabled after RunStarts has not started yet, so it gets no OnFrame,
        // OnLateFrame or OnOverlay until the next frame.
        std::vector<Component*> snap = LiveComponents();
        for (Component* c : snap)
            if (c->IsLive() && c->started_) c->OnFrame();
    }
    RunCalls();
    RunRoutines();
    {
        std::vector<Component*> snap = LiveComponents();
        for (Component* c : snap)
            if (c->IsLive() && c->started_) c->OnLateFrame();
    }
    EachModule([&](EngineModule& m) { m.Tweens(); });
    {
        std::vector<Component*> snap = LiveComponents();
        for (Component* c : snap)
            if (c->IsLive() && c->started_) c->OnOverlay();
    }
    EachModule([&](EngineModule& m) { m.Draw(); });

    // Destruction comes after the last component loop, so the pointers in those snapshots are not
    // freed by it. Routines are purged after both it and the load, as either can remove their
    // owners.
    DestroyMarked();
    AdvanceLoad();
    PurgeDeadRoutines();
    prefs_->FlushWhenDue();
    EachModule([&](EngineModule& m) { m.EndFrame(); });
}

void Engine::RunFrames(int frames, double frameDelta) {
    for (int i = 0; i < frames && !shutDown_; ++i) Step(frameDelta);
}

void Engine::RunSeconds(double seconds, double frameDelta) {
    // Rounded, not cut off: a quotient that lands just under 60 still gives 60 frames.
    int frames = static_cast<int>(std::llround(seconds / frameDelta));
    RunFrames(frames, frameDelta);
}

void Engine::Shutdown() {
    if (shutDown_) return;
    {
        // OnQuit runs while the scenes are still loaded, and reaches live components that never
        // started too. Preferences are flushed after the unloading, so values written by the
        // components' last hooks are saved as well.
        std::vector<Component*> snap = LiveComponents();
        for (Component* c : snap)
            if (c->IsLive()) c->OnQuit();
    }
    pending_.reset();
    if (active_) UnloadScene(active_);
    if (kept_) UnloadScene(kept_);
    prefs_->Flush();
    shutDown_ = true;
}

// ---------------- destroy ----------------

void Engine::QueueDestroy(SceneObject* obj) {
    obj->markedForDestroy_ = true;
    destroyObjects_.push_back(obj);
}

void Engine::QueueDestroy(Component* c) {
    c->markedForDestroy_ = true;
    destroyComponents_.push_back(c);
}

void Engine::DestroyMarked() {
    if (destroyObjects_.empty() && destroyComponents_.empty()) return;
    // Components queued by the hooks below land in the emptied list and wait for the next Step.
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (Component* c : comps) {
        SceneObject* o = &c->Owner();
        if (o->markedForDestroy_) continue;  // goes with its object
        c->RunDisable();
        // OnDestroy is only for a component that was created, and clearing the flag first keeps it
        // from running twice.
        if (c->created_) {
            c->created_ = false;
            c->OnDestroy();
        }
        c->EndLife();
        std::erase_if(o->components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    // This list only tells that there is work; its pointers are not followed here, as each scene
    // looks for its own marked objects.
    destroyObjects_.clear();
    bool any = false;
    for (Scene* s : LoadedScenes()) s->DestroyMarked(any);
    if (pending_) pending_->scene->DestroyMarked(any);
    MarkComponentsDirty();
    std::erase_if(calls_, [](const Call& c) { return !c.target; });
}

// ---------------- delayed calls ----------------

void Engine::ScheduleCall(Component* target, const std::string& name, const OpEntry& op, double delay, double interval) {
    // The due time is on the game clock, so a delay stretches when time is scaled down. The raw
    // pointer is kept beside the Ref purely for comparing, and `op` is held by address, so it must
    // outlive the call.
    calls_.push_back({Ref<Component>(target), target, name, &op, Time::Now() + delay, interval, callSeq_++});
}

void Engine::CancelCalls(const Component* target, const std::string& name) {
    // An empty name cancels every call of the target.
    std::erase_if(calls_, [&](const Call& c) { return c.key == target && (name.empty() || c.name == name); });
}

bool Engine::HasCalls(const Component* target, const std::string& name) const {
    for (auto& c : calls_)
        if (c.key == target && c.target && (name.empty() || c.name == name)) return true;
    return false;
}

// Runs due calls by time, then by order of scheduling. The list is searched afresh each round
// because an operation may add or cancel calls. A repeating call catches up within the frame: due
// at 1.0 every 0.1, with the clock at 1.25, it runs three times and is next due at 1.3.
void Engine::RunCalls() {
    double now = Time::Now();
    uint64_t seqLimit = callSeq_;  // calls scheduled while running wait for a later frame
    for (int n = 0; n < kMaxCallsPerFrame; ++n) {
        auto best = calls_.end();
        for (auto it = calls_.begin(); it != calls_.end(); ++it) {
            if (it->due > now + 1e-9 || it->seq >= seqLimit) continue;
            if (best == calls_.end() || it->due < best->due || (it->due == best->due && it->seq < best->seq)) best = it;
        }
        if (best == calls_.end()) return;
        Component* target = best->target.Get();
        const OpEntry* op = best->op;
        if (!target) {
            calls_.erase(best);
            continue;
        }
        // The entry is moved on or erased before the operation runs, since `best` may be invalid
        // afterwards; that is also why target and op were copied out.
        if (best->interval > 0)
            best->due += best->interval;
        else
            calls_.erase(best);
        op->invoke(*target, OpArg{});
    }
    Log::Warn("too many delayed calls in one frame; the rest wait");
}

// ---------------- routines ----------------

void Engine::AddRoutine(Component* owner, Routine::Handle h) {
    // Each entry has its own allocation, so `e` stays valid if the routine starts another one and
    // the vector grows. The routine runs to its first wait before this returns.
    routines_.push_back(std::make_unique<RoutineEntry>());
    RoutineEntry* e = routines_.back().get();
    e->owner = Ref<Component>(owner);
    e->key = owner;
    e->handle = h;
    ResumeRoutine(*e);
}

// A coroutine must not be destroyed while it executes. If it stops itself, StopRoutines only marks
// it, and its frame is freed here once it has suspended.
void Engine::ResumeRoutine(RoutineEntry& e) {
    e.running = true;
    e.handle.resume();
    e.running = false;
    if (e.handle.done() || e.stopped) {
        e.handle.destroy();
        e.handle = {};
        e.stopped = true;
    }
}

// Entries are marked, not erased, because RunRoutines may be walking the vector by index;
// PurgeDeadRoutines removes them later.
void Engine::StopRoutines(const Component* owner) {
    for (auto& e : routines_) {
        if (e->key != owner || e->stopped) continue;
        e->stopped = true;
        if (!e->running && e->handle) {
            e->handle.destroy();
            e->handle = {};
        }
    }
}

void Engine::StopRoutinesOf(const SceneObject* obj) {
    for (auto& c : obj->Components()) StopRoutines(c.get());
}

void Engine::PurgeDeadRoutines() {
    for (auto& e : routines_)
        if (!e->stopped && !e->owner && !e->running) {
            if (e->handle) e->handle.destroy();
            e->handle = {};
            e->stopped = true;
        }
    std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& e) { return e->stopped && !e->running; });
}

void Engine::RunRoutines() {
    long frame = Time::FrameCount();
    double now = Time::Now(), real = Time::RealtimeSinceStartup();
    size_t count = routines_.size();  // routines started during this pass already ran to their first wait
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry* e = routines_[i].get();
        if (e->stopped || e->running || !e->handle) continue;
        if (!e->owner) {
            e->handle.destroy();
            e->handle = {};
            e->stopped = true;
            continue;
        }
        // The wait lives inside the coroutine's frame, so this reference must not be used after
        // the resume below.
        const RoutineWait& w = e->handle.promise().wait;
        if (w.frame >= frame) continue;  // suspended during this frame
        bool ready = false;
        switch (w.kind) {
            case RoutineWait::Kind::None:
            case RoutineWait::Kind::NextFrame: ready = true; break;
            // Game time stands still at scale 0 while real time goes on, so only the real-time
            // wait ends during such a pause. Until tests its predicate once a frame, and an empty
            // one is ready at once.
            case RoutineWait::Kind::GameTime: ready = now + 1e-9 >= w.until; break;
            case RoutineWait::Kind::RealTime: ready = real + 1e-9 >= w.until; break;
            case RoutineWait::Kind::Until: ready = !w.predicate || w.predicate(); break;
        }
        if (ready) ResumeRoutine(*e);
    }
}

// ---------------- scene manager facade ----------------

void SceneManager::Register(SceneDefinition def) { Engine::Get().RegisterScene(std::move(def)); }
bool SceneManager::IsRegistered(int index) { return Engine::Get().IsRegistered(index); }
void SceneManager::LoadScene(int index) { Engine::Get().RequestLoad(index, false); }
std::shared_ptr<AsyncLoad> SceneManager::LoadSceneAsync(int index) { return Engine::Get().RequestLoad(index, true); }
bool SceneManager::IsLoading() { return Engine::Get().IsLoading(); }
int SceneManager::ActiveSceneIndex() {
    Scene* s = Engine::Get().ActiveScene();
    return s ? s->Index() : -1;
}
std::string SceneManager::ActiveSceneName() {
    Scene* s = Engine::Get().ActiveScene();
    return s ? s->Name() : "";
}
// Can be asked with no engine alive; the other calls here go through Get, which aborts.
Scene* SceneManager::ActiveScene() { return Engine::Exists() ? Engine::Get().ActiveScene() : nullptr; }
Scene* SceneManager::KeptScene() { return Engine::Get().KeptScene(); }
void SceneManager::DontDestroyOnLoad(SceneObject* obj) { Engine::Get().KeepAcrossLoads(obj); }

}  // namespace pg
