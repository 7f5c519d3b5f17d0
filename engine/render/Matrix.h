#pragma once
// Column-major 4x4 matrices for the renderer. World space stays the game's left-handed frame;
// the projection maps view-space +z (forward) into GL's clip space, so nothing is mirrored.
#include <cmath>

#include "engine/core/Math.h"

namespace pg {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // m[col * 4 + row]

    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }

    static Mat4 Identity() { return {}; }
    static Mat4 Translation(Vec3 t) {
        Mat4 r;
        r.At(0, 3) = t.x;
        r.At(1, 3) = t.y;
        r.At(2, 3) = t.z;
        return r;
    }
    static Mat4 Rotation(const Quat& q) {
        Mat4 r;
        Vec3 cx = q * Vec3{1, 0, 0}, cy = q * Vec3{0, 1, 0}, cz = q * Vec3{0, 0, 1};
        for (int i = 0; i < 3; ++i) {
            r.At(i, 0) = cx[i];
            r.At(i, 1) = cy[i];
            r.At(i, 2) = cz[i];
        }
        return r;
    }
    static Mat4 Scaling(Vec3 s) {
        Mat4 r;
        r.At(0, 0) = s.x;
        r.At(1, 1) = s.y;
        r.At(2, 2) = s.z;
        return r;
    }
    static Mat4 TRS(Vec3 t, const Quat& q, Vec3 s) { return Translation(t) * Rotation(q) * Scaling(s); }

    // Looks along +z of the camera's pose; the inverse of a rigid pose.
    static Mat4 View(Vec3 eye, const Quat& rotation) {
        Mat4 r;
        Vec3 ax = rotation * Vec3{1, 0, 0}, ay = rotation * Vec3{0, 1, 0}, az = rotation * Vec3{0, 0, 1};
        for (int i = 0; i < 3; ++i) {
            r.At(0, i) = ax[i];
            r.At(1, i) = ay[i];
            r.At(2, i) = az[i];
        }
        r.At(0, 3) = -Dot(ax, eye);
        r.At(1, 3) = -Dot(ay, eye);
        r.At(2, 3) = -Dot(az, eye);
        return r;
    }
    // Vertical field of view in degrees; view-space z in [near, far] maps to depth -1..1.
    static Mat4 Perspective(float fovYDeg, float aspect, float nearZ, float farZ) {
        Mat4 r;
        float f = 1.0f / std::tan(fovYDeg * kDeg2Rad / 2);
        r.At(0, 0) = f / aspect;
        r.At(1, 1) = f;
        r.At(2, 2) = (farZ + nearZ) / (farZ - nearZ);
        r.At(2, 3) = -2 * farZ * nearZ / (farZ - nearZ);
        r.At(3, 2) = 1;
        r.At(3, 3) = 0;
        return r;
    }
    // Orthographic: view-space x in ±halfW, y in ±halfH, z in [near, far] to clip space.
    static Mat4 OrthoDepth(float halfW, float halfH, float nearZ, float farZ) {
        Mat4 r;
        r.At(0, 0) = 1 / halfW;
        r.At(1, 1) = 1 / halfH;
        r.At(2, 2) = 2 / (farZ - nearZ);
        r.At(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
        return r;
    }
    // Screen pixels, origin bottom-left, to clip space.
    static Mat4 Ortho(float width, float height) {
        Mat4 r;
        r.At(0, 0) = 2 / width;
        r.At(1, 1) = 2 / height;
        r.At(0, 3) = -1;
        r.At(1, 3) = -1;
        return r;
    }

    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += At(row, k) * o.At(k, c);
                r.At(row, c) = s;
            }
        return r;
    }
    Vec3 TransformPoint(Vec3 p) const {
        return {At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
                At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
                At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)};
    }
    // Homogeneous transform; returns w.
    float Project(Vec3 p, Vec3& ndc) const {
        float w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
        Vec3 q = TransformPoint(p);
        ndc = w != 0 ? q / w : q;
        return w;
    }
};

// Inverse transpose of the upper 3x3, for normals under non-uniform scale.
inline Mat4 NormalMatrix(const Mat4& m) {
    float a = m.At(0, 0), b = m.At(0, 1), c = m.At(0, 2);
    float d = m.At(1, 0), e = m.At(1, 1), f = m.At(1, 2);
    float g = m.At(2, 0), h = m.At(2, 1), i = m.At(2, 2);
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    Mat4 r;
    if (std::fabs(det) < 1e-12f) return r;
    float k = 1.0f / det;
    // The inverse's transpose is the cofactor matrix over the determinant.
    r.At(0, 0) = A * k;
    r.At(0, 1) = B * k;
    r.At(0, 2) = C * k;
    r.At(1, 0) = -(b * i - c * h) * k;
    r.At(1, 1) = (a * i - c * g) * k;
    r.At(1, 2) = -(a * h - b * g) * k;
    r.At(2, 0) = (b * f - c * e) * k;
    r.At(2, 1) = -(a * f - c * d) * k;
    r.At(2, 2) = (a * e - b * d) * k;
    return r;
}

}  // namespace pg
