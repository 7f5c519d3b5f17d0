#pragma once
// The primitive colliders.
#include "engine/physics/Collider.h"

namespace pg {

class BoxCollider : public Collider {
    PG_COMPONENT(BoxCollider)
public:
    // Full size along the object's local axes, before the object's scale.
    Vec3 Size() const { return size_; }
    void SetSize(Vec3 size);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vec3 worldScale) const override;
    float Volume(Vec3 worldScale) const override;
    Vec3 PrincipalInertia(float mass, Vec3 worldScale) const override;
    Vec3 LocalClosestPoint(Vec3 local, Vec3 worldScale) const override;
    bool LocalContains(Vec3 local, Vec3 worldScale) const override;

private:
    Vec3 HalfExtents(Vec3 worldScale) const;
    Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
    PG_COMPONENT(SphereCollider)
public:
    float Radius() const { return radius_; }
    void SetRadius(float radius);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vec3 worldScale) const override;
    float Volume(Vec3 worldScale) const override;
    Vec3 PrincipalInertia(float mass, Vec3 worldScale) const override;
    Vec3 LocalClosestPoint(Vec3 local, Vec3 worldScale) const override;
    bool LocalContains(Vec3 local, Vec3 worldScale) const override;

private:
    // A sphere stays round: the largest scale axis sets its radius.
    float ScaledRadius(Vec3 worldScale) const;
    float radius_ = 0.5f;
};

// Height is the full length including both caps; a height under twice the radius reads as a
// sphere.
class CapsuleCollider : public Collider {
    PG_COMPONENT(CapsuleCollider)
public:
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float Height() const { return height_; }
    void SetHeight(float height);
    // Axis of the capsule in the object's space: 0 x, 1 y, 2 z.
    int Direction() const { return direction_; }
    void SetDirection(int axis);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vec3 worldScale) const override;
    float Volume(Vec3 worldScale) const override;
    Vec3 PrincipalInertia(float mass, Vec3 worldScale) const override;
    Vec3 LocalClosestPoint(Vec3 local, Vec3 worldScale) const override;
    bool LocalContains(Vec3 local, Vec3 worldScale) const override;

private:
    // Scaled radius and the length of the straight part between the caps.
    void Scaled(Vec3 worldScale, float& radius, float& straight) const;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace pg
