/*
 * Decides whether a trigger box overlaps a height field without producing contacts. The box's pose
 * is taken into the field's frame, where its bounds limit which triangles Bullet visits; each
 * visited triangle is then carried into the box's frame for a separating axis test, and the first
 * overlap settles the answer. Nothing is kept between calls.
 */
#include "engine/physics/TriggerOverlap.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

namespace pg {

namespace {

// Separating axis test of a triangle against the box [-h, h] (the triangle in the box's frame).
bool TriangleOverlapsBox(const btVector3 v[3], const btVector3& h) {
    // The box's faces.
    for (int k = 0; k < 3; ++k) {
        float lo = std::min({v[0][k], v[1][k], v[2][k]}), hi = std::max({v[0][k], v[1][k], v[2][k]});
        if (lo > h[k] || hi < -h[k]) return false;
    }
    const btVector3 e[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
    // The triangle's plane.
    const btVector3 n = e[0].cross(e[1]);
    const float r = h.x() * std::fabs(n.x()) + h.y() * std::fabs(n.y()) + h.z() * std::fabs(n.z());
    // All three corners project equally onto the normal, so one is enough; a degenerate triangle
    // has a zero normal and is never rejected here.
    if (std::fabs(n.dot(v[0])) > r) return false;
    // Each box axis crossed with each edge.
    for (const btVector3& edge : e)
        for (int k = 0; k < 3; ++k) {
            btVector3 unit(0, 0, 0);
            unit[k] = 1;
            const btVector3 axis = unit.cross(edge);
            // An edge parallel to the box axis gives a near-zero cross product, whose projections
            // are only rounding noise and could report a false gap.
            if (axis.length2() < 1e-12f) continue;
            const float p0 = axis.dot(v[0]), p1 = axis.dot(v[1]), p2 = axis.dot(v[2]);
            const float rad = h.x() * std::fabs(axis.x()) + h.y() * std::fabs(axis.y()) + h.z() * std::fabs(axis.z());
            if (std::min({p0, p1, p2}) > rad || std::max({p0, p1, p2}) < -rad) return false;
        }
    return true;
}

struct Probe : btTriangleCallback {
    btTransform toBox;  // from the field's frame to the box's
    btVector3 half;
    bool touches = false;
    void processTriangle(btVector3* t, int, int) override {
        // Bullet keeps calling for the remaining triangles, so later ones are skipped cheaply
        // here.
        if (touches) return;
        const btVector3 v[3] = {toBox(t[0]), toBox(t[1]), toBox(t[2])};
        touches = TriangleOverlapsBox(v, half);
    }
};

}  // namespace

// Accepts either order, but BoxTouchesHeightfield casts its arguments unchecked and needs the box
// first.
bool IsTriggerOnHeightfield(const btCollisionObject& a, const btCollisionObject& b) {
    auto one = [](const btCollisionObject& box, const btCollisionObject& field) {
        return (box.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) &&
               box.getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE &&
               field.getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE;
    };
    return one(a, b) || one(b, a);
}

bool BoxTouchesHeightfield(const btCollisionObject& box, const btCollisionObject& field, float slack) {
    const auto* shape = static_cast<const btBoxShape*>(box.getCollisionShape());
    const auto* ground = static_cast<const btHeightfieldTerrainShape*>(field.getCollisionShape());
    Probe probe;
    // Slack widens each axis separately: half 0.5 with slack 0.1 reaches 0.6 along an axis, and
    // about 0.17 beyond a corner diagonally.
    probe.half = shape->getHalfExtentsWithMargin() + btVector3(slack, slack, slack);
    const btTransform boxInField = field.getWorldTransform().inverse() * box.getWorldTransform();
    probe.toBox = boxInField.inverse();
    // The box's bounds in the field's frame pick the triangles to test.
    btVector3 lo, hi;
    btTransform local = boxInField;
    const btMatrix3x3 abs = local.getBasis().absolute();
    // Each row gives the rotated box's reach along one field axis: half extents of 1 turned 45
    // degrees about y reach 1.41 in x.
    const btVector3 extent(abs[0].dot(probe.half), abs[1].dot(probe.half), abs[2].dot(probe.half));
    lo = local.getOrigin() - extent;
    hi = local.getOrigin() + extent;
    ground->processAllTriangles(&probe, lo, hi);
    return probe.touches;
}

}  // namespace pg
