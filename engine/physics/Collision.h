#pragma once
// What a collision callback receives.
#include <vector>

#include "engine/core/Math.h"

namespace pg {

class Collider;
class RigidBody;
class SceneObject;
class Transform;

struct ContactPoint {
    Vec3 point;
    // Points from the other collider towards the receiving one.
    Vec3 normal;
    // Negative while the two overlap.
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// Seen from the receiving side: every field describes the other side of the contact.
struct Collision {
    Collider* collider = nullptr;
    // nullptr for a static collider.
    RigidBody* rigidbody = nullptr;
    // The other body's object when it has a body, else the other collider's object.
    SceneObject* gameObject = nullptr;
    Transform* transform = nullptr;
    // Velocity of the other side relative to the receiving one at the first contact, taken
    // before the step resolved the contact (so an impact reports its closing speed).
    Vec3 relativeVelocity;
    // Total impulse the step applied to the receiving side through these contacts.
    Vec3 impulse;
    // Empty on exit.
    std::vector<ContactPoint> contacts;
};

}  // namespace pg
