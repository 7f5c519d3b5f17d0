#pragma once
// Base of the colliders. A collider with a RigidBody on its object or a parent is part of that
// body (a child of its compound shape); without one it is static. Triggers stand alone in the
// world either way and only report overlaps.
#include <cstdint>
#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/physics/Bounds.h"

class btCollisionObject;
class btCollisionShape;

namespace pg {

class PhysicsWorld;
class RigidBody;

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    // The nearest enabled body on this object or its parents; nullptr for a static collider.
    RigidBody* AttachedRigidbody() const;

    bool IsTrigger() const { return isTrigger_; }
    // Takes effect at the next physics sync; the current touches end and start again as the new kind.
    void SetTrigger(bool trigger);

    // Offset of the shape from the object's origin, in the object's local (scaled) space.
    Vec3 Center() const { return center_; }
    void SetCenter(Vec3 center);

    // World box around the shape as it stands now.
    Bounds GetBounds() const;
    // The point of the shape nearest to `worldPoint`; the point itself when it is inside.
    Vec3 ClosestPoint(Vec3 worldPoint) const;
    // Whether the point is inside (or on) the shape. A ray starting there does not hit it.
    bool ContainsPoint(Vec3 worldPoint) const;

    // The world this collider is registered with while enabled.
    PhysicsWorld* World() const { return world_; }
    // Bullet's object while the collider stands alone (static or trigger); nullptr while it is a
    // child of its body's compound shape or not in a world.
    btCollisionObject* BulletObject() const { return object_.get(); }
    const btCollisionShape* BulletShape() const { return shape_.get(); }

    void OnEnable() override;
    void OnDisable() override;

protected:
    // The shape at this world scale, centred on its own origin. nullptr for a collider that
    // takes no part in contacts and ray casts (it still resolves its body).
    virtual std::unique_ptr<btCollisionShape> CreateShape(Vec3 worldScale) const = 0;
    // Volume and principal moments of inertia about the shape's centre, at this world scale:
    // a body shares its mass between its colliders by volume.
    virtual float Volume(Vec3 worldScale) const { return 0; }
    virtual Vec3 PrincipalInertia(float mass, Vec3 worldScale) const { return Vec3::One() * mass; }
    // Nearest point of the shape to `local`, both in the shape's frame (centre at the origin,
    // world-scaled dimensions, object rotation removed).
    // The default (a shape with no inside, like a height field) answers its centre.
    virtual Vec3 LocalClosestPoint(Vec3 local, Vec3 worldScale) const { return {}; }
    // Whether `local` (same frame) is inside or on the shape. Shapes with no inside say no.
    virtual bool LocalContains(Vec3 local, Vec3 worldScale) const { return false; }
    // Rebuilds the shape at the next sync (a size changed).
    void MarkShapeDirty();
    // Size values must be finite and not negative; logs and returns false otherwise.
    bool CheckDimension(float value, const char* what) const;

    Vec3 center_;

private:
    friend class PhysicsWorld;
    friend class RigidBody;

    // Off: not in Bullet; Child: part of its body's compound; Alone: its own Bullet object;
    // Shapeless: resolved to its body but with no shape.
    enum class Mode : uint8_t { Off, Child, Alone, Shapeless };

    Vec3 WorldCenter() const;

    bool isTrigger_ = false;
    PhysicsWorld* world_ = nullptr;
    // Registration order, used to order pairs and callbacks deterministically.
    uint64_t id_ = 0;

    // Bullet state, managed by the world.
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> object_;
    Vec3 shapeScale_{1, 1, 1};
    bool shapeDirty_ = true;
    Mode mode_ = Mode::Off;
    RigidBody* body_ = nullptr;  // the body it is attached to in Bullet
    bool asTrigger_ = false;     // trigger flag it was attached with
    Vec3 relPosition_;           // pose relative to the body's frame, while a child
    Quat relRotation_;
    Vec3 pushedPosition_;        // world pose last given to Bullet, while alone
    Quat pushedRotation_;
};

}  // namespace pg
