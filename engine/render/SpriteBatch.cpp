#include "engine/render/SpriteBatch.h"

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

}  // namespace pg
