#include "engine/physics/Joint.h"

#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>
#include <BulletDynamics/ConstraintSolver/btPoint2PointConstraint.h>
#include <BulletDynamics/Dynamics/btActionInterface.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace pg {

// Takes every joint's constraint out at the end of the step it took part in.
class JointSweeper : public btActionInterface {
public:
    explicit JointSweeper(PhysicsWorld& w) : world(w) { world.World()->addAction(this); }
    ~JointSweeper() override { world.World()->removeAction(this); }
    void updateAction(btCollisionWorld*, btScalar) override {
        for (Joint* j : joints) j->RemoveConstraint();
    }
    void debugDraw(btIDebugDraw*) override {}

    PhysicsWorld& world;
    std::vector<Joint*> joints;

    static std::map<PhysicsWorld*, std::unique_ptr<JointSweeper>>& All() {
        static std::map<PhysicsWorld*, std::unique_ptr<JointSweeper>> s;
        return s;
    }
};

namespace {
// Bullet's frame of a body (its centre of mass and principal axes) in the object's frame.
btTransform ComFrame(const RigidBody& b) { return btTransform(ToBt(b.InertiaTensorRotation()), ToBt(b.CenterOfMass())); }
}  // namespace

Joint::Joint() = default;

Joint::~Joint() {
    RemoveConstraint();
    if (sweeper_) std::erase(sweeper_->joints, this);
}

void Joint::SetConnectedBody(RigidBody* body) {
    connected_ = body;
    hasConnected_ = body != nullptr;
    connectedAnchorSet_ = false;
}

RigidBody* Joint::Body() const { return NearestLiveBody(GetTransform()); }

void Joint::RemoveConstraint() {
    if (!constraint_) return;
    if (sweeper_) sweeper_->world.World()->removeConstraint(constraint_.get());
    constraint_.reset();
}

void Joint::OnDisable() {
    RemoveConstraint();
    if (sweeper_) {
        std::erase(sweeper_->joints, this);
        if (sweeper_->joints.empty()) JointSweeper::All().erase(&sweeper_->world);
        sweeper_ = nullptr;
    }
    wasActive_ = false;
}

void Joint::OnPhysicsStep() {
    RemoveConstraint();
    wasActive_ = false;
    RigidBody* a = Body();
    RigidBody* b = connected_.Get();
    // A connected body that is gone or switched off lets the joint go slack; it never turns
    // into a pin in the air.
    if (hasConnected_ && (!b || !b->IsLive())) return;
    if (!a || a == b || !a->World()) return;
    PhysicsWorld& world = *a->World();
    if (b && b->World() != &world) return;
    // The bodies must be in Bullet with their current shapes before a constraint names them.
    world.SyncIfDirty();
    btRigidBody* ba = a->BulletBody();
    // Without a connected body the joint holds to the world.
    btRigidBody* bb = b ? b->BulletBody() : &btTypedConstraint::getFixedBody();
    if (!ba || !bb) return;
    if (!sweeper_) {
        auto& all = JointSweeper::All();
        auto it = all.find(&world);
        if (it == all.end()) it = all.emplace(&world, std::make_unique<JointSweeper>(world)).first;
        sweeper_ = it->second.get();
        sweeper_->joints.push_back(this);
    }

    Transform& ta = a->GetTransform();
    Vec3 worldAnchor = GetTransform().TransformPoint(anchor);
    if (autoConfigureConnectedAnchor && !connectedAnchorSet_) {
        connectedAnchor = b ? b->GetTransform().InverseTransformPoint(worldAnchor) : worldAnchor;
        connectedAnchorSet_ = true;
    }
    // Frames in each body's Bullet frame.
    btTransform frameA = ComFrame(*a).inverse() *
                         ToBt(ta.InverseTransformPoint(worldAnchor), ta.Rotation().Inverse() * GetTransform().Rotation());
    btTransform frameB;
    if (b) {
        Transform& tb = b->GetTransform();
        frameB = ComFrame(*b).inverse() *
                 ToBt(connectedAnchor, tb.Rotation().Inverse() * GetTransform().Rotation());
    } else {
        frameB = ToBt(connectedAnchor, GetTransform().Rotation());
    }

    switch (type) {
        case JointType::Ball:
            constraint_ = std::make_unique<btPoint2PointConstraint>(*ba, *bb, frameA.getOrigin(), frameB.getOrigin());
            break;
        case JointType::Hinge: {
            Vec3 ax = axis.Normalized();
            if (ax.SqrLength() < 0.5f) ax = Vec3::Right();
            Quat toAxis = Quat::FromTo(Vec3::Forward(), ax);  // Bullet's hinge turns about the frame's z
            btTransform ra = frameA * btTransform(ToBt(toAxis));
            btTransform rb = frameB * btTransform(ToBt(toAxis));
            constraint_ = std::make_unique<btHingeConstraint>(*ba, *bb, ra, rb);
            break;
        }
        case JointType::Fixed:
            constraint_ = std::make_unique<btFixedConstraint>(*ba, *bb, frameA, frameB);
            break;
    }
    // Built afresh each step, the joint has no carried-over impulse to hold it: let it take up
    // most of its drift at once.
    if (type == JointType::Fixed)
        for (int axis = 0; axis < 6; ++axis) constraint_->setParam(BT_CONSTRAINT_ERP, 0.8f, axis);
    else
        constraint_->setParam(BT_CONSTRAINT_ERP, 0.8f, -1);
    world.World()->addConstraint(constraint_.get(), !enableCollision);
    ba->activate(true);
    if (b) bb->activate(true);
    wasActive_ = true;
}

}  // namespace pg
