// The terrain pass: the height map drawn as a grid of chunks, every second sample, each chunk with
// its own colour image baked from the splat layers when it is first seen. A height write
// re-uploads only the chunks it touched; a paint write re-bakes only the texels it can reach.
// Chunks far enough away are drawn with fewer triangles (TerrainLod).
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/render/gl/GL.h"
#include "engine/render/TerrainBake.h"
#include "engine/render/TerrainLod.h"
#include "engine/render/ViewCulling.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/terrain/Terrain.h"

namespace pg {

namespace {
constexpr int kStep = 2;          // samples between two drawn vertices
constexpr int kChunkCells = 16;   // drawn cells along a chunk's side
constexpr float kLayerTile = 8.0f;  // metres a layer texture covers
// Texels along a chunk's colour image: half the layer textures' own density, which is what
// their mipmaps show from the usual camera distance, at a quarter of the memory.
constexpr int kBakeTexels = 128;
// How far, in pixels, a coarser chunk's surface may stray from the full one: under a pixel the
// difference does not show, and the far ground takes a fraction of the triangles.
constexpr float kLodPixels = 1.0f;
}  // namespace

struct GLRenderer::TerrainGpu {
    std::weak_ptr<TerrainData> data;
    const TerrainData* raw = nullptr;
    int cells = 0;   // drawn cells along a side
    int chunks = 0;  // chunks along a side
    struct Chunk {
        unsigned vao = 0, vbo = 0;
        Box bounds;     // local, for culling
        unsigned colour = 0;  // made when the chunk is first drawn
        int n = 0, m = 0;     // cells along x and z
        std::array<float, terrain_lod::kLevels> errors{};
        int level = 0;        // this frame's
    };
    // Index buffers shared by the chunks, one for each shape, level and edge levels in use.
    struct Indices {
        unsigned ebo = 0;
        int count = 0;
    };
    std::unordered_map<uint32_t, Indices> indices;
    std::vector<Chunk> grid;
    // One bake a mip level, each at its own density: no mipmaps made by the driver, which
    // would wait for the frame in flight at every chunk.
    std::vector<std::unique_ptr<TerrainColourBake>> bakes;
    std::string layerKey;
    ~TerrainGpu() {
        if (!gl::Loaded()) return;
        for (auto& c : grid) {
            gl::DeleteBuffers(1, &c.vbo);
            gl::DeleteVertexArrays(1, &c.vao);
            if (c.colour) gl::DeleteTextures(1, &c.colour);
        }
        for (auto& [_, i] : indices) gl::DeleteBuffers(1, &i.ebo);
    }
    const Indices& For(const Chunk& c, const std::array<int, 4>& edges) {
        uint32_t key = static_cast<uint32_t>(c.n) | static_cast<uint32_t>(c.m) << 5 | static_cast<uint32_t>(c.level) << 10;
        for (int e = 0; e < 4; ++e) key |= static_cast<uint32_t>(edges[e]) << (13 + 3 * e);
        auto [it, made] = indices.try_emplace(key);
        if (made) {
            std::vector<uint32_t> idx = terrain_lod::ChunkIndices(c.n, c.m, c.level, edges);
            gl::GenBuffers(1, &it->second.ebo);
            gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, it->second.ebo);
            gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
            it->second.count = static_cast<int>(idx.size());
        }
        return it->second;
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

// Each level's error, from the heights of the chunk's vertices.
std::array<float, terrain_lod::kLevels> ChunkErrors(const std::vector<float>& v, int n, int m) {
    std::vector<float> heights(v.size() / 8);
    for (size_t k = 0; k < heights.size(); ++k) heights[k] = v[k * 8 + 1];
    return terrain_lod::LevelErrors(heights, n, m);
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
            // Texture coordinates across the chunk's own colour image.
            const float u = static_cast<float>(i - i0) / kChunkCells, w = static_cast<float>(j - j0) / kChunkCells;
            v.insert(v.end(), {i * dx, h, j * dz, nrm.x, nrm.y, nrm.z, u, w});
            lo = {std::min(lo.x, i * dx), std::min(lo.y, h), std::min(lo.z, j * dz)};
            hi = {std::max(hi.x, i * dx), std::max(hi.y, h), std::max(hi.z, j * dz)};
        }
}

}  // namespace

