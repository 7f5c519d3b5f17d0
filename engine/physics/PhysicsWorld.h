#pragma once
// One Bullet world per loaded scene. Components register themselves while enabled; the engine
// calls Step once per fixed step, after every component's OnPhysicsStep.
//
// Callbacks: a pair of colliders touching (one side with a body; collisions need a dynamic
// body) gets enter, a stay every step, then exit, on each collider's object and on its body's
// object when that is another one. A collider that leaves the world while touching (disabled,
// its object deactivated or destroyed) sends the exits at once, while it still exists; objects
// being destroyed get nothing more. Stays and exits only follow an enter that was delivered, so
// a pair cut short by an earlier callback in the same step stays silent. Unloading a scene sends
// no exits.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;

namespace pg {

class Collider;
class RigidBody;
class Scene;

using ColliderFilter = std::function<bool(const Collider&)>;

// What a world ray cast looks for.
struct RayQuery {
    Vec3 origin;
    Vec3 direction;
    float maxDistance = kInfinity;
    int layerMask = kDefaultRaycastLayers;
    bool hitTriggers = true;
    // Colliders of this body are not hit (a wheel looking for the ground under its own car).
    const RigidBody* ignoreBody = nullptr;
    // Colliders this returns true for are left out before any shape test; empty for none.
    ColliderFilter ignore;
};

// What a world box overlap test looks for.
struct BoxQuery {
    Vec3 centre;
    Vec3 halfExtents;
    Quat rotation = Quat::Identity();
    int layerMask = kDefaultRaycastLayers;
    bool hitTriggers = false;
    // Colliders this returns true for are left out before any shape test (a machine's own parts
    // and the ground it stands in, which a box test against a height field finds at great cost).
    ColliderFilter ignore;
};

class PhysicsWorld : public SceneModule {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The scene's world, made when its first body or collider arrives; the engine steps the
    // worlds of its loaded scenes.
    static PhysicsWorld& Of(Scene& scene);
    static PhysicsWorld* Find(const Scene& scene);
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Pushes code-moved transforms in, steps Bullet once by dt, writes dynamic bodies back,
    // then delivers trigger and collision callbacks.
    void Step(float dt);
    // Pushes attachment changes and code-moved transforms into Bullet. Step calls it; queries
    // only bring in added, removed or reshaped components. Call it after moving things by code
    // to query them at once, or before talking to Bullet directly.
    void SyncTransforms();
    // The same, only when components were added, removed or reshaped since the last sync.
    void SyncIfDirty() {
        if (dirty_) SyncTransforms();
    }

    bool Raycast(const RayQuery& query, RaycastHit& hit);
    // One hit per collider, nearest first.
    std::vector<RaycastHit> RaycastAll(const RayQuery& query);
    // Every collider the box overlaps (touching is not overlapping), each once.
    std::vector<Collider*> OverlapBox(const BoxQuery& query);

    Vec3 Gravity() const;

    btDiscreteDynamicsWorld* World() const { return world_.get(); }
    // The collider behind a Bullet object, with the child index of a compound body's shape
    // (from a contact point or a ray hit); nullptr for objects that are not ours.
    Collider* ColliderFor(const btCollisionObject* object, int childIndex) const;
    RigidBody* BodyFor(const btCollisionObject* object) const;
    // Drops the cached contacts of a collider and wakes the bodies around it: for shapes edited
    // in place (terrain heights), which Bullet's sleeping contacts would otherwise ignore.
    void RefreshContacts(Collider& collider);

    size_t BodyCount() const { return bodies_.size(); }
    size_t ColliderCount() const { return colliders_.size(); }

    // Called by the components from OnEnable and OnDisable.
    void AddBody(RigidBody& body);
    void RemoveBody(RigidBody& body);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider, bool notify = true);
    // Something about a component changed that the next sync must look at.
    void MarkDirty() { dirty_ = true; }

private:
    friend class RigidBody;
    friend class Collider;

    enum class PairKind : uint8_t { Trigger, Collision };
    enum class EventKind : uint8_t { Enter, Stay, Exit };
    using PairKey = std::pair<uint64_t, uint64_t>;
    struct Pair {
        Ref<Collider> a, b;  // a has the lower id
        PairKind kind;
        // Its enter was delivered: only then do stays and the exit follow.
        bool entered = false;
    };
    struct Event {
        EventKind kind;
        PairKind pairKind;
        PairKey key;
        bool entered;  // for exits: whether the pair's enter had been delivered
        Ref<Collider> a, b;
        // Seen from a: normals point towards a.
        std::vector<ContactPoint> contacts;
        Vec3 relativeVelocity;  // of b relative to a
        Vec3 impulse;           // on a
    };
    class UnloadWatch;
    class PairFilter;
    class Dispatcher;

    void MoveStraysToTheirScenes();
    void ResolveColliders();
    void AttachCollider(Collider& c, RigidBody* body);
    void DetachCollider(Collider& c, bool rebuildBody);
    void RebuildShape(Collider& c);
    void RebuildBody(RigidBody& b);
    void AddBodyToBullet(RigidBody& b);
    void RemoveBodyFromBullet(RigidBody& b);
    void PlaceAlone(Collider& c, bool force);
    void PushBodies();
    void ApplyPendingForces(float dt);
    void WriteBack();
    void WakeAround(const btCollisionObject& object);
    RigidBody* FindBody(const Collider& c) const;
    void CollectEvents();
    void EndPairsOf(const Collider& c);
    void DeliverQueued();
    void Deliver(const Event& e);
    void DeliverSide(const Event& e, Collider& self, Collider& other, bool flip);
    std::vector<RaycastHit> Cast(const RayQuery& query, bool all);

    // Declared in construction order; the world goes first on destruction.
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<PairFilter> filter_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<UnloadWatch> unloadWatch_;

    // The scene whose components this world holds, learnt from the first one.
    Scene* scene_ = nullptr;
    std::vector<RigidBody*> bodies_;
    std::vector<Collider*> colliders_;
    uint64_t nextId_ = 1;
    bool dirty_ = true;
    bool stepping_ = false;
    bool unloading_ = false;
    Vec3 gravity_;

    std::map<PairKey, Pair> pairs_;
    // Box triggers touching a height field in this step (they hold no contact points).
    std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> groundTouches_;
    std::vector<Event> queue_;
    bool delivering_ = false;
};

}  // namespace pg
