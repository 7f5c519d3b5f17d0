#pragma once
// Joints couple the body on their object to a connected body (or to the world when there is
// none): a ball joint (a trailer's hitch), a hinge about an axis, or a fixed weld.
//
// The Bullet constraint lives only inside each physics step: it is built from the anchors just
// before the step and taken out at its end, so a body that is disabled or destroyed between
// steps can never leave Bullet holding a dead body.
#include <memory>

#include "engine/core/SceneObject.h"

class btTypedConstraint;

namespace pg {

class RigidBody;
class JointSweeper;

enum class JointType { Ball, Hinge, Fixed };

class Joint : public Behaviour {
    PG_COMPONENT(Joint)
public:
    Joint();
    ~Joint() override;

    JointType type = JointType::Ball;
    // Where the joint sits, in this object's frame.
    Vec3 anchor;
    // Hinge axis in this object's frame.
    Vec3 axis{1, 0, 0};
    // The same point in the connected body's frame; taken from where the bodies stand when the
    // joint first acts while this is set.
    bool autoConfigureConnectedAnchor = true;
    Vec3 connectedAnchor;
    bool enableCollision = false;

    // Empty holds to the world. A connected body that is disabled or destroyed leaves the joint
    // slack until it is back (or another is set).
    RigidBody* connectedBody() const { return connected_.Get(); }
    void SetConnectedBody(RigidBody* body);
    // The body on this object (or a parent) that the joint holds.
    RigidBody* Body() const;
    // Whether the constraint took part in the last physics step.
    bool WasActive() const { return wasActive_; }

    void OnPhysicsStep() override;
    void OnDisable() override;

private:
    friend class JointSweeper;
    void RemoveConstraint();

    Ref<RigidBody> connected_;
    bool hasConnected_ = false;
    bool connectedAnchorSet_ = false;
    bool wasActive_ = false;
    std::unique_ptr<btTypedConstraint> constraint_;
    JointSweeper* sweeper_ = nullptr;
};

}  // namespace pg
