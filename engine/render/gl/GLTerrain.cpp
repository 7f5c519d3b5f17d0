// The terrain pass: the height map drawn as a grid of chunks, every second sample, blended
// between its layers by the splat map. A height or paint write re-uploads only the chunks and the
// texels it touched.
#include <algorithm>
#include <cmath>

#include "engine/platform/GL.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/terrain/Terrain.h"

namespace pg {

namespace {
constexpr int kStep = 2;          // samples between two drawn vertices
constexpr int kChunkCells = 16;   // drawn cells along a chunk's side
constexpr float kLayerTile = 8.0f;  // metres a layer texture covers
}  // namespace

struct GLRenderer::TerrainGpu {
    std::weak_ptr<TerrainData> data;
    const TerrainData* raw = nullptr;
    int cells = 0;   // drawn cells along a side
    int chunks = 0;  // chunks along a side
    struct Chunk {
        unsigned vao = 0, vbo = 0, ebo = 0;
        int indexCount = 0;
        Vec3 min, max;  // local bounds, for culling
    };
    std::vector<Chunk> grid;
    unsigned splat = 0;
    ~TerrainGpu() {
        if (!gl::Loaded()) return;
        for (auto& c : grid) {
            gl::DeleteBuffers(1, &c.vbo);
            gl::DeleteBuffers(1, &c.ebo);
            gl::DeleteVertexArrays(1, &c.vao);
        }
        if (splat) gl::DeleteTextures(1, &splat);
    }
};

void GLRenderer::TerrainGpuDeleter::operator()(TerrainGpu* t) const { delete t; }

namespace {

// Height in world units of the drawn vertex (i, j): column i, row j of the drawn grid.
float VertexHeight(const TerrainData& d, int i, int j) {
    int res = d.HeightmapResolution();
    int c = std::clamp(i * kStep, 0, res - 1), r = std::clamp(j * kStep, 0, res - 1);
    return d.HeightArray()[static_cast<size_t>(r) * res + c] * d.Size().y;
}

// True when the box lies wholly outside one plane of the view volume.
bool OutsideView(const Mat4& mvp, Vec3 lo, Vec3 hi) {
    int outside[6] = {};
    for (int k = 0; k < 8; ++k) {
        Vec3 p{k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z};
        float x = mvp.At(0, 0) * p.x + mvp.At(0, 1) * p.y + mvp.At(0, 2) * p.z + mvp.At(0, 3);
        float y = mvp.At(1, 0) * p.x + mvp.At(1, 1) * p.y + mvp.At(1, 2) * p.z + mvp.At(1, 3);
        float z = mvp.At(2, 0) * p.x + mvp.At(2, 1) * p.y + mvp.At(2, 2) * p.z + mvp.At(2, 3);
        float w = mvp.At(3, 0) * p.x + mvp.At(3, 1) * p.y + mvp.At(3, 2) * p.z + mvp.At(3, 3);
        outside[0] += x < -w;
        outside[1] += x > w;
        outside[2] += y < -w;
        outside[3] += y > w;
        outside[4] += z < -w;
        outside[5] += z > w;
    }
    for (int o : outside)
        if (o == 8) return true;
    return false;
}

void BuildChunkVertices(const TerrainData& d, int cells, int ci, int cj, std::vector<float>& v, Vec3& lo, Vec3& hi) {
    v.clear();
    lo = {1e30f, 1e30f, 1e30f};
    hi = {-1e30f, -1e30f, -1e30f};
    const Vec3 size = d.Size();
    const float dx = size.x / cells, dz = size.z / cells;
    const int i0 = ci * kChunkCells, j0 = cj * kChunkCells;
    const int n = std::min(kChunkCells, cells - i0), m = std::min(kChunkCells, cells - j0);
    for (int j = j0; j <= j0 + m; ++j)
        for (int i = i0; i <= i0 + n; ++i) {
            float h = VertexHeight(d, i, j);
            float hl = VertexHeight(d, std::max(i - 1, 0), j), hr = VertexHeight(d, std::min(i + 1, cells), j);
            float hd = VertexHeight(d, i, std::max(j - 1, 0)), hu = VertexHeight(d, i, std::min(j + 1, cells));
            Vec3 nrm = Vec3{(hl - hr) / (2 * dx), 1.0f, (hd - hu) / (2 * dz)}.Normalized();
            v.insert(v.end(), {i * dx, h, j * dz, nrm.x, nrm.y, nrm.z, static_cast<float>(i) / cells, static_cast<float>(j) / cells});
            lo = {std::min(lo.x, i * dx), std::min(lo.y, h), std::min(lo.z, j * dz)};
            hi = {std::max(hi.x, i * dx), std::max(hi.y, h), std::max(hi.z, j * dz)};
        }
}

std::vector<uint8_t> SplatTexels(const TerrainData& d, int x0, int y0, int w, int h) {
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4, 0);
    const int cols = d.AlphamapWidth(), layers = d.AlphamapLayers();
    const auto& a = d.AlphaArray();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < std::min(layers, 4); ++k) {
                float wgt = a[(static_cast<size_t>(y0 + y) * cols + (x0 + x)) * layers + k];
                out[(static_cast<size_t>(y) * w + x) * 4 + k] = static_cast<uint8_t>(std::clamp(wgt, 0.0f, 1.0f) * 255.0f + 0.5f);
            }
    return out;
}

}  // namespace

