// Opaque meshes merged by texture into one draw each. One that has stood still, with the same
// geometry and look, for kStillFrames frames, and that only the sun lights, joins the still
// batches, kept on the GPU until it changes. One that moves (a machine's parts) but keeps its
// geometry and look, or that point lights reach, goes into the moving batches, put together in
// world space every frame, one for each set of lights: on the software renderer a draw costs the
// main thread far more than moving a small mesh's corners.
#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>

#include "engine/render/MeshWinding.h"
#include "engine/render/ViewCulling.h"
#include "engine/render/gl/GL.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/gl/Shaders.h"

namespace pg {

namespace {
// What moves now and then (a machine at rest for a moment) does not merge the batches again each time.
constexpr int kStillFrames = 30;
// A mesh made again every frame gains nothing from a batch: its corners are moved anyway.
constexpr int kSteadyFrames = 2;
// Larger meshes that move are drawn on their own, so the corners moved each frame stay few.
constexpr size_t kMovingVertices = 4096;
constexpr int kFloats = 12;  // position, normal, uv, colour

// What of a material the merged vertices carry, and the texture they are drawn with.
struct Look {
    Color color;
    Vec2 scale, offset;
    std::string texture;
};

Look LookOf(const Material& m) { return {m.color, m.mainTextureScale, m.MainTextureOffset(), m.texture}; }

bool Same(const Look& a, const Look& b) {
    return a.color == b.color && a.scale.x == b.scale.x && a.scale.y == b.scale.y && a.offset.x == b.offset.x &&
           a.offset.y == b.offset.y && a.texture == b.texture;
}

bool Same(const Mat4& a, const Mat4& b) { return std::equal(a.m, a.m + 16, b.m); }

Vec3 Turn(const Mat4& m, Vec3 v) {
    return {m.At(0, 0) * v.x + m.At(0, 1) * v.y + m.At(0, 2) * v.z, m.At(1, 0) * v.x + m.At(1, 1) * v.y + m.At(1, 2) * v.z,
            m.At(2, 0) * v.x + m.At(2, 1) * v.y + m.At(2, 2) * v.z};
}

// Which batches a mesh may share: the open ones are drawn with both faces, the closed ones with
// their back faces left out, by the way their triangles run round the outside in the world.
enum class Sides { Both, FrontOut, FrontIn };

Sides SidesOf(const MeshWinding& w, const Mat4& model) {
    if (!w.closed) return Sides::Both;
    return w.inward != TurnsInsideOut(model) ? Sides::FrontIn : Sides::FrontOut;
}

// Appends `mesh` under `model` in world space, its material's colour at every vertex.
void Append(const Mesh& mesh, const std::vector<uint32_t>& triangles, const Mat4& model, const Look& look,
            std::vector<float>& v, std::vector<uint32_t>& idx, std::vector<Vec3>& corners) {
    const size_t n = mesh.positions.size();
    const auto base = static_cast<uint32_t>(v.size() / kFloats);
    const Mat4 normals = NormalMatrix(model);
    for (size_t i = 0; i < n; ++i) {
        const Vec3 p = model.TransformPoint(mesh.positions[i]);
        const Vec3 nn = Turn(normals, i < mesh.normals.size() ? mesh.normals[i] : Vec3{0, 1, 0});
        const Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2{0, 0};
        v.insert(v.end(), {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x * look.scale.x + look.offset.x, uv.y * look.scale.y + look.offset.y,
                           look.color.r, look.color.g, look.color.b, look.color.a});
        corners.push_back(p);
    }
    for (uint32_t i : triangles) idx.push_back(base + i);
}
}  // namespace

struct GLRenderer::StillBatches {
    struct Key {
        const Mesh* mesh;
        const Material* material;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.mesh) * 31 ^ std::hash<const void*>()(k.material);
        }
    };
    struct Track {
        std::weak_ptr<Mesh> mesh;
        std::weak_ptr<Material> material;
        Mat4 model;
        uint64_t version = 0;
        Look look;
        int steady = 0;  // frames it has kept its geometry and look
        int still = 0;   // of those, the frames it has not moved either
        long seen = -1;  // the frame it was last in the view
    };
    // The triangles of a mesh drawn in a moving batch, found again only when it changes.
    struct Triangles {
        std::weak_ptr<Mesh> mesh;
        uint64_t version = 0;
        MeshWinding winding;
        long used = -1;
    };
    struct Batch {
        unsigned vao = 0, vbo = 0, ebo = 0;
        std::string texture;
        Sides sides = Sides::Both;
        int lights = 0;  // the point lights reaching every mesh in it (none in a still batch)
        PointLights reaching;
        int indexCount = 0;
        int meshes = 0;
        Box bounds;  // world
    };
    struct Moving {
        size_t item;
        int lights;
        PointLights reaching;
    };
    std::unordered_map<Key, Track, KeyHash> tracks;
    enum : char { kNone, kStill, kMoving };
    std::vector<char> member;         // by view item, this frame
    std::vector<Key> members, built;  // this frame's still members, and those the batches were merged from
    std::vector<Batch> batches;
    std::vector<Moving> movingItems;  // this frame's
    std::vector<Batch> moving;        // the first `movingUsed` hold this frame's
    size_t movingUsed = 0;
    std::unordered_map<const Mesh*, Triangles> triangles;

    void DropBatches() {
        if (gl::Loaded())
            for (Batch& b : batches) {
                gl::DeleteBuffers(1, &b.vbo);
                gl::DeleteBuffers(1, &b.ebo);
                gl::DeleteVertexArrays(1, &b.vao);
            }
        batches.clear();
        built.clear();
    }
    ~StillBatches() {
        DropBatches();
        if (gl::Loaded())
            for (Batch& b : moving) {
                gl::DeleteBuffers(1, &b.vbo);
                gl::DeleteBuffers(1, &b.ebo);
                gl::DeleteVertexArrays(1, &b.vao);
            }
    }
    const MeshWinding& TrianglesOf(const std::shared_ptr<Mesh>& mesh, long frame) {
        Triangles& t = triangles[mesh.get()];
        if (t.mesh.lock() != mesh || t.version != mesh->version || t.used < 0) {
            t.mesh = mesh;
            t.version = mesh->version;
            t.winding = DrawnTriangles(*mesh);
        }
        t.used = frame;
        return t.winding;
    }
};

