/*
 * Gives the box, sphere and capsule their Bullet shapes, mass properties and point tests. Each
 * class turns its stored size and the world scale into final dimensions in one helper, and its
 * other geometry methods start from that helper, so contacts, inertia and queries agree on the
 * size. Setters check a value, store it and mark the shape for rebuilding.
 */
#include "engine/physics/Colliders.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

#include "engine/core/Log.h"
#include "engine/physics/BulletConvert.h"

namespace pg {

namespace {
// Bullet needs a little size to work with.
constexpr float kMinDimension = 1e-4f;

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxOf(Vec3 v) { return std::max({v.x, v.y, v.z}); }
}  // namespace

// ---------------- box ----------------

void BoxCollider::SetSize(Vec3 size) {
    // All three axes are checked before anything is stored, so one bad value leaves the old size
    // whole.
    if (!CheckDimension(size.x, "size") || !CheckDimension(size.y, "size") || !CheckDimension(size.z, "size")) return;
    size_ = size;
    MarkShapeDirty();
}

Vec3 BoxCollider::HalfExtents(Vec3 s) const {
    // Mirrored scales count by their absolute value and flat sides keep a sliver: size (2, 1, 0)
    // at scale (-3, 1, 1) gives (3, 0.5, 0.0001).
    Vec3 h = Scale(size_, Abs(s)) * 0.5f;
    return {std::max(h.x, kMinDimension), std::max(h.y, kMinDimension), std::max(h.z, kMinDimension)};
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(Vec3 s) const {
    Vec3 h = HalfExtents(s);
    // The smallest half extent decides the margin: 0.5 leaves it at 0.04, 0.1 lowers it to 0.02.
    auto box = std::make_unique<btBoxShape>(ToBt(h));
    // Bullet's margin sits inside the box; keep it smaller than a thin box.
    box->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
    return box;
}

float BoxCollider::Volume(Vec3 s) const {
    Vec3 h = HalfExtents(s);
    return 8.0f * h.x * h.y * h.z;
}

Vec3 BoxCollider::PrincipalInertia(float m, Vec3 s) const {
    Vec3 h = HalfExtents(s);
    // A solid box has m/12 times the squared full sizes, which is m/3 with half sizes. Mass 3 and
    // half extents (1, 2, 3) give (13, 10, 5).
    return Vec3{h.y * h.y + h.z * h.z, h.x * h.x + h.z * h.z, h.x * h.x + h.y * h.y} * (m / 3.0f);
}

Vec3 BoxCollider::LocalClosestPoint(Vec3 l, Vec3 s) const {
    Vec3 h = HalfExtents(s);
    // A point inside comes back unchanged, which is how ClosestPoint recognises it.
    return {std::clamp(l.x, -h.x, h.x), std::clamp(l.y, -h.y, h.y), std::clamp(l.z, -h.z, h.z)};
}

bool BoxCollider::LocalContains(Vec3 l, Vec3 s) const {
    Vec3 h = HalfExtents(s);
    return std::fabs(l.x) <= h.x && std::fabs(l.y) <= h.y && std::fabs(l.z) <= h.z;
}

// ---------------- sphere ----------------

void SphereCollider::SetRadius(float radius) {
    if (!CheckDimension(radius, "radius")) return;
    radius_ = radius;
    MarkShapeDirty();
}

float SphereCollider::ScaledRadius(Vec3 s) const { return std::max(radius_ * MaxOf(Abs(s)), kMinDimension); }

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(Vec3 s) const {
    return std::make_unique<btSphereShape>(ScaledRadius(s));
}

float SphereCollider::Volume(Vec3 s) const {
    float r = ScaledRadius(s);
    return 4.0f / 3.0f * kPi * r * r * r;
}

Vec3 SphereCollider::PrincipalInertia(float m, Vec3 s) const {
    float r = ScaledRadius(s);
    return Vec3::One() * (0.4f * m * r * r);
}

Vec3 SphereCollider::LocalClosestPoint(Vec3 l, Vec3 s) const {
    float r = ScaledRadius(s);
    float d = l.Length();
    // The division is reached only when d exceeds r, which is at least kMinDimension, so d is
    // never zero there.
    return d <= r ? l : l * (r / d);
}

bool SphereCollider::LocalContains(Vec3 l, Vec3 s) const {
    float r = ScaledRadius(s);
    return l.SqrLength() <= r * r;
}

// ---------------- capsule ----------------

void CapsuleCollider::SetRadius(float radius) {
    if (!CheckDimension(radius, "radius")) return;
    radius_ = radius;
    MarkShapeDirty();
}

void CapsuleCollider::SetHeight(float height) {
    if (!CheckDimension(height, "height")) return;
    height_ = height;
    MarkShapeDirty();
}

void CapsuleCollider::SetDirection(int axis) {
    // The axis later indexes vector components, so it must stay within 0 to 2.
    if (axis < 0 || axis > 2) {
        Log::Warn("capsule direction " + std::to_string(axis) + " refused on " + Owner().Name() + " (0, 1 or 2)");
        return;
    }
    direction_ = axis;
    MarkShapeDirty();
}

void CapsuleCollider::Scaled(Vec3 s, float& radius, float& straight) const {
    Vec3 a = Abs(s);
    // Scale along the axis stretches the height, and the larger of the other two widens the
    // radius. Radius 0.5 and height 2 along y at scale (2, 3, 1) give radius 1 and a straight part
    // of 6 - 2 = 4. At scale (4, 1, 1) the radius is 2 and the straight part stops at 0, a sphere.
    float along = a[direction_];
    float across = std::max(a[(direction_ + 1) % 3], a[(direction_ + 2) % 3]);
    radius = std::max(radius_ * across, kMinDimension);
    straight = std::max(height_ * along - 2.0f * radius, 0.0f);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(Vec3 s) const {
    float r, h;
    Scaled(s, r, h);
    // Bullet's capsule height is the distance between the cap centres, so the straight part goes
    // in as it is.
    switch (direction_) {
        case 0: return std::make_unique<btCapsuleShapeX>(r, h);
        case 2: return std::make_unique<btCapsuleShapeZ>(r, h);
        default: return std::make_unique<btCapsuleShape>(r, h);
    }
}

float CapsuleCollider::Volume(Vec3 s) const {
    float r, h;
    Scaled(s, r, h);
    return kPi * r * r * h + 4.0f / 3.0f * kPi * r * r * r;
}

Vec3 CapsuleCollider::PrincipalInertia(float m, Vec3 s) const {
    float r, h;
    Scaled(s, r, h);
    float cylinder = kPi * r * r * h;
    float caps = 4.0f / 3.0f * kPi * r * r * r;
    // Mass is split by volume: radius 1 and straight part 4 give the cylinder three quarters. The
    // caps' volume is above zero, so the divisor is too.
    float mc = m * cylinder / (cylinder + caps);
    float ms = m - mc;  // both caps together
    float axial = mc * r * r / 2.0f + ms * 0.4f * r * r;
    // The last terms move the caps out to the cylinder's ends, each cap's centre of mass lying
    // 3r/8 beyond. With h at 0 this leaves the sphere's 0.4 r * r.
    float across = mc * (h * h / 12.0f + r * r / 4.0f) + ms * (0.4f * r * r + h * h / 4.0f + 3.0f * h * r / 8.0f);
    Vec3 out = Vec3::One() * across;
    out[direction_] = axial;
    return out;
}

Vec3 CapsuleCollider::LocalClosestPoint(Vec3 l, Vec3 s) const {
    float r, h;
    Scaled(s, r, h);
    Vec3 onAxis{};
    // The nearest point on the straight segment reduces the rest to a sphere test. Along y with r
    // 1 and h 4, (3, 5, 0) gives (0, 2, 0), and the surface point is about (0.71, 2.71, 0).
    onAxis[direction_] = std::clamp(l[direction_], -h / 2.0f, h / 2.0f);
    Vec3 d = l - onAxis;
    float len = d.Length();
    return len <= r ? l : onAxis + d * (r / len);
}

bool CapsuleCollider::LocalContains(Vec3 l, Vec3 s) const {
    float r, h;
    Scaled(s, r, h);
    Vec3 onAxis{};
    onAxis[direction_] = std::clamp(l[direction_], -h / 2.0f, h / 2.0f);
    return (l - onAxis).SqrLength() <= r * r;
}

}  // namespace pg