void GLRenderer::DrawTerrain(const Mat4& viewProj, float frameHeight) {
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
                BuildChunkVertices(d, cells, ci, cj, v, c.bounds.min, c.bounds.max);
                c.n = n, c.m = m;
                c.errors = ChunkErrors(v, n, m);
                gl::GenVertexArrays(1, &c.vao);
                gl::GenBuffers(1, &c.vbo);
                // The indices are shared (TerrainGpu::For), bound as each chunk is drawn.
                UploadInterleavedMesh(c.vao, c.vbo, 0, v, {}, GL_DYNAMIC_DRAW);
            }
        gl::BindVertexArray(0);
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
                BuildChunkVertices(d, cells, ci, cj, v, c.bounds.min, c.bounds.max);
                c.errors = ChunkErrors(v, c.n, c.m);
                gl::BindBuffer(GL_ARRAY_BUFFER, c.vbo);
                gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data());
                stats_.terrainChunksUploaded++;
            }
    }
    // A new look for a layer re-bakes every chunk as it is next drawn.
    std::string key = TerrainColourBake::LayerKey(terrain->layerMaterials);
    const Vec3 origin = terrain->GetTransform().Position();
    if (g.bakes.empty() || key != g.layerKey || g.bakes[0]->Layout().originX != origin.x ||
        g.bakes[0]->Layout().originZ != origin.z) {
        TerrainBakeLayout layout;
        layout.chunkExtentX = d.Size().x / cells * kChunkCells;
        layout.chunkExtentZ = d.Size().z / cells * kChunkCells;
        layout.layerTile = kLayerTile;
        layout.originX = origin.x;
        layout.originZ = origin.z;
        g.bakes.clear();
        for (int texels = kBakeTexels; texels >= 1; texels /= 2) {
            layout.texels = texels;
            g.bakes.push_back(std::make_unique<TerrainColourBake>(layout, terrain->layerMaterials));
        }
        g.layerKey = std::move(key);
        for (auto& c : g.grid)
            if (c.colour) gl::DeleteTextures(1, &c.colour), c.colour = 0;
    }
    RectInt paint = d.TakeDirtyAlphamaps();
    if (!paint.Empty()) RebakePaint(paint);

    const Mat4 model = WorldMatrix(terrain->GetTransform());
    const Mat4 mvp = viewProj * model;
    // Every chunk's level first: a chunk's edges follow its neighbours', seen or not.
    for (auto& c : g.grid) {
        const float ppm = terrain_lod::PixelsPerMetre(view_.camera, frameHeight, DistanceTo(WorldBox(model, c.bounds), view_.camera.position));
        c.level = terrain_lod::ChooseLevel(c.errors, ppm, kLodPixels);
    }
    // The chunks in view by the count of point lights reaching them, those only the sun lights
    // (most of the ground) first; each count has its own shader.
    std::array<std::vector<int>, SceneView::kMaxPointLights + 1> byLights;
    PointLights lights;
    for (int k = 0; k < static_cast<int>(g.grid.size()); ++k) {
        auto& c = g.grid[k];
        if (OutsideView(mvp, c.bounds)) continue;
        if (!c.colour) BakeChunk(k % g.chunks, k / g.chunks, {0, 0, kBakeTexels, kBakeTexels});
        const Box world = WorldBox(model, c.bounds);
        byLights[ReachingLights(&world, lights)].push_back(k);
    }
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Disable(GL_CULL_FACE);
    gl::ActiveTexture(GL_TEXTURE0);
    auto levelAt = [&g](int ci, int cj, int own) {
        if (ci < 0 || cj < 0 || ci >= g.chunks || cj >= g.chunks) return own;
        return std::min(own, g.grid[static_cast<size_t>(cj) * g.chunks + ci].level);
    };
    ++pass_;
    for (int count = 0; count <= SceneView::kMaxPointLights; ++count) {
        if (byLights[count].empty()) continue;
        Program& p = UseLit(true, count, viewProj);
        gl::UniformMatrix4fv(p.U("uModel"), 1, GL_FALSE, model.m);
        gl::UniformMatrix4fv(p.U("uNormalMatrix"), 1, GL_FALSE, Mat4::Rotation(terrain->GetTransform().Rotation()).m);
        gl::Uniform4f(p.U("uUvTransform"), 1, 1, 0, 0);
        for (int k : byLights[count]) {
            auto& c = g.grid[k];
            const int ci = k % g.chunks, cj = k / g.chunks;
            if (count) {
                const Box world = WorldBox(model, c.bounds);
                SetPointLights(p, ReachingLights(&world, lights), lights);
            }
            gl::BindTexture(GL_TEXTURE_2D, c.colour);
            gl::BindVertexArray(c.vao);
            const std::array<int, 4> edges{levelAt(ci, cj - 1, c.level), levelAt(ci + 1, cj, c.level),
                                           levelAt(ci, cj + 1, c.level), levelAt(ci - 1, cj, c.level)};
            const auto& indices = g.For(c, edges);
            gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.ebo);
            gl::DrawElements(GL_TRIANGLES, indices.count, GL_UNSIGNED_INT, nullptr);
            stats_.drawCalls++;
            stats_.triangles += indices.count / 3;
            stats_.terrainChunksDrawn++;
            stats_.terrainChunksCoarse += c.level > 0;
        }
    }
    gl::BindVertexArray(0);
}

