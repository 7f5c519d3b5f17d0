// The terrain pass: the height map drawn as a grid of chunks, every second sample, each chunk with
// its own colour image baked from the splat layers when it is first seen; the chunks in view
// draw in one call. A height write
// re-uploads only the chunks it touched; a paint write re-bakes only the texels it can reach.
// Ground far enough away, a chunk or a quarter of one at a time, is drawn with fewer triangles
// (TerrainLod).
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
// Drawn cells along a chunk's side. Small chunks, and coarser levels chosen a quarter at a time,
// let the flat ground around a steep bank go coarse, and the chunks in view still draw in one call.
using terrain_lod::kChunkCells;
constexpr int kSlot = (kChunkCells + 1) * (kChunkCells + 1);  // vertices a chunk has in the shared buffer
constexpr int kFloats = 9;        // a vertex: position, normal, uv, image layer
constexpr float kLayerTile = 8.0f;  // metres a layer texture covers
// Texels along a chunk's colour image: half the layer textures' own density, which is what
// their mipmaps show from the usual camera distance, at a quarter of the memory.
constexpr int kBakeTexels = 64;
// How far, in pixels, a coarser chunk's surface may stray from the full one: under a pixel the
// difference does not show, and the far ground takes a fraction of the triangles.
constexpr float kLodPixels = 1.0f;

// The box around the vertices (i0..i1, j0..j1) of a chunk's, `n` + 1 to a row.
Box VertexBox(const std::vector<float>& v, int n, int i0, int j0, int i1, int j1) {
    Box b{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const float* p = &v[(static_cast<size_t>(j) * (n + 1) + i) * kFloats];
            b.min = {std::min(b.min.x, p[0]), std::min(b.min.y, p[1]), std::min(b.min.z, p[2])};
            b.max = {std::max(b.max.x, p[0]), std::max(b.max.y, p[1]), std::max(b.max.z, p[2])};
        }
    return b;
}
}  // namespace

