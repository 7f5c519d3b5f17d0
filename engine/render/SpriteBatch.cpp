#include "engine/render/SpriteBatch.h"

#include <algorithm>

namespace pg {

void SpriteBatch::Quad(const std::string& texture, const Vec3 c[4], Vec2 uv0, Vec2 uv1, Color color) {
    // Blended over what is there, a clear quad changes no pixel but would still shade them all
    // (an invisible full-screen panel costs a whole frame's worth of fill).
    if (!(color.a > 0.0f)) return;
    if (runs_.empty() || runs_.back().texture != texture)
        runs_.push_back({texture, static_cast<int>(vertices_.size()), 0});
    const Vec2 uv[4] = {{uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv1.x, uv1.y}, {uv0.x, uv1.y}};
    for (int i : {0, 1, 2, 0, 2, 3})
        vertices_.push_back({c[i].x, c[i].y, c[i].z, uv[i].x, uv[i].y, color.r, color.g, color.b, color.a});
    runs_.back().vertexCount += 6;
}

void SpriteBatch::Rect(const std::string& texture, float x, float y, float w, float h, Color color, Vec2 uv0, Vec2 uv1) {
    const Vec3 c[4] = {{x, y, 0}, {x + w, y, 0}, {x + w, y + h, 0}, {x, y + h, 0}};
    Quad(texture, c, uv0, uv1, color);
}

int SpriteBatch::LastCover(float width, float height) const {
    for (auto run = runs_.rbegin(); run != runs_.rend(); ++run) {
        if (run->texture != "white") continue;  // a sprite's texture may let some through
        for (int q = run->firstVertex + run->vertexCount - 6; q >= run->firstVertex; q -= 6) {
            // Quad() writes the corners c0 c1 c2 c0 c2 c3, counter-clockwise from bottom-left.
            const SpriteVertex& c0 = vertices_[q];
            const SpriteVertex& c1 = vertices_[q + 1];
            const SpriteVertex& c2 = vertices_[q + 2];
            const SpriteVertex& c3 = vertices_[q + 5];
            const bool opaque = c0.a >= 1.0f && c1.a >= 1.0f && c2.a >= 1.0f && c3.a >= 1.0f;
            const bool upright = c0.y == c1.y && c1.x == c2.x && c2.y == c3.y && c3.x == c0.x;
            if (!opaque || !upright) continue;
            const float x0 = std::min(c0.x, c1.x), x1 = std::max(c0.x, c1.x);
            const float y0 = std::min(c0.y, c3.y), y1 = std::max(c0.y, c3.y);
            if (x0 <= 0 && y0 <= 0 && x1 >= width && y1 >= height) return q;
        }
    }
    return -1;
}

}  // namespace pg
