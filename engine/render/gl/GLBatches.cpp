// Still meshes merged by texture into one draw each. A mesh joins once it has stood still, with the
// same geometry and look, for kStillFrames frames, is opaque and no point light reaches it; it
// leaves on the frame any of that changes, and the batches are merged again then.
#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/MeshWinding.h"
#include "engine/render/ViewCulling.h"
#include "engine/render/gl/GL.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/gl/Shaders.h"

namespace pg {

namespace {
// What moves now and then (a machine at rest for a moment) does not merge the batches again each time.
constexpr int kStillFrames = 30;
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
        int still = 0;   // frames it has been as it is now
        long seen = -1;  // the frame it was last in the view
    };
    struct Batch {
        unsigned vao = 0, vbo = 0, ebo = 0;
        std::string texture;
        Sides sides = Sides::Both;
        int indexCount = 0;
        int meshes = 0;
        Box bounds;  // world
    };
    std::unordered_map<Key, Track, KeyHash> tracks;
    std::vector<char> member;         // by view item, this frame
    std::vector<Key> members, built;  // this frame's members, and those the batches were merged from
    std::vector<Batch> batches;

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
    ~StillBatches() { DropBatches(); }
};

void GLRenderer::StillBatchesDeleter::operator()(StillBatches* b) const { delete b; }

bool GLRenderer::InStillBatch(size_t item) const { return still_ && item < still_->member.size() && still_->member[item]; }

void GLRenderer::UpdateStillBatches() {
    if (!still_) still_.reset(new StillBatches());
    StillBatches& sb = *still_;
    sb.member.assign(view_.items.size(), 0);
    sb.members.clear();
    const long frame = framesDrawn_;
    for (size_t i = 0; i < view_.items.size(); ++i) {
        const DrawItem& item = view_.items[i];
        if (!item.mesh || !item.material) continue;
        const Material& mat = *item.material;
        const StillBatches::Key key{item.mesh.get(), item.material.get()};
        StillBatches::Track& t = sb.tracks[key];
        // Seen twice in one frame (two objects sharing mesh and material) is never still.
        const bool same = t.seen == frame - 1 && t.mesh.lock() == item.mesh && t.material.lock() == item.material &&
                          t.version == item.mesh->version && Same(t.model, item.model) && Same(t.look, LookOf(mat));
        t.still = same ? t.still + 1 : 0;
        t.seen = frame;
        t.mesh = item.mesh;
        t.material = item.material;
        t.version = item.mesh->version;
        t.model = item.model;
        t.look = LookOf(mat);
        if (t.still < kStillFrames || mat.color.a < 1.0f || mat.texture == "water" || stillProgram_.failed) continue;
        const Box* bounds = DrawnBounds(item.mesh);
        if (!bounds) continue;
        const Box world = WorldBox(item.model, *bounds);
        PointLights lights;
        if (ReachingLights(&world, lights) > 0) continue;
        sb.member[i] = 1;
        sb.members.push_back(key);
    }
    for (auto it = sb.tracks.begin(); it != sb.tracks.end();)
        it = it->second.seen == frame ? std::next(it) : sb.tracks.erase(it);
    if (sb.members == sb.built) return;

    sb.DropBatches();
    std::map<std::pair<std::string, Sides>, std::vector<std::pair<size_t, MeshWinding>>> byTexture;
    for (size_t i = 0; i < view_.items.size(); ++i) {
        if (!sb.member[i]) continue;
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
        gl::GenVertexArrays(1, &b.vao);
        gl::GenBuffers(1, &b.vbo);
        gl::GenBuffers(1, &b.ebo);
        gl::BindVertexArray(b.vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, b.vbo);
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ebo);
        gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
        const int sizes[4] = {3, 3, 2, 4};
        for (int a = 0, at = 0; a < 4; at += sizes[a], ++a) {
            gl::EnableVertexAttribArray(a);
            gl::VertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, kFloats * sizeof(float), reinterpret_cast<void*>(at * sizeof(float)));
        }
        gl::BindVertexArray(0);
        sb.batches.push_back(std::move(b));
    }
    sb.built = sb.members;
    stats_.stillBatchesBuilt++;
}

void GLRenderer::DrawStillBatches(const Mat4& viewProj) {
    if (!still_ || still_->batches.empty()) return;
    if (!stillProgram_.id && !stillProgram_.failed) {
        std::string error;
        if (!Compile(stillProgram_, shaders::kMeshVertex, shaders::kMeshFragment, error, shaders::kLighting,
                     "#define PG_POINT_LIGHTS 0\n#define PG_VERTEX_COLOUR 1\n")) {
            // Drawn one by one instead, from this frame on.
            Log::Error("renderer: the shader for still meshes: " + error);
            stillProgram_.failed = true;
            still_->member.assign(still_->member.size(), 0);
            still_->DropBatches();
            return;
        }
    }
    Program& p = Lit(stillProgram_, viewProj, "uTexture");
    const Mat4 identity;
    gl::UniformMatrix4fv(p.U("uModel"), 1, GL_FALSE, identity.m);
    gl::UniformMatrix4fv(p.U("uNormalMatrix"), 1, GL_FALSE, identity.m);
    gl::Uniform4f(p.U("uColor"), 1, 1, 1, 1);
    gl::Uniform4f(p.U("uUvTransform"), 1, 1, 0, 0);
    // Which way a face towards the camera runs on the screen when its edges run round the outside.
    const bool outCounterClockwise = OutsideShowsCounterClockwise(viewProj);
    for (const auto& b : still_->batches) {
        if (OutsideView(viewProj, b.bounds)) continue;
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
        stats_.stillMeshes += b.meshes;
    }
    gl::Disable(GL_CULL_FACE);
    gl::FrontFace(GL_CCW);
    gl::BindVertexArray(0);
}

}  // namespace pg