struct GLRenderer::TerrainGpu {
    std::weak_ptr<TerrainData> data;
    const TerrainData* raw = nullptr;
    int cells = 0;   // drawn cells along a side
    int chunks = 0;  // chunks along a side
    // Every chunk's vertices in one buffer, kSlot apiece, and every chunk's colour image a layer
    // of an image array: the chunks in view draw in one call, not one call each, which is what
    // the software renderer's main thread pays for.
    unsigned vao = 0, vbo = 0;
    std::vector<unsigned> arrays;  // chunk k is layer k % layersPerArray of arrays[k / layersPerArray]
    int layersPerArray = 1;
    // Index buffers for the merged draws, one for each draw of a frame: a buffer refilled while
    // the frame in flight still reads it would make the renderer wait for that frame.
    std::vector<unsigned> drawIndices;
    size_t drawsThisFrame = 0;
    unsigned frame = ~0u;
    std::vector<uint32_t> merged;
    struct Chunk {
        Box bounds;     // local, for culling
        bool baked = false;  // its colour image is made when the chunk is first drawn
        std::array<Box, 4> quarters;  // local, for each quarter's distance
        // The same in the world, worked out when the chunk or the terrain moves, not every frame.
        Box world;
        std::array<Box, 4> worldQuarters;
        void Place(const Mat4& model) {
            world = WorldBox(model, bounds);
            for (int q = 0; q < 4; ++q) worldQuarters[q] = WorldBox(model, quarters[q]);
        }
        int n = 0, m = 0;     // cells along x and z
        terrain_lod::ChunkErrors errors;
        terrain_lod::ChunkLevels levels;  // this frame's
        // Its bounds, its quarters' and each level's error, from its vertices.
        void Measure(const std::vector<float>& v) {
            bounds = VertexBox(v, n, 0, 0, n, m);
            for (int q = 0; q < 4; ++q) {
                const terrain_lod::Patch p = terrain_lod::Quarter(q, n, m);
                quarters[q] = VertexBox(v, n, p.x, p.y, p.x + p.n, p.y + p.m);
            }
            std::vector<float> heights(v.size() / kFloats);
            for (size_t k = 0; k < heights.size(); ++k) heights[k] = v[k * kFloats + 1];
            errors = terrain_lod::MeasureChunk(heights, n, m);
        }
    };
    // One index list for each shape, pieces and their levels in use, of a chunk's own vertices.
    std::unordered_map<uint64_t, std::vector<uint32_t>> indices;
    std::vector<Chunk> grid;
    Mat4 placedWith;  // the terrain's matrix the chunks' world boxes were worked out with
    bool placed = false;
    void PlaceAll(const Mat4& model) {
        if (placed && std::equal(model.m, model.m + 16, placedWith.m)) return;
        for (auto& c : grid) c.Place(model);
        placedWith = model;
        placed = true;
    }
    // One bake a mip level, each at its own density: no mipmaps made by the driver, which
    // would wait for the frame in flight at every chunk.
    std::vector<std::unique_ptr<TerrainColourBake>> bakes;
    std::string layerKey;
    ~TerrainGpu() {
        if (!gl::Loaded()) return;
        gl::DeleteBuffers(1, &vbo);
        gl::DeleteVertexArrays(1, &vao);
        if (!arrays.empty()) gl::DeleteTextures(static_cast<int>(arrays.size()), arrays.data());
        if (!drawIndices.empty()) gl::DeleteBuffers(static_cast<int>(drawIndices.size()), drawIndices.data());
    }
    // The levels of chunk (ci, cj), or what stands for none beyond the map.
    const terrain_lod::ChunkLevels& LevelsAt(int ci, int cj) const {
        if (ci < 0 || cj < 0 || ci >= chunks || cj >= chunks) return terrain_lod::kOpenSide;
        return grid[static_cast<size_t>(cj) * chunks + ci].levels;
    }
    // Chunk k's index list for this frame's levels around it.
    const std::vector<uint32_t>& For(int k) {
        const Chunk& c = grid[k];
        const int ci = k % chunks, cj = k / chunks;
        const terrain_lod::ChunkAround around{
            c.n, c.m, c.levels, {LevelsAt(ci, cj - 1), LevelsAt(ci + 1, cj), LevelsAt(ci, cj + 1), LevelsAt(ci - 1, cj)}};
        const terrain_lod::Pieces patches = terrain_lod::ChunkPatches(around);
        auto [it, made] = indices.try_emplace(terrain_lod::PatchesKey(c.n, c.m, patches));
        if (made) it->second = terrain_lod::ChunkIndices(c.n, patches);
        return it->second;
    }
    // An index buffer no draw of this frame has used yet.
    unsigned NextIndexBuffer(unsigned frameNumber) {
        if (frame != frameNumber) frame = frameNumber, drawsThisFrame = 0;
        if (drawsThisFrame == drawIndices.size()) {
            drawIndices.push_back(0);
            gl::GenBuffers(1, &drawIndices.back());
        }
        return drawIndices[drawsThisFrame++];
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

void BuildChunkVertices(const TerrainData& d, int cells, int ci, int cj, float layer, std::vector<float>& v) {
    v.clear();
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
            v.insert(v.end(), {i * dx, h, j * dz, nrm.x, nrm.y, nrm.z, u, w, layer});
        }
}

// 16 bits a texel, rounded to the nearest: the ground's colours lose under 1/60 of their range,
// and its images take half the memory.
void PackRgb565(const std::vector<uint8_t>& rgba, std::vector<uint16_t>& out) {
    out.resize(rgba.size() / 4);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t* p = &rgba[i * 4];
        const unsigned r = (p[0] * 31u + 127u) / 255u, g = (p[1] * 63u + 127u) / 255u, b = (p[2] * 31u + 127u) / 255u;
        out[i] = static_cast<uint16_t>(r << 11 | g << 5 | b);
    }
}

// The shared vertex buffer with room for every chunk, and its layout.
void MakeSharedVertices(unsigned vao, unsigned vbo, size_t chunkCount) {
    gl::BindVertexArray(vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(chunkCount * kSlot * kFloats * sizeof(float)), nullptr,
                   GL_DYNAMIC_DRAW);
    const int stride = kFloats * sizeof(float);
    const int sizes[4] = {3, 3, 2, 1};
    for (int a = 0, at = 0; a < 4; at += sizes[a], ++a) {
        gl::EnableVertexAttribArray(a);
        gl::VertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(at * sizeof(float)));
    }
}

void UploadChunkVertices(unsigned vbo, size_t k, const std::vector<float>& v) {
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl::BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(k * kSlot * kFloats * sizeof(float)),
                      static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data());
}

