#include "engine/render/TerrainLod.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pg::terrain_lod {

std::vector<uint32_t> ChunkIndices(int n, int m, int level, const std::array<int, 4>& edges) {
    const int s = 1 << level;
    std::vector<uint32_t> idx;
    auto at = [n](int i, int j) { return static_cast<uint32_t>(j * (n + 1) + i); };
    auto step = [&](int edge) { return 1 << std::min(edges[edge], level); };
    for (int y = 0; y < m; y += s)
        for (int x = 0; x < n; x += s) {
            // The step along each side of the quad: a chunk edge's own, or the quad's.
            const int left = x == 0 ? step(kLowX) : s, top = y + s == m ? step(kHighZ) : s;
            const int right = x + s == n ? step(kHighX) : s, bottom = y == 0 ? step(kLowZ) : s;
            if (left == s && top == s && right == s && bottom == s) {
                const uint32_t a = at(x, y), b = at(x + s, y), e = at(x, y + s), f = at(x + s, y + s);
                idx.insert(idx.end(), {a, e, f, a, f, b});
                continue;
            }
            // A fan from the quad's middle round its sides, each at its own step, in the same turn
            // as the plain quad's triangles (a, e, f, b).
            const uint32_t c = at(x + s / 2, y + s / 2);
            auto side = [&](int x0, int y0, int dx, int dy, int st) {
                for (int k = 0; k < s; k += st)
                    idx.insert(idx.end(), {c, at(x0 + dx * k, y0 + dy * k), at(x0 + dx * (k + st), y0 + dy * (k + st))});
            };
            side(x, y, 0, 1, left);
            side(x, y + s, 1, 0, top);
            side(x + s, y + s, 0, -1, right);
            side(x + s, y, -1, 0, bottom);
        }
    return idx;
}

std::array<float, kLevels> LevelErrors(const std::vector<float>& heights, int n, int m) {
    std::array<float, kLevels> err{};
    auto h = [&](int i, int j) { return heights[static_cast<size_t>(j) * (n + 1) + i]; };
    for (int level = 1; level < kLevels; ++level) {
        const int s = 1 << level;
        if (n % s || m % s) {
            for (int l = level; l < kLevels; ++l) err[l] = std::numeric_limits<float>::infinity();
            break;
        }
        float worst = err[level - 1];
        // Each full-grid vertex against the coarse triangle over it (the quad split a-f).
        for (int j = 0; j <= m; ++j)
            for (int i = 0; i <= n; ++i) {
                const int x = std::min(i / s * s, n - s), y = std::min(j / s * s, m - s);
                const float u = static_cast<float>(i - x) / s, v = static_cast<float>(j - y) / s;
                const float ha = h(x, y), hb = h(x + s, y), he = h(x, y + s), hf = h(x + s, y + s);
                const float coarse = v >= u ? ha + u * (hf - he) + v * (he - ha) : ha + u * (hb - ha) + v * (hf - hb);
                worst = std::max(worst, std::fabs(coarse - h(i, j)));
            }
        err[level] = worst;
    }
    return err;
}

float PixelsPerMetre(const CameraView& camera, float frameHeight, float distance) {
    if (camera.orthographic) return frameHeight / (2.0f * camera.orthoHalfHeight);
    const float halfFov = camera.fieldOfView * 0.5f * 3.14159265f / 180.0f;
    return frameHeight / (2.0f * std::tan(halfFov) * std::max(distance, camera.nearClip));
}

int ChooseLevel(const std::array<float, kLevels>& errors, float pixelsPerMetre, float maxPixels) {
    int level = 0;
    for (int l = 1; l < kLevels; ++l)
        if (errors[l] * pixelsPerMetre <= maxPixels) level = l;
    return level;
}

}  // namespace pg::terrain_lod
