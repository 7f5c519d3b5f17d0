/*
 * Holds a body's settings as plain fields and mirrors them onto a Bullet body while one exists.
 * Setters store the value first, then push it through ApplyMassProperties or have the world
 * rebuild the body when its kind or centre of mass changes. Lasting forces add up in pendingForce_
 * and pendingTorque_ for the next step, while impulses and velocity changes go into Bullet's
 * velocities at once through ChangeVelocity. Getters that depend on the colliders sync the world
 * first, so even a const call can make it update.
 */
#include "engine/physics/RigidBody.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace pg {

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
    // The world lists its bodies by raw pointer, so a body still registered has to leave before
    // its memory goes.
    if (world_) world_->RemoveBody(*this);
}

void RigidBody::OnEnable() { PhysicsWorld::Of(Owner().GetScene()).AddBody(*this); }

void RigidBody::OnDisable() {
    if (world_) world_->RemoveBody(*this);
}

bool RigidBody::CheckFinite(Vec3 v, const char* what) const {
    if (v.IsFinite()) return true;
    Log::Warn(std::string("non-finite ") + what + " refused on body " + Owner().Name());
    return false;
}

// ---------------- properties ----------------

void RigidBody::SetMass(float mass) {
    // NaN compares false with everything, so the range test alone would let it through. Zero is
    // refused because Bullet takes zero mass to mean an immovable body.
    if (!std::isfinite(mass) || mass <= 0) {
        Log::Warn("mass " + std::to_string(mass) + " refused on body " + Owner().Name() + " (must be above zero)");
        return;
    }
    // Inertia grows with the mass, the shape staying the same.
    inertia_ = inertia_ * (mass / mass_);
    // Stored only after the scaling above, which divides by the old mass: going from 2 to 6
    // triples each moment.
    mass_ = mass;
    ApplyMassProperties();
}

Vec3 RigidBody::Velocity() const { return body_ ? FromBt(body_->getLinearVelocity()) : velocity_; }

void RigidBody::SetVelocity(Vec3 v) {
    if (!CheckFinite(v, "velocity")) return;
    if (!body_) {
        velocity_ = Scale(v, LinearFactor());
        return;
    }
    body_->setLinearVelocity(ToBt(Scale(v, LinearFactor())));
    // A zero velocity does not wake the body, so code that sets zero every step still lets it
    // sleep.
    if (v.SqrLength() > 0) body_->activate(true);
}

Vec3 RigidBody::AngularVelocity() const { return body_ ? FromBt(body_->getAngularVelocity()) : angularVelocity_; }

void RigidBody::SetAngularVelocity(Vec3 w) {
    if (!CheckFinite(w, "angular velocity")) return;
    if (!body_) {
        angularVelocity_ = Scale(w, AngularFactor());
        return;
    }
    body_->setAngularVelocity(ToBt(Scale(w, AngularFactor())));
    if (w.SqrLength() > 0) body_->activate(true);
}

void RigidBody::SetKinematic(bool kinematic) {
    if (kinematic == kinematic_) return;
    kinematic_ = kinematic;
    // Forces gathered under the old kind are dropped, so none of them acts after the switch.
    pendingForce_ = pendingTorque_ = {};
    // Bullet wants a body re-added when its kind changes.
    if (world_) world_->RebuildBody(*this);
}

void RigidBody::SetUseGravity(bool use) {
    if (use == useGravity_) return;
    useGravity_ = use;
    ApplyMassProperties();
    // A body that fell asleep without gravity would otherwise hang where it is.
    if (body_ && use) body_->activate(true);
}

void RigidBody::SetDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0) {
        Log::Warn("drag " + std::to_string(drag) + " refused on body " + Owner().Name());
        return;
    }
    drag_ = drag;
    // ApplyDamping records here the dt it converted the drag for; zero marks that conversion as
    // out of date.
    dampingDt_ = 0;
}