// Image arrays for `count` chunks' colour images of `levels` mip levels, `layersPerArray` to an array.
std::vector<unsigned> MakeColourArrays(size_t count, int levels, int layersPerArray) {
    std::vector<unsigned> arrays((count + layersPerArray - 1) / layersPerArray);
    gl::GenTextures(static_cast<int>(arrays.size()), arrays.data());
    for (size_t a = 0; a < arrays.size(); ++a) {
        const int layers = static_cast<int>(std::min<size_t>(layersPerArray, count - a * layersPerArray));
        gl::BindTexture(GL_TEXTURE_2D_ARRAY, arrays[a]);
        gl::TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // One mip level a sample: the blend between two levels does not show on the ground.
        gl::TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        gl::TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, levels - 1);
        for (int level = 0; level < levels; ++level)
            gl::TexImage3D(GL_TEXTURE_2D_ARRAY, level, GL_RGB565, kBakeTexels >> level, kBakeTexels >> level, layers, 0,
                           GL_RGB, GL_UNSIGNED_SHORT_5_6_5, nullptr);
    }
    return arrays;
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
        gl::GenVertexArrays(1, &g.vao);
        gl::GenBuffers(1, &g.vbo);
        MakeSharedVertices(g.vao, g.vbo, g.grid.size());
        // As many layers to an array as the context allows.
        int most = 0;
        gl::GetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &most);
        g.layersPerArray = std::max(1, std::min(most, static_cast<int>(g.grid.size())));
        for (int cj = 0; cj < g.chunks; ++cj)
            for (int ci = 0; ci < g.chunks; ++ci) {
                const size_t k = static_cast<size_t>(cj) * g.chunks + ci;
                auto& c = g.grid[k];
                const int n = std::min(kChunkCells, cells - ci * kChunkCells), m = std::min(kChunkCells, cells - cj * kChunkCells);
                BuildChunkVertices(d, cells, ci, cj, static_cast<float>(k % g.layersPerArray), v);
                c.n = n, c.m = m;
                c.Measure(v);
                UploadChunkVertices(g.vbo, k, v);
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
                const size_t k = static_cast<size_t>(cj) * g.chunks + ci;
                auto& c = g.grid[k];
                BuildChunkVertices(d, cells, ci, cj, static_cast<float>(k % g.layersPerArray), v);
                c.Measure(v);
                if (g.placed) c.Place(g.placedWith);
                UploadChunkVertices(g.vbo, k, v);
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
        if (g.arrays.empty())
            g.arrays = MakeColourArrays(g.grid.size(), static_cast<int>(g.bakes.size()), g.layersPerArray);
        for (auto& c : g.grid) c.baked = false;
    }
    RectInt paint = d.TakeDirtyAlphamaps();
    if (!paint.Empty()) RebakePaint(paint);

    const Mat4 model = WorldMatrix(terrain->GetTransform());
    const Mat4 mvp = viewProj * model;
    g.PlaceAll(model);
    // Every chunk's levels first: a chunk's edges follow its neighbours', seen or not.
    const auto scale = terrain_lod::MetreScale::Of(view_.camera, frameHeight);
    const Vec3 eye = view_.camera.position;
    for (auto& c : g.grid) {
        terrain_lod::ChunkView seen;
        seen.maxPixels = kLodPixels;
        seen.wholePixels = scale.At(DistanceTo(c.world, eye));
        if (terrain_lod::NeedsQuarters(c.n, c.m, c.errors, seen.wholePixels, seen.maxPixels))
            for (int q = 0; q < 4; ++q) seen.quarterPixels[q] = scale.At(DistanceTo(c.worldQuarters[q], eye));
        c.levels = terrain_lod::ChooseLevels(c.n, c.m, c.errors, seen);
    }
    // The chunks in view by the count of point lights reaching them, those only the sun lights
    // (most of the ground) first; each count has its own shader.
    std::array<std::vector<int>, SceneView::kMaxPointLights + 1> byLights;
    PointLights lights;
    for (int k = 0; k < static_cast<int>(g.grid.size()); ++k) {
        auto& c = g.grid[k];
        if (OutsideView(mvp, c.bounds)) continue;
        if (!c.baked) BakeChunk(k % g.chunks, k / g.chunks, {0, 0, kBakeTexels, kBakeTexels});
        byLights[ReachingLights(&c.world, lights)].push_back(k);
    }
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Disable(GL_CULL_FACE);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindVertexArray(g.vao);
    // Chunks `ks` (all in one image array) in one call.
    auto draw = [&](const int* ks, size_t count) {
        g.merged.clear();
        for (size_t i = 0; i < count; ++i) {
            const int k = ks[i];
            const auto& lv = g.grid[k].levels.quarters;
            const uint32_t base = static_cast<uint32_t>(k) * kSlot;
            for (uint32_t index : g.For(k)) g.merged.push_back(base + index);
            stats_.terrainChunksDrawn++;
            stats_.terrainChunksCoarse += *std::max_element(lv.begin(), lv.end()) > 0;
        }
        gl::BindTexture(GL_TEXTURE_2D_ARRAY, g.arrays[static_cast<size_t>(ks[0]) / g.layersPerArray]);
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.NextIndexBuffer(static_cast<unsigned>(framesDrawn_)));
        gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.merged.size() * sizeof(uint32_t)),
                       g.merged.data(), GL_STREAM_DRAW);
        gl::DrawElements(GL_TRIANGLES, static_cast<int>(g.merged.size()), GL_UNSIGNED_INT, nullptr);
        stats_.drawCalls++;
        stats_.terrainDraws++;
        stats_.triangles += static_cast<long>(g.merged.size() / 3);
    };
    ++pass_;
    for (int count = 0; count <= SceneView::kMaxPointLights; ++count) {
        const auto& ks = byLights[count];
        if (ks.empty()) continue;
        Program& p = UseLit(true, count, viewProj);
        gl::UniformMatrix4fv(p.U("uModel"), 1, GL_FALSE, model.m);
        gl::UniformMatrix4fv(p.U("uNormalMatrix"), 1, GL_FALSE, Mat4::Rotation(terrain->GetTransform().Rotation()).m);
        gl::Uniform4f(p.U("uUvTransform"), 1, 1, 0, 0);
        if (count == 0) {
            // In runs that share an image array (the chunks are in index order).
            for (size_t first = 0; first < ks.size();) {
                size_t end = first + 1;
                while (end < ks.size() && ks[end] / g.layersPerArray == ks[first] / g.layersPerArray) ++end;
                draw(&ks[first], end - first);
                first = end;
            }
            continue;
        }
        // Each with the lights that reach it.
        for (int k : ks) {
            SetPointLights(p, ReachingLights(&g.grid[k].world, lights), lights);
            draw(&k, 1);
        }
    }
    gl::BindVertexArray(0);
}