namespace {
// The buffers of a batch, and where its attributes are in them.
void MakeBatchBuffers(unsigned& vao, unsigned& vbo, unsigned& ebo) {
    gl::GenVertexArrays(1, &vao);
    gl::GenBuffers(1, &vbo);
    gl::GenBuffers(1, &ebo);
    gl::BindVertexArray(vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    const int sizes[4] = {3, 3, 2, 4};
    for (int a = 0, at = 0; a < 4; at += sizes[a], ++a) {
        gl::EnableVertexAttribArray(a);
        gl::VertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, kFloats * sizeof(float), reinterpret_cast<void*>(at * sizeof(float)));
    }
}

void FillBatchBuffers(unsigned vao, unsigned vbo, unsigned ebo, const std::vector<float>& v, const std::vector<uint32_t>& idx,
                      unsigned usage) {
    gl::BindVertexArray(vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), usage);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), usage);
    gl::BindVertexArray(0);
}
}  // namespace

void GLRenderer::StillBatchesDeleter::operator()(StillBatches* b) const { delete b; }

bool GLRenderer::InBatch(size_t item) const { return still_ && item < still_->member.size() && still_->member[item]; }

void GLRenderer::UpdateStillBatches() {
    if (!still_) still_.reset(new StillBatches());
    StillBatches& sb = *still_;
    sb.member.assign(view_.items.size(), 0);
    sb.members.clear();
    sb.movingItems.clear();
    const long frame = framesDrawn_;
    for (size_t i = 0; i < view_.items.size(); ++i) {
        const DrawItem& item = view_.items[i];
        if (!item.mesh || !item.material) continue;
        const Material& mat = *item.material;
        const StillBatches::Key key{item.mesh.get(), item.material.get()};
        StillBatches::Track& t = sb.tracks[key];
        // Seen twice in one frame (two objects sharing mesh and material) is never steady.
        const bool steady = t.seen == frame - 1 && t.mesh.lock() == item.mesh && t.material.lock() == item.material &&
                            t.version == item.mesh->version && Same(t.look, LookOf(mat));
        t.steady = steady ? t.steady + 1 : 0;
        t.still = steady && Same(t.model, item.model) ? t.still + 1 : 0;
        t.seen = frame;
        t.mesh = item.mesh;
        t.material = item.material;
        t.version = item.mesh->version;
        t.model = item.model;
        t.look = LookOf(mat);
        if (t.steady < kSteadyFrames || mat.color.a < 1.0f || mat.texture == "water") continue;
        const Box* bounds = DrawnBounds(item.mesh);
        if (!bounds) continue;
        const Box world = WorldBox(item.model, *bounds);
        StillBatches::Moving m{i, 0, {}};
        m.lights = ReachingLights(&world, m.reaching);
        // What point lights reach is merged again each frame, with the lights as they are then.
        if (t.still >= kStillFrames && m.lights == 0) {
            sb.member[i] = StillBatches::kStill;
            sb.members.push_back(key);
        } else if (item.mesh->positions.size() <= kMovingVertices) {
            sb.member[i] = StillBatches::kMoving;
            sb.movingItems.push_back(m);
        }
    }
    for (auto it = sb.tracks.begin(); it != sb.tracks.end();)
        it = it->second.seen == frame ? std::next(it) : sb.tracks.erase(it);
    BuildMovingBatches();
    if (sb.members == sb.built) return;

    sb.DropBatches();
    std::map<std::pair<std::string, Sides>, std::vector<std::pair<size_t, MeshWinding>>> byTexture;
    for (size_t i = 0; i < view_.items.size(); ++i) {
        if (sb.member[i] != StillBatches::kStill) continue;
        MeshWinding w = DrawnTriangles(*view_.items[i].mesh);
        const Sides sides = SidesOf(w, view_.items[i].model);
        byTexture[{view_.items[i].material->texture, sides}].emplace_back(i, std::move(w));
    }
    std::vector<float> v;
    std::vector<uint32_t> idx;
    std::vector<Vec3> corners;
    for (const auto& [key, items] : byTexture) {
        v.clear(), idx.clear(), corners.clear();
        for (const auto& [i, w] : items)
            Append(*view_.items[i].mesh, w.indices, view_.items[i].model, LookOf(*view_.items[i].material), v, idx, corners);
        StillBatches::Batch b;
        b.texture = key.first;
        b.sides = key.second;
        b.indexCount = static_cast<int>(idx.size());
        b.meshes = static_cast<int>(items.size());
        b.bounds = BoxAround(corners);
        MakeBatchBuffers(b.vao, b.vbo, b.ebo);
        FillBatchBuffers(b.vao, b.vbo, b.ebo, v, idx, GL_STATIC_DRAW);
        sb.batches.push_back(std::move(b));
    }
    sb.built = sb.members;
    stats_.stillBatchesBuilt++;
}