void RigidBody::SetAngularDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0) {
        Log::Warn("angular drag " + std::to_string(drag) + " refused on body " + Owner().Name());
        return;
    }
    angularDrag_ = drag;
    dampingDt_ = 0;
}

void RigidBody::SetConstraints(RigidbodyConstraints c) {
    // Bits outside the six axis flags are dropped: 3 becomes 2, FreezePositionX alone.
    constraints_ = c & RigidbodyConstraints::FreezeAll;
    // These are the velocities kept while there is no Bullet body; those of a live body are
    // cleared through ApplyMassProperties, ApplyFactors and ZeroFrozenVelocity.
    velocity_ = Scale(velocity_, LinearFactor());
    angularVelocity_ = Scale(angularVelocity_, AngularFactor());
    ApplyMassProperties();
}

void RigidBody::SetCenterOfMass(Vec3 local) {
    if (!CheckFinite(local, "centre of mass")) return;
    comSet_ = true;
    centerOfMass_ = local;
    // Bullet puts a body's origin at its centre of mass, so moving the centre means placing the
    // shapes around it again.
    if (world_) world_->RebuildBody(*this);
}

void RigidBody::ResetCenterOfMass() {
    comSet_ = false;
    if (world_) world_->RebuildBody(*this);
}

Vec3 RigidBody::CenterOfMass() const {
    if (world_) world_->SyncIfDirty();
    return centerOfMass_;
}

Vec3 RigidBody::InertiaTensor() const {
    if (world_) world_->SyncIfDirty();
    return inertia_;
}

Quat RigidBody::InertiaTensorRotation() const {
    if (world_) world_->SyncIfDirty();
    return inertiaRotation_;
}

Vec3 RigidBody::WorldCenterOfMass() const {
    if (world_) world_->SyncIfDirty();
    const Transform& t = GetTransform();
    // The offset is already in metres, so the object's scale is left out: at (10, 0, 0),
    // unrotated, an offset of (0, 1, 0) gives (10, 1, 0) at any scale.
    return t.Position() + t.Rotation() * centerOfMass_;
}