// Bakes texels `rect` (of the full-size image) of chunk (ci, cj) and what they make of every mip
// level, and uploads them; a chunk's first bake makes its whole image.
void GLRenderer::BakeChunk(int ci, int cj, RectInt rect) {
    auto& g = *terrainGpu_;
    const TerrainData* d = g.raw;
    const size_t k = static_cast<size_t>(cj) * g.chunks + ci;
    auto& c = g.grid[k];
    if (!c.baked) rect = {0, 0, kBakeTexels, kBakeTexels};
    c.baked = true;
    gl::BindTexture(GL_TEXTURE_2D_ARRAY, g.arrays[k / g.layersPerArray]);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int layer = static_cast<int>(k % g.layersPerArray);
    for (int level = 0; level < static_cast<int>(g.bakes.size()); ++level) {
        const int size = kBakeTexels >> level;
        const int x0 = rect.x >> level, y0 = rect.y >> level;
        const int x1 = std::min(size, (rect.x + rect.width + (1 << level) - 1) >> level);
        const int y1 = std::min(size, (rect.y + rect.height + (1 << level) - 1) >> level);
        const RectInt r{x0, y0, x1 - x0, y1 - y0};
        g.bakes[level]->Bake(*d, ci, cj, r, bakeTexels_);
        PackRgb565(bakeTexels_, packed_);
        gl::TexSubImage3D(GL_TEXTURE_2D_ARRAY, level, r.x, r.y, layer, r.width, r.height, 1, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                          packed_.data());
        if (level == 0) stats_.terrainTexelsBaked += static_cast<long>(r.width) * r.height;
    }
}

// Re-bakes, in the chunks already made, only the texels a paint write can have changed.
void GLRenderer::RebakePaint(RectInt patch) {
    auto& g = *terrainGpu_;
    for (int cj = 0; cj < g.chunks; ++cj)
        for (int ci = 0; ci < g.chunks; ++ci) {
            if (!g.grid[static_cast<size_t>(cj) * g.chunks + ci].baked) continue;
            RectInt texels = g.bakes[0]->TexelsTouched(*g.raw, ci, cj, patch);
            if (!texels.Empty()) BakeChunk(ci, cj, texels);
        }
}

}  // namespace pg