void GLRenderer::DrawTerrain(const Mat4& viewProj) {
    Terrain* terrain = Terrain::ActiveTerrain();
    if (!terrain || !terrain->IsLive() || !terrain->data) {
        terrainGpu_.reset();
        return;
    }
    TerrainData& d = *terrain->data;
    const int cells = (d.HeightmapResolution() - 1) / kStep;
    if (cells < 1) return;
    std::vector<float> v;

    bool fresh = !terrainGpu_ || terrainGpu_->data.lock() != terrain->data || terrainGpu_->cells != cells;
    if (fresh) {
        terrainGpu_.reset(new TerrainGpu());
        auto& g = *terrainGpu_;
        g.data = terrain->data;
        g.raw = &d;
        g.cells = cells;
        g.chunks = (cells + kChunkCells - 1) / kChunkCells;
        g.grid.resize(static_cast<size_t>(g.chunks) * g.chunks);
        for (int cj = 0; cj < g.chunks; ++cj)
            for (int ci = 0; ci < g.chunks; ++ci) {
                auto& c = g.grid[static_cast<size_t>(cj) * g.chunks + ci];
                const int n = std::min(kChunkCells, cells - ci * kChunkCells), m = std::min(kChunkCells, cells - cj * kChunkCells);
                std::vector<uint32_t> idx;
                for (int j = 0; j < m; ++j)
                    for (int i = 0; i < n; ++i) {
                        uint32_t a = static_cast<uint32_t>(j * (n + 1) + i), b = a + 1, e = a + static_cast<uint32_t>(n + 1), f = e + 1;
                        idx.insert(idx.end(), {a, e, f, a, f, b});
                    }
                BuildChunkVertices(d, cells, ci, cj, v, c.min, c.max);
                gl::GenVertexArrays(1, &c.vao);
                gl::GenBuffers(1, &c.vbo);
                gl::GenBuffers(1, &c.ebo);
                UploadInterleavedMesh(c.vao, c.vbo, c.ebo, v, idx, GL_DYNAMIC_DRAW);
                c.indexCount = static_cast<int>(idx.size());
            }
        gl::BindVertexArray(0);
        gl::GenTextures(1, &g.splat);
        gl::BindTexture(GL_TEXTURE_2D, g.splat);
        auto texels = SplatTexels(d, 0, 0, d.AlphamapWidth(), d.AlphamapHeight());
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, d.AlphamapWidth(), d.AlphamapHeight(), 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        d.TakeDirtyHeights();
        d.TakeDirtyAlphamaps();
        stats_.terrainChunksUploaded += static_cast<int>(g.grid.size());
    }
    auto& g = *terrainGpu_;

    // Only the chunks a height write touched (and their neighbours' shared normals) go up again.
    RectInt dirty = d.TakeDirtyHeights();
    if (!dirty.Empty()) {
        int i0 = std::max(0, (dirty.x - kStep) / kStep), i1 = std::min(cells, (dirty.x + dirty.width + kStep) / kStep + 1);
        int j0 = std::max(0, (dirty.y - kStep) / kStep), j1 = std::min(cells, (dirty.y + dirty.height + kStep) / kStep + 1);
        for (int cj = j0 / kChunkCells; cj <= std::min(g.chunks - 1, j1 / kChunkCells); ++cj)
            for (int ci = i0 / kChunkCells; ci <= std::min(g.chunks - 1, i1 / kChunkCells); ++ci) {
                auto& c = g.grid[static_cast<size_t>(cj) * g.chunks + ci];
                BuildChunkVertices(d, cells, ci, cj, v, c.min, c.max);
                gl::BindBuffer(GL_ARRAY_BUFFER, c.vbo);
                gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data());
                stats_.terrainChunksUploaded++;
            }
    }
    RectInt paint = d.TakeDirtyAlphamaps();
    if (!paint.Empty()) {
        int x0 = std::clamp(paint.x, 0, d.AlphamapWidth()), y0 = std::clamp(paint.y, 0, d.AlphamapHeight());
        int w = std::min(paint.width, d.AlphamapWidth() - x0), h = std::min(paint.height, d.AlphamapHeight() - y0);
        if (w > 0 && h > 0) {
            auto texels = SplatTexels(d, x0, y0, w, h);
            gl::BindTexture(GL_TEXTURE_2D, g.splat);
            gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
            gl::TexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        }
    }

    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Disable(GL_CULL_FACE);
    SetLighting(terrain_, viewProj);
    const Mat4 model = WorldMatrix(terrain->GetTransform());
    gl::UniformMatrix4fv(terrain_.U("uModel"), 1, GL_FALSE, model.m);
    gl::UniformMatrix4fv(terrain_.U("uNormalMatrix"), 1, GL_FALSE, Mat4::Rotation(terrain->GetTransform().Rotation()).m);
    gl::Uniform4f(terrain_.U("uUvTransform"), 1, 1, 0, 0);
    gl::Uniform1f(terrain_.U("uTile"), kLayerTile);
    float colors[16] = {};
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, g.splat);
    gl::Uniform1i(terrain_.U("uSplat"), 0);
    static const char* kLayerNames[4] = {"uLayer0", "uLayer1", "uLayer2", "uLayer3"};
    for (int k = 0; k < 4; ++k) {
        const Material* m = k < static_cast<int>(terrain->layerMaterials.size()) ? terrain->layerMaterials[k].get() : nullptr;
        if (m) {
            colors[k * 4] = m->color.r, colors[k * 4 + 1] = m->color.g, colors[k * 4 + 2] = m->color.b, colors[k * 4 + 3] = 1;
        } else if (k == 0) {
            colors[0] = 0.4f, colors[1] = 0.55f, colors[2] = 0.3f, colors[3] = 1;  // bare ground
        }
        gl::ActiveTexture(GL_TEXTURE1 + k);
        gl::BindTexture(GL_TEXTURE_2D, Texture(m ? m->texture : "white"));
        gl::Uniform1i(terrain_.U(kLayerNames[k]), 1 + k);
    }
    gl::Uniform4fv(terrain_.U("uLayerColor"), 4, colors);
    const Mat4 mvp = viewProj * model;
    for (auto& c : g.grid) {
        if (OutsideView(mvp, c.min, c.max)) continue;
        gl::BindVertexArray(c.vao);
        gl::DrawElements(GL_TRIANGLES, c.indexCount, GL_UNSIGNED_INT, nullptr);
        stats_.drawCalls++;
        stats_.triangles += c.indexCount / 3;
    }
    gl::BindVertexArray(0);
    gl::ActiveTexture(GL_TEXTURE0);
}

}  // namespace pg