Vec3 RigidBody::LinearFactor() const {
    return {HasAny(constraints_, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
            HasAny(constraints_, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
            HasAny(constraints_, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f};
}

Vec3 RigidBody::AngularFactor() const {
    return {HasAny(constraints_, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
            HasAny(constraints_, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
            HasAny(constraints_, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f};
}

void RigidBody::RelativePose(const Collider& c, Vec3& position, Quat& rotation) const {
    Vec3 p = c.Center();
    Quat r = Quat::Identity();
    const Transform* mine = &GetTransform();
    // The collider must sit on this object or below it. On the object itself the loop does not
    // run, leaving the scaled centre and no rotation.
    for (const Transform* t = &c.GetTransform(); t && t != mine; t = t->Parent()) {
        p = t->LocalRotation() * Scale(t->LocalScale(), p) + t->LocalPosition();
        r = t->LocalRotation() * r;
    }
    // The body's own scale comes last, its rotation and position not at all. A centre (1, 0, 0) on
    // a child at (0, 3, 0) with scale 2 becomes (2, 3, 0), then (4, 6, 0) under a body of scale 2.
    position = Scale(mine->LossyScale(), p);
    rotation = r.Normalized();
}

// ---------------- Bullet settings ----------------

void RigidBody::ApplyMassProperties() {
    if (!body_) return;
    int flags = body_->getCollisionFlags();
    if (kinematic_) {
        body_->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body_->setMassProps(0, btVector3(0, 0, 0));
        body_->setLinearVelocity(btVector3(0, 0, 0));
        body_->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        // Written before setMassProps, which updates Bullet's static flag from the mass; the flags
        // read earlier would overwrite that if written later.
        body_->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        body_->setMassProps(mass_, ToBt(inertia_));
    }
    // Gravity is set per body: Bullet's world gravity skips sleeping bodies. Gyroscopic torque
    // would leak rotation into frozen axes.
    int bodyFlags = BT_DISABLE_WORLD_GRAVITY;
    if (!HasAny(constraints_, RigidbodyConstraints::FreezeRotation)) bodyFlags |= BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    body_->setFlags(bodyFlags);
    Vec3 g = (useGravity_ && !kinematic_ && world_) ? world_->Gravity() : Vec3{};
    body_->setGravity(ToBt(g));
    ApplyFactors();
    // Refreshes the world-space inverse inertia from the new moments, which InverseInertiaWorld
    // may read before the next step.
    body_->updateInertiaTensor();
    if (kinematic_) {
        body_->forceActivationState(DISABLE_DEACTIVATION);
    } else if (body_->getActivationState() == DISABLE_DEACTIVATION) {
        // Lifts the ban on sleeping left from being kinematic. Other states stay, so changing the
        // mass of a sleeping body does not wake it here.
        body_->forceActivationState(ACTIVE_TAG);
    }
}

void RigidBody::ApplyFactors() {
    if (!body_) return;
    body_->setLinearFactor(ToBt(LinearFactor()));
    body_->setAngularFactor(ToBt(AngularFactor()));
    // Bullet's factors only limit later changes, so speed already present on a newly frozen axis
    // has to be removed.
    ZeroFrozenVelocity();
}

void RigidBody::ApplyDamping(float dt) {
    if (!body_) return;
    // Bullet scales velocity by (1 - d)^dt each step; match (1 - drag * dt).
    auto convert = [dt](float drag) {
        // Needs dt above zero. With drag 2 and dt 0.02, keep is 0.96 and the damping 1 - 0.96^50,
        // about 0.87, which Bullet turns back into 0.96 per step. Drag beyond 1 / dt is held at
        // keep 0, a full stop, instead of reversing the motion.
        float keep = std::max(0.0f, 1.0f - drag * dt);
        return 1.0f - std::pow(keep, 1.0f / dt);
    };
    body_->setDamping(convert(drag_), convert(angularDrag_));
    dampingDt_ = dt;
}

void RigidBody::ZeroFrozenVelocity() {
    if (!body_ || constraints_ == RigidbodyConstraints::None) return;
    body_->setLinearVelocity(ToBt(Scale(FromBt(body_->getLinearVelocity()), LinearFactor())));
    body_->setAngularVelocity(ToBt(Scale(FromBt(body_->getAngularVelocity()), AngularFactor())));
}

void RigidBody::ChangeVelocity(Vec3 dv, Vec3 dw) {
    if (!body_ || kinematic_) return;
    body_->setLinearVelocity(body_->getLinearVelocity() + ToBt(Scale(dv, LinearFactor())));
    body_->setAngularVelocity(body_->getAngularVelocity() + ToBt(Scale(dw, AngularFactor())));
    body_->activate(true);
}

Vec3 RigidBody::InverseInertiaWorld(Vec3 v) const {
    if (!body_) return {};
    if (world_) world_->SyncIfDirty();
    return FromBt(body_->getInvInertiaTensorWorld() * ToBt(v));
}

Vec3 RigidBody::InertiaWorld(Vec3 v) const {
    if (!body_) return {};
    if (world_) world_->SyncIfDirty();
    const btMatrix3x3& basis = body_->getWorldTransform().getBasis();
    // Bullet's body axes are the principal axes, so there the inertia is one factor per axis. The
    // transpose undoes the rotation, and the result is turned back to world axes.
    btVector3 local = basis.transpose() * ToBt(v);
    local *= ToBt(inertia_);
    return FromBt(basis * local);
}

// ---------------- forces ----------------

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
    if (!CheckFinite(force, "force") || !body_ || kinematic_) return;
    switch (mode) {
        case ForceMode::Force: pendingForce_ += force; break;
        // The pending sum is in newtons, so the mass goes in here: 3 m/s² on 2 kg adds 6 N.
        case ForceMode::Acceleration: pendingForce_ += force * mass_; break;
        case ForceMode::Impulse: ChangeVelocity(force / mass_, {}); break;
        case ForceMode::VelocityChange: ChangeVelocity(force, {}); break;
    }
    body_->activate(true);
}

void RigidBody::AddRelativeForce(Vec3 localForce, ForceMode mode) {
    if (!CheckFinite(localForce, "force")) return;
    AddForce(GetTransform().Rotation() * localForce, mode);
}

void RigidBody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    if (!CheckFinite(force, "force") || !CheckFinite(worldPoint, "force position") || !body_ || kinematic_) return;
    // WorldCenterOfMass syncs pending collider changes, so the arm is measured from the current
    // centre. An arm of (1, 0, 0) with force (0, 10, 0) gives torque (0, 0, 10).
    Vec3 arm = worldPoint - WorldCenterOfMass();
    switch (mode) {
        case ForceMode::Force:
            pendingForce_ += force;
            pendingTorque_ += Cross(arm, force);
            break;
        case ForceMode::Acceleration:
            pendingForce_ += force * mass_;
            pendingTorque_ += Cross(arm, force * mass_);
            break;
        case ForceMode::Impulse: ChangeVelocity(force / mass_, InverseInertiaWorld(Cross(arm, force))); break;
        case ForceMode::VelocityChange:
            // Here force is a velocity; times the mass it is the impulse that would cause it, and
            // the spin follows from that impulse.
            ChangeVelocity(force, InverseInertiaWorld(Cross(arm, force * mass_)));
            break;
    }
    body_->activate(true);
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
    if (!CheckFinite(torque, "torque") || !body_ || kinematic_) return;
    switch (mode) {
        case ForceMode::Force: pendingTorque_ += torque; break;
        // The pending sum holds torque, so an angular acceleration is first multiplied by the
        // inertia.
        case ForceMode::Acceleration: pendingTorque_ += InertiaWorld(torque); break;
        case ForceMode::Impulse: ChangeVelocity({}, InverseInertiaWorld(torque)); break;
        case ForceMode::VelocityChange: ChangeVelocity({}, torque); break;
    }
    body_->activate(true);
}

void RigidBody::AddRelativeTorque(Vec3 localTorque, ForceMode mode) {
    if (!CheckFinite(localTorque, "torque")) return;
    AddTorque(GetTransform().Rotation() * localTorque, mode);
}

Vec3 RigidBody::GetPointVelocity(Vec3 worldPoint) const {
    // A spin of (0, 2, 0) at 3 m along Z from the centre adds (6, 0, 0) to the body's velocity.
    return Velocity() + Cross(AngularVelocity(), worldPoint - WorldCenterOfMass());
}

// ---------------- sleep ----------------

void RigidBody::Sleep() {
    // Kinematic bodies are left out because the forced state would replace the one that keeps them
    // awake.
    if (!body_ || kinematic_) return;
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->forceActivationState(ISLAND_SLEEPING);
}

void RigidBody::WakeUp() {
    // Bullet does not let activate replace DISABLE_DEACTIVATION, so a kinematic body keeps that
    // state.
    if (body_) body_->activate(true);
}

// A body Bullet merely considers ready to sleep still counts as awake, and one without a Bullet
// body is never asleep.
bool RigidBody::IsSleeping() const { return body_ && body_->getActivationState() == ISLAND_SLEEPING; }

RigidBody* NearestLiveBody(const Transform& from) {
    // Starts at the given transform itself and passes over bodies that are not live, so a part can
    // end up acting on a body further up.
    for (const Transform* t = &from; t; t = t->Parent())
        if (auto* b = t->Owner().GetComponent<RigidBody>())
            if (b->IsLive()) return b;
    return nullptr;
}

}  // namespace pg
