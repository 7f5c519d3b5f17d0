/*
 * Builds, converts and blends the rotations declared in Math.h. Degrees come in and go out, while
 * the work inside is done in radians on half angles, as quaternions need. Euler and EulerAngles
 * share one axis order and must change together. Degenerate input such as a zero direction,
 * parallel vectors or a quaternion near zero length takes its own branch, so that no division by
 * almost zero takes place.
 */
#include "engine/core/Math.h"

namespace pg {

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 a = axis.Normalized();
    // A quaternion stores half the rotation angle: 90 degrees about y gives sin 45 and cos 45, so
    // (0, 0.7071, 0, 0.7071).
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
    // The rightmost factor acts first, hence z, x, y. EulerAngles reads its matrix on the basis of
    // this order.
    return AngleAxis(yDeg, Vec3::Up()) * AngleAxis(xDeg, Vec3::Right()) * AngleAxis(zDeg, Vec3::Forward());
}

Quat Quat::Normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-12f) return Identity();
    return {x / l, y / l, z / l, w / l};
}

static float Wrap360(float deg) {
    float r = mathf::Repeat(deg, 360.0f);
    // Values a hair under 360 after rounding read as 0.
    return r >= 359.99995f ? 0.0f : r;
}

Vec3 Quat::EulerAngles() const {
    // Rotation matrix of q = Ry * Rx * Rz; see Euler().
    Quat q = Normalized();
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    float m00 = 1 - 2 * (yy + zz), m02 = 2 * (xz + wy);
    float m10 = 2 * (xy + wz), m11 = 1 - 2 * (xx + zz), m12 = 2 * (yz - wx);
    float m20 = 2 * (xz - wy), m22 = 1 - 2 * (xx + yy);
    // Rounding can push the sine of the x angle slightly past 1, where asin would return NaN.
    float sx = std::clamp(-m12, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sx) < 0.999999f) {
        ex = std::asin(sx);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // With x at +90 or -90 degrees, y and z turn about the same line and only their
        // combination can be recovered. It is all given to y, and z is reported as 0.
        ex = sx > 0 ? kPi / 2 : -kPi / 2;
        ey = std::atan2(-m20, m00);
        ez = 0;
    }
    // asin and atan2 give signed angles; an x of -30 leaves here as 330.
    return {Wrap360(ex * kRad2Deg), Wrap360(ey * kRad2Deg), Wrap360(ez * kRad2Deg)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    if (f.SqrLength() < 1e-12f) return Identity();
    Vec3 r = Cross(up, f);
    // When up is parallel to forward the cross product vanishes. World up replaces it, or world
    // right if forward itself is nearly vertical.
    if (r.SqrLength() < 1e-12f) r = Cross(std::fabs(f.y) < 0.9f ? Vec3::Up() : Vec3::Right(), f);
    r = r.Normalized();
    Vec3 u = Cross(f, r);
    // Columns are r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // The branches pick the largest of w, x, y and z to take the root of, which keeps the divisor
    // s well away from zero. For the identity matrix the trace is 3, s is 4 and w is 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quat Quat::FromTo(Vec3 from, Vec3 to) {
    Vec3 a = from.Normalized(), b = to.Normalized();
    float d = Dot(a, b);
    if (d > 0.999999f) return Identity();
    // Opposite vectors have no unique axis, so one perpendicular to a is taken; the second cross
    // product serves when a lies along x.
    if (d < -0.999999f) {
        Vec3 axis = Cross(Vec3::Right(), a);
        if (axis.SqrLength() < 1e-6f) axis = Cross(Vec3::Up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vec3 c = Cross(a, b);
    // (sin, 1 + cos) of the full angle points the same way as (sin, cos) of the half angle, so
    // normalizing is enough. A zero input vector ends as the identity.
    return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

float AngleBetween(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

Quat Slerp(const Quat& a, const Quat& b0, float t) {
    t = mathf::Clamp01(t);
    Quat b = b0;
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // Flipping one end makes the blend take the shorter way round.
    if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
    // For nearly equal rotations sin(th) approaches zero, so a normalized straight blend replaces
    // the division below.
    if (d > 0.9995f) {
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
            .Normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

}  // namespace pg
