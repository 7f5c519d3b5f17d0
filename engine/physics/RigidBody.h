#pragma once
// A simulated body. Its colliders (on its object and on children without a body of their own)
// form one compound shape; mass is shared between them by volume for the inertia.
#include <memory>
#include <vector>

#include <LinearMath/btTransform.h>

#include "engine/core/SceneObject.h"

class btRigidBody;
class btCompoundShape;
class btEmptyShape;

namespace pg {

class Collider;
class PhysicsWorld;

// Bit flags; axes are world axes.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 2 | 4 | 8,
    FreezeRotation = 16 | 32 | 64,
    FreezeAll = 2 | 4 | 8 | 16 | 32 | 64,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<int>(a) & static_cast<int>(RigidbodyConstraints::FreezeAll));
}
// True when any of `flags` is set in `c`.
constexpr bool HasAny(RigidbodyConstraints c, RigidbodyConstraints flags) {
    return (static_cast<int>(c) & static_cast<int>(flags)) != 0;
}

enum class ForceMode {
    Force,           // newtons, over the step
    Acceleration,    // m/s², over the step, whatever the mass
    Impulse,         // newton-seconds, at once
    VelocityChange,  // m/s, at once, whatever the mass
};

class RigidBody : public Component {
    PG_COMPONENT(RigidBody)
public:
    RigidBody();
    ~RigidBody() override;

    float Mass() const { return mass_; }
    // Must be finite and above zero.
    void SetMass(float mass);

    // Velocity of the centre of mass, m/s.
    Vec3 Velocity() const;
    void SetVelocity(Vec3 v);
    // World axes, radians per second.
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 w);

    // A kinematic body follows its transform and pushes dynamic bodies out of its way.
    bool IsKinematic() const { return kinematic_; }
    void SetKinematic(bool kinematic);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    // Per second: each step scales the velocity by (1 - drag * dt).
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);

    RigidbodyConstraints Constraints() const { return constraints_; }
    // Frozen axes keep their velocity at zero, under gravity, forces and impacts alike.
    void SetConstraints(RigidbodyConstraints c);

    // In the object's frame (rotated with it, not scaled), metres. Computed from the colliders
    // (volume-weighted centroid) until set. The mass getters bring pending collider changes in
    // first.
    Vec3 CenterOfMass() const;
    void SetCenterOfMass(Vec3 local);
    // Back to the centroid of the colliders.
    void ResetCenterOfMass();
    Vec3 WorldCenterOfMass() const;
    // Principal moments (kg·m²) and the rotation of their axes from the object's frame.
    Vec3 InertiaTensor() const;
    Quat InertiaTensorRotation() const;

    // Ignored while the body is kinematic or not in a world (disabled). Non-finite input is
    // refused with a log line.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);

    // Velocity of the body at a world point.
    Vec3 GetPointVelocity(Vec3 worldPoint) const;

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    // Bullet's body while enabled, for the parts of the engine built on it (wheels, joints). A
    // new one is made each time the body is enabled: do not keep it across a disable.
    btRigidBody* BulletBody() const { return body_.get(); }
    PhysicsWorld* World() const { return world_; }
    // The colliders forming the body's shape (triggers excluded), as of the last sync.
    const std::vector<Collider*>& SolidColliders() const { return solids_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class Collider;

    bool CheckFinite(Vec3 v, const char* what) const;
    // Bullet settings that follow the fields: mass, inertia, flags, factors, damping.
    void ApplyMassProperties();
    void ApplyFactors();
    void ApplyDamping(float dt);
    // Adds a change of velocity at once, keeping frozen axes at zero.
    void ChangeVelocity(Vec3 dv, Vec3 dw);
    // Inverse inertia in world axes applied to `v`.
    Vec3 InverseInertiaWorld(Vec3 v) const;
    Vec3 InertiaWorld(Vec3 v) const;
    void ZeroFrozenVelocity();
    Vec3 LinearFactor() const;
    Vec3 AngularFactor() const;
    // Pose of a collider's shape in this body's object frame (unscaled), from local transforms
    // only, so it does not drift as the body moves.
    void RelativePose(const Collider& c, Vec3& position, Quat& rotation) const;

    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool kinematic_ = false;
    bool useGravity_ = true;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    bool comSet_ = false;
    Vec3 centerOfMass_;
    Vec3 inertia_{1, 1, 1};
    Quat inertiaRotation_;
    // Velocities while there is no Bullet body yet.
    Vec3 velocity_, angularVelocity_;

    // Bullet state, managed by the world.
    PhysicsWorld* world_ = nullptr;
    uint64_t id_ = 0;
    std::unique_ptr<btRigidBody> body_;
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btEmptyShape> empty_;
    std::vector<Collider*> solids_;    // compound children, in child-index order
    std::vector<Collider*> triggers_;  // attached triggers, which stand alone and follow the body
    bool shapeDirty_ = true;
    bool inBulletWorld_ = false;
    int group_ = 0;
    // Bullet's frame (centre of mass, principal axes) in the object's frame.
    btTransform comFrame_ = btTransform::getIdentity();
    // The object's world pose last written back or pushed.
    Vec3 syncedPosition_;
    Quat syncedRotation_;
    btTransform writtenTransform_ = btTransform::getIdentity();
    // Forces for the next step, world axes.
    Vec3 pendingForce_, pendingTorque_;
    // Velocities at the start of the last step, for impact speeds.
    Vec3 preLinear_, preAngular_, preCom_;
    float dampingDt_ = 0;
};

// The nearest live body from this transform up through its parents: the body a part mounted
// on a machine (a wheel, a joint) acts on.
RigidBody* NearestLiveBody(const Transform& from);

}  // namespace pg