void GLRenderer::BuildMovingBatches() {
    StillBatches& sb = *still_;
    const long frame = framesDrawn_;
    // By texture, sides and the lights reaching them, each as a string of its bytes.
    std::map<std::tuple<std::string, Sides, std::string>, std::vector<const StillBatches::Moving*>> byTexture;
    for (const StillBatches::Moving& m : sb.movingItems) {
        const DrawItem& item = view_.items[m.item];
        const MeshWinding& w = sb.TrianglesOf(item.mesh, frame);
        const size_t bytes = static_cast<size_t>(m.lights) * 4 * sizeof(float);
        std::string lights(reinterpret_cast<const char*>(m.reaching.positions), bytes);
        lights.append(reinterpret_cast<const char*>(m.reaching.colours), bytes);
        byTexture[{item.material->texture, SidesOf(w, item.model), std::move(lights)}].push_back(&m);
    }
    for (auto it = sb.triangles.begin(); it != sb.triangles.end();)
        it = it->second.used == frame ? std::next(it) : sb.triangles.erase(it);
    sb.movingUsed = 0;
    std::vector<float>& v = batchVertices_;
    std::vector<uint32_t>& idx = batchIndices_;
    std::vector<Vec3>& corners = batchCorners_;
    for (const auto& [key, items] : byTexture) {
        v.clear(), idx.clear(), corners.clear();
        for (const StillBatches::Moving* m : items) {
            const DrawItem& item = view_.items[m->item];
            Append(*item.mesh, sb.TrianglesOf(item.mesh, frame).indices, item.model, LookOf(*item.material), v, idx, corners);
        }
        if (sb.movingUsed == sb.moving.size()) {
            sb.moving.emplace_back();
            StillBatches::Batch& made = sb.moving.back();
            MakeBatchBuffers(made.vao, made.vbo, made.ebo);
        }
        StillBatches::Batch& b = sb.moving[sb.movingUsed++];
        b.texture = std::get<0>(key);
        b.sides = std::get<1>(key);
        b.lights = items[0]->lights;
        b.reaching = items[0]->reaching;
        b.indexCount = static_cast<int>(idx.size());
        b.meshes = static_cast<int>(items.size());
        b.bounds = BoxAround(corners);
        FillBatchBuffers(b.vao, b.vbo, b.ebo, v, idx, GL_STREAM_DRAW);
    }
}

