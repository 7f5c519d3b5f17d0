/*
 * Small value types for points and rotations, with scalar helpers for blending and wrapping
 * angles. Vectors and quaternions are plain floats passed by value, and the named operations
 * return new values rather than changing their operands. Quat builds on the Vec3 products, and the
 * larger conversions live in Math.cpp. Rotation code expects unit quaternions and does not check
 * for them.
 */
#pragma once
// Vectors, quaternions and the angle helpers the game uses.
// Left-handed, y up, z forward, x right; angles in degrees at every public interface.
#include <algorithm>
#include <cmath>

namespace pg {

// The trigonometric functions of the standard library take radians, so degrees are multiplied by
// kDeg2Rad on the way in and results by kRad2Deg on the way out.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    // Exact comparison per component, with no tolerance; a NaN component makes a vector unequal
    // even to itself.
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;
    // No range check: an index other than 0 or 1 reads z.
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    // Avoids the square root, which suits comparisons; a threshold must then be squared as well.
    float SqrLength() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(SqrLength()); }
    Vec3 Normalized() const {
        float l = Length();
        // A vector too short to have a usable direction becomes zero instead of being divided by
        // almost nothing. Callers that need a direction have to test for that.
        return l > 1e-9f ? *this / l : Vec3{};
    }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Down() { return {0, -1, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Back() { return {0, 0, -1}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Left() { return {-1, 0, 0}; }
};

inline constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
inline constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order of the operands sets the sign: Cross(Up, Forward) is (1, 0, 0), which is Right, and
// swapping them gives Left.
inline constexpr Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
// t is clamped, so the result does not run past either end.
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// Unit quaternion (x, y, z, w). Rotating a vector follows the usual formulas; read in a
// left-handed frame they turn +z towards +x for a positive angle about y (clockwise from above).
struct Quat {
    // The default is the identity rotation, not four zeros.
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    // Stores the parts as given; a caller with parts of another length has to call Normalized.
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat Identity() { return {0, 0, 0, 1}; }
    static Quat AngleAxis(float degrees, Vec3 axis);
    // Applied z, then x, then y.
    static Quat Euler(float xDeg, float yDeg, float zDeg);
    static Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
    // Rotation whose forward (+z) is `forward` and whose up is as close to `up` as it can be.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    static Quat FromTo(Vec3 from, Vec3 to);

    // Euler angles in degrees, each in [0, 360).
    Vec3 EulerAngles() const;
    // The conjugate, which equals the inverse only while the length is 1.
    Quat Inverse() const { return {-x, -y, -z, w}; }
    Quat Normalized() const;
    // a * b rotates by b first and then by a, so the order matters.
    Quat operator*(const Quat& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vec3 operator*(Vec3 v) const {
        // Same result as q * v * q^-1 with fewer multiplications. For 90 degrees about y and v =
        // (0, 0, 1), t is (1.4142, 0, 0), t * w adds (1, 0, 0) and the last cross product adds (0,
        // 0, -1), giving (1, 0, 0).
        Vec3 u{x, y, z};
        Vec3 t = Cross(u, v) * 2.0f;
        return v + t * w + Cross(u, t);
    }
    // Compares the stored parts, so q and -q differ here although they rotate alike; AngleBetween
    // reports 0 for them.
    constexpr bool operator==(const Quat&) const = default;
};

// Angle between two rotations in degrees.
float AngleBetween(const Quat& a, const Quat& b);
Quat Slerp(const Quat& a, const Quat& b, float t);

namespace mathf {
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Gives the position of v between a and b, so (10, 20, 15) gives 0.5. It works for a > b too, and
// equal ends return 0 instead of dividing by zero.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
// Zero counts as positive, so the result is not 0 for any input.
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
inline float MoveTowards(float cur, float target, float maxDelta) {
    // Landing on the target exactly stops overshoot: from 0 to 10 in steps of 3 the values are 3,
    // 6, 9, 10.
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + Sign(target - cur) * maxDelta;
}
// Wraps t into [0, length).
inline float Repeat(float t, float length) {
    // floor rounds down for negatives too, so Repeat(-30, 360) is -30 + 360 = 330, where fmod
    // would keep the sign.
    float r = t - std::floor(t / length) * length;
    // A tiny negative t can round up to length itself, which lies outside the half-open range.
    return r >= length ? 0.0f : r;
}
// Shortest signed difference between two angles, in (-180, 180].
inline float DeltaAngle(float current, float target) {
    // From 350 to 10 the difference is -340, which wraps to 20; from 10 to 350 it is 340, which
    // becomes -20.
    float d = Repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}
inline bool Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude, about 0.001 around 1000, and does not drop
    // below 1e-6 near zero.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
}  // namespace mathf

}  // namespace pg
