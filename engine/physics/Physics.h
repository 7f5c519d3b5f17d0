#pragma once
// Scene queries on the active scene's world, and the physics settings shared by every world of
// the current engine.
#include <limits>
#include <vector>

#include "engine/core/Math.h"

namespace pg {

class Collider;
class RigidBody;
class Transform;
struct BoxQuery;
struct RayQuery;

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr int kIgnoreRaycastLayer = 2;
constexpr int kAllLayers = ~0;
constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

enum class QueryTriggerInteraction {
    UseGlobal,  // Physics::QueriesHitTriggers()
    Ignore,
    Collide,
};

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    RigidBody* rigidbody = nullptr;
    // The body's transform when the collider has a body, else the collider's.
    Transform* transform = nullptr;
};

class Physics {
public:
    // Nearest hit along the ray. `direction` need not be unit length. A ray does not hit a
    // collider it starts inside. Layers are SceneObject::Layer() bits of `layerMask`. Non-finite
    // input is refused with a log line.
    static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                        int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider along the ray, one hit each, nearest first.
    static std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                              int layerMask = kDefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Every collider a box overlaps, each once; touching is not overlapping.
    static std::vector<Collider*> OverlapBox(Vec3 centre, Vec3 halfExtents, Quat rotation = Quat::Identity(),
                                             int layerMask = kDefaultRaycastLayers,
                                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The same with every option of a query (PhysicsWorld.h), on the active scene's world.
    static bool Raycast(const RayQuery& query, RaycastHit& hit);
    static std::vector<RaycastHit> RaycastAll(const RayQuery& query);
    static std::vector<Collider*> OverlapBox(const BoxQuery& query);

    // Queries see transforms as of the last physics step; this brings in what code moved since
    // (on the active scene's world).
    static void SyncTransforms();

    // Applies to every world from its next step.
    static Vec3 Gravity();
    static void SetGravity(Vec3 g);
    // Whether queries hit triggers when they say UseGlobal; true unless changed.
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    static bool ResolveTriggers(QueryTriggerInteraction q);
};

}  // namespace pg