void GLRenderer::DrawStillBatches(const Mat4& viewProj) {
    if (!still_ || (still_->batches.empty() && still_->movingUsed == 0)) return;
    // Which way a face towards the camera runs on the screen when its edges run round the outside.
    const bool outCounterClockwise = OutsideShowsCounterClockwise(viewProj);
    auto draw = [&](const StillBatches::Batch& b, int& drawn) {
        if (OutsideView(viewProj, b.bounds)) return;
        // The mesh shader, its colour and light per vertex, in world space already.
        Program& p = UseLit(false, b.lights, viewProj);
        const Mat4 identity;
        gl::UniformMatrix4fv(p.U("uModel"), 1, GL_FALSE, identity.m);
        gl::UniformMatrix4fv(p.U("uNormalMatrix"), 1, GL_FALSE, identity.m);
        gl::Uniform4f(p.U("uColor"), 1, 1, 1, 1);
        gl::Uniform4f(p.U("uUvTransform"), 1, 1, 0, 0);
        SetPointLights(p, b.lights, b.reaching);
        if (b.sides == Sides::Both) {
            gl::Disable(GL_CULL_FACE);
        } else {
            gl::Enable(GL_CULL_FACE);
            gl::FrontFace(outCounterClockwise != (b.sides == Sides::FrontIn) ? GL_CCW : GL_CW);
        }
        gl::BindTexture(GL_TEXTURE_2D, Texture(b.texture));
        gl::BindVertexArray(b.vao);
        gl::DrawElements(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr);
        stats_.drawCalls++;
        stats_.triangles += b.indexCount / 3;
        drawn += b.meshes;
    };
    for (const auto& b : still_->batches) draw(b, stats_.stillMeshes);
    for (size_t k = 0; k < still_->movingUsed; ++k) draw(still_->moving[k], stats_.movingMeshes);
    gl::Disable(GL_CULL_FACE);
    gl::FrontFace(GL_CCW);
    gl::BindVertexArray(0);
}

}  // namespace pg
