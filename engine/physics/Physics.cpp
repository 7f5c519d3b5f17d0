/*
 * Routes static query calls to the active scene's physics world and keeps the gravity and trigger
 * settings in a module owned by the current engine. That module also drives the simulation,
 * stepping the world of each loaded scene by the fixed time step. Queries look a world up without
 * asking for a new one, so with no active scene or no world they report no hits.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace pg {

namespace {
// The settings of the current engine; it steps the worlds of the loaded scenes.
struct PhysicsSettings : EngineModule {
    Vec3 gravity{0, -9.81f, 0};
    bool queriesHitTriggers = true;
    void PhysicsStep() override {
        // Scenes that have no physics world are skipped.
        for (Scene* s : Engine::Get().LoadedScenes())
            if (PhysicsWorld* w = PhysicsWorld::Find(*s)) w->Step(Time::kFixedDelta);
    }
};

PhysicsSettings& Settings() { return Engine::Get().Own<PhysicsSettings>(); }

// Returns nullptr both when no scene is active and when the active one has no world, so callers
// need a single check.
PhysicsWorld* ActiveWorld() {
    Scene* s = SceneManager::ActiveScene();
    return s ? PhysicsWorld::Find(*s) : nullptr;
}
}  // namespace

PhysicsWorld& PhysicsWorld::Of(Scene& scene) {
    // The result is dropped on purpose: the call makes sure the engine owns the module that steps
    // worlds before a scene gets one.
    Settings();
    return scene.Own<PhysicsWorld>();
}

PhysicsWorld* PhysicsWorld::Find(const Scene& scene) { return scene.Find<PhysicsWorld>(); }

bool Physics::ResolveTriggers(QueryTriggerInteraction q) {
    // An explicit Collide or Ignore overrides the shared setting, which is read at the time of the
    // query.
    return q == QueryTriggerInteraction::UseGlobal ? Settings().queriesHitTriggers : q == QueryTriggerInteraction::Collide;
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    PhysicsWorld* w = ActiveWorld();
    // Without a world, hit is left as the caller passed it, so read it only after a true result.
    if (!w) return false;
    return w->Raycast({origin, direction, maxDistance, layerMask, ResolveTriggers(triggers), nullptr, {}}, hit);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    // The nearest hit is still worked out in full and then dropped, so this overload answers
    // exactly as the one above.
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    PhysicsWorld* w = ActiveWorld();
    if (!w) return {};
    return w->RaycastAll({origin, direction, maxDistance, layerMask, ResolveTriggers(triggers), nullptr, {}});
}

std::vector<Collider*> Physics::OverlapBox(Vec3 centre, Vec3 halfExtents, Quat rotation, int layerMask,
                                           QueryTriggerInteraction triggers) {
    PhysicsWorld* w = ActiveWorld();
    if (!w) return {};
    return w->OverlapBox({centre, halfExtents, rotation, layerMask, ResolveTriggers(triggers), {}});
}

// The query is handed on as given, without ResolveTriggers, so the shared trigger setting is not
// applied here.
bool Physics::Raycast(const RayQuery& query, RaycastHit& hit) {
    PhysicsWorld* w = ActiveWorld();
    return w && w->Raycast(query, hit);
}

std::vector<RaycastHit> Physics::RaycastAll(const RayQuery& query) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->RaycastAll(query) : std::vector<RaycastHit>{};
}

std::vector<Collider*> Physics::OverlapBox(const BoxQuery& query) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->OverlapBox(query) : std::vector<Collider*>{};
}

void Physics::SyncTransforms() {
    if (PhysicsWorld* w = ActiveWorld()) w->SyncTransforms();
}

Vec3 Physics::Gravity() { return Settings().gravity; }

void Physics::SetGravity(Vec3 g) {
    // A refused value leaves the previous gravity in force. Letting NaN or infinity through would
    // spread it to the bodies of every world.
    if (!g.IsFinite()) {
        Log::Warn("non-finite gravity refused");
        return;
    }
    Settings().gravity = g;
}

bool Physics::QueriesHitTriggers() { return Settings().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { Settings().queriesHitTriggers = hit; }

}  // namespace pg
