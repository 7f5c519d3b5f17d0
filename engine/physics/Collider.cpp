/*
 * Ties a component to its scene's physics world while it is enabled and answers geometric
 * questions about its shape. Trigger and size changes are only recorded here and mark the world
 * dirty. The point queries carry a world point into the shape's frame, let the subclass solve it
 * there, and carry the answer back.
 */
#include "engine/physics/Collider.h"

#include <cmath>

#include <btBulletCollisionCommon.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace pg {

Collider::Collider() = default;

Collider::~Collider() {
    // Normally gone already (OnDisable); never call back into a half-destroyed collider.
    if (world_) world_->RemoveCollider(*this, false);
}

void Collider::OnEnable() { PhysicsWorld::Of(Owner().GetScene()).AddCollider(*this); }

void Collider::OnDisable() {
    if (world_) world_->RemoveCollider(*this);
}

RigidBody* Collider::AttachedRigidbody() const {
    // The walk starts at the collider's own object, so a body there wins over a parent's. A body
    // without a world is passed over and the search goes on upwards.
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        for (auto& comp : t->Owner().Components())
            if (auto* b = dynamic_cast<RigidBody*>(comp.get()); b && b->World()) return b;
    return nullptr;
}

void Collider::SetTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    if (world_) world_->MarkDirty();
}

void Collider::SetCenter(Vec3 center) {
    if (!center.IsFinite()) {
        Log::Warn(std::string("non-finite collider centre refused on ") + Owner().Name());
        return;
    }
    center_ = center;
}

void Collider::MarkShapeDirty() {
    shapeDirty_ = true;
    if (world_) world_->MarkDirty();
}

bool Collider::CheckDimension(float value, const char* what) const {
    // Zero passes, while NaN and infinity fail the first test.
    if (std::isfinite(value) && value >= 0) return true;
    Log::Warn(std::string(TypeName()) + " " + what + " of " + std::to_string(value) + " refused on " + Owner().Name());
    return false;
}

Vec3 Collider::WorldCenter() const { return GetTransform().TransformPoint(center_); }

Bounds Collider::GetBounds() const {
    Vec3 c = WorldCenter();
    Vec3 scale = GetTransform().LossyScale();
    std::unique_ptr<btCollisionShape> temp;
    const btCollisionShape* shape = shape_.get();
    // shape_ fits only the scale it was built at, so a different scale is measured on a temporary
    // shape and the registered one stays untouched.
    if (!shape || !(scale == shapeScale_)) {
        temp = CreateShape(scale);
        shape = temp.get();
    }
    // With no shape the box has zero size and sits at the centre.
    if (!shape) return {c, {}};
    btVector3 lo, hi;
    shape->getAabb(ToBt(c, GetTransform().Rotation()), lo, hi);
    return Bounds::FromMinMax(FromBt(lo), FromBt(hi));
}

Vec3 Collider::ClosestPoint(Vec3 worldPoint) const {
    Vec3 c = WorldCenter();
    Quat r = GetTransform().Rotation();
    // Scale is not undone here: it goes to the subclass, which applies it to its dimensions.
    Vec3 local = r.Inverse() * (worldPoint - c);
    Vec3 nearest = LocalClosestPoint(local, GetTransform().LossyScale());
    // An inside point goes back exactly as given, free of rounding from the two rotations.
    if (nearest == local) return worldPoint;
    return c + r * nearest;
}

bool Collider::ContainsPoint(Vec3 worldPoint) const {
    Quat r = GetTransform().Rotation();
    Vec3 local = r.Inverse() * (worldPoint - WorldCenter());
    return LocalContains(local, GetTransform().LossyScale());
}

}  // namespace pg
