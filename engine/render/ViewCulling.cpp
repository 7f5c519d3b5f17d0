/*
 * Decides what can be skipped by testing boxes through their eight corners, or through their
 * nearest point to a light or position. The functions keep no state, and their answers depend only
 * on the arguments.
 */
#include "engine/render/ViewCulling.h"

#include <algorithm>

namespace pg {

namespace {
// Leaves out the fourth row; OutsideView works out w itself.
Vec3 Transformed(const Mat4& m, Vec3 p) {
    return {m.At(0, 0) * p.x + m.At(0, 1) * p.y + m.At(0, 2) * p.z + m.At(0, 3),
            m.At(1, 0) * p.x + m.At(1, 1) * p.y + m.At(1, 2) * p.z + m.At(1, 3),
            m.At(2, 0) * p.x + m.At(2, 1) * p.y + m.At(2, 2) * p.z + m.At(2, 3)};
}
// Bits of k pick the sides: k = 5 takes max x, min y, max z.
Vec3 Corner(const Box& b, int k) { return {k & 1 ? b.max.x : b.min.x, k & 2 ? b.max.y : b.min.y, k & 4 ? b.max.z : b.min.z}; }
Vec3 Nearest(const Box& b, Vec3 p) {
    return {std::clamp(p.x, b.min.x, b.max.x), std::clamp(p.y, b.min.y, b.max.y), std::clamp(p.z, b.min.z, b.max.z)};
}
}  // namespace

bool OutsideView(const Mat4& mvp, const Box& box) {
    // Counts corners beyond each plane. Comparing with w instead of dividing by it keeps the test
    // valid when w is zero or negative.
    int outside[6] = {};
    for (int k = 0; k < 8; ++k) {
        const Vec3 p = Corner(box, k);
        const Vec3 c = Transformed(mvp, p);
        const float w = mvp.At(3, 0) * p.x + mvp.At(3, 1) * p.y + mvp.At(3, 2) * p.z + mvp.At(3, 3);
        outside[0] += c.x < -w;
        outside[1] += c.x > w;
        outside[2] += c.y < -w;
        outside[3] += c.y > w;
        outside[4] += c.z < -w;
        outside[5] += c.z > w;
    }
    // Corners outside different planes do not add up, so some unseen boxes are still kept.
    for (int o : outside)
        if (o == 8) return true;
    return false;
}

Box WorldBox(const Mat4& model, const Box& local) {
    // Starts inside out so the first corner replaces both ends.
    Box b{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    for (int k = 0; k < 8; ++k) {
        const Vec3 w = Transformed(model, Corner(local, k));
        b.min = {std::min(b.min.x, w.x), std::min(b.min.y, w.y), std::min(b.min.z, w.z)};
        b.max = {std::max(b.max.x, w.x), std::max(b.max.y, w.y), std::max(b.max.z, w.z)};
    }
    return b;
}

Box BoxAround(const std::vector<Vec3>& points) {
    if (points.empty()) return {};
    Box b{points[0], points[0]};
    for (const Vec3& p : points) {
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
    }
    return b;
}

bool LightReaches(const PointLightView& light, const Box& world) {
    // Strictly less: a box exactly at the range is not reached.
    return (Nearest(world, light.position) - light.position).SqrLength() < light.range * light.range;
}

int LightSlots(int reaching) {
    // Doubles from 2 until enough: 3 gives 4, while larger counts stop at kMaxPointLights.
    if (reaching <= 0) return 0;
    int slots = 2;
    while (slots < reaching && slots < SceneView::kMaxPointLights) slots *= 2;
    return std::min(slots, SceneView::kMaxPointLights);
}

float DistanceTo(const Box& box, Vec3 p) { return (Nearest(box, p) - p).Length(); }

}  // namespace pg
