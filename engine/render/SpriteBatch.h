#pragma once
// Textured, coloured quads collected on the CPU and drawn in runs of one texture each: particle
// billboards in the world, and the interface in screen pixels.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace pg {

struct SpriteVertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
};

class SpriteBatch {
public:
    struct Run {
        std::string texture;  // a generated or registered texture; "white" for flat colour
        int firstVertex = 0;
        int vertexCount = 0;
    };

    void Clear() {
        vertices_.clear();
        runs_.clear();
    }
    // Corners counter-clockwise from bottom-left; uv0 is the bottom-left texture coordinate.
    void Quad(const std::string& texture, const Vec3 corners[4], Vec2 uv0, Vec2 uv1, Color color);
    // A screen rectangle in pixels, origin bottom-left.
    void Rect(const std::string& texture, float x, float y, float w, float h, Color color, Vec2 uv0 = {0, 0},
              Vec2 uv1 = {1, 1});

    // The first vertex of the last quad that hides the whole of a `width` x `height` screen: a
    // flat, fully opaque rectangle over all of it. Nothing drawn before it can be seen; -1 when
    // there is none.
    int LastCover(float width, float height) const;

    const std::vector<SpriteVertex>& Vertices() const { return vertices_; }
    const std::vector<Run>& Runs() const { return runs_; }
    bool Empty() const { return vertices_.empty(); }

private:
    std::vector<SpriteVertex> vertices_;
    std::vector<Run> runs_;
};

}  // namespace pg