// Bakes texels `rect` (of the full-size image) of chunk (ci, cj) and what they make of every mip
// level, and uploads them; a chunk's first bake makes its whole image.
void GLRenderer::BakeChunk(int ci, int cj, RectInt rect) {
    auto& g = *terrainGpu_;
    const TerrainData* d = g.raw;
    auto& c = g.grid[static_cast<size_t>(cj) * g.chunks + ci];
    const bool fresh = !c.colour;
    if (fresh) {
        rect = {0, 0, kBakeTexels, kBakeTexels};
        gl::GenTextures(1, &c.colour);
        gl::BindTexture(GL_TEXTURE_2D, c.colour);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // One mip level a sample: the blend between two levels does not show on the ground.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<int>(g.bakes.size()) - 1);
    }
    gl::BindTexture(GL_TEXTURE_2D, c.colour);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int level = 0; level < static_cast<int>(g.bakes.size()); ++level) {
        const int size = kBakeTexels >> level;
        const int x0 = rect.x >> level, y0 = rect.y >> level;
        const int x1 = std::min(size, (rect.x + rect.width + (1 << level) - 1) >> level);
        const int y1 = std::min(size, (rect.y + rect.height + (1 << level) - 1) >> level);
        const RectInt r{x0, y0, x1 - x0, y1 - y0};
        g.bakes[level]->Bake(*d, ci, cj, r, bakeTexels_);
        if (fresh)
            gl::TexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, bakeTexels_.data());
        else
            gl::TexSubImage2D(GL_TEXTURE_2D, level, r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, bakeTexels_.data());
        if (level == 0) stats_.terrainTexelsBaked += static_cast<long>(r.width) * r.height;
    }
}

// Re-bakes, in the chunks already made, only the texels a paint write can have changed.
void GLRenderer::RebakePaint(RectInt patch) {
    auto& g = *terrainGpu_;
    for (int cj = 0; cj < g.chunks; ++cj)
        for (int ci = 0; ci < g.chunks; ++ci) {
            if (!g.grid[static_cast<size_t>(cj) * g.chunks + ci].colour) continue;
            RectInt texels = g.bakes[0]->TexelsTouched(*g.raw, ci, cj, patch);
            if (!texels.Empty()) BakeChunk(ci, cj, texels);
        }
}

}  // namespace pg
