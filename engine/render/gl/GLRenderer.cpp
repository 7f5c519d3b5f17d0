/*
 * Draws a frame into an off-screen target with OpenGL: opaque meshes and merged batches, ground,
 * sky, see-through meshes, then world sprites and the interface's layers with their mini-maps.
 * Init must succeed before Draw does anything. Draw first collects the view, runs the hooks and
 * settles which meshes are batched, because the later passes index the same list of items. Meshes
 * and textures reach the GPU on first use and are kept in caches by address or name. A finished
 * frame is handed to the window at the start of the next Draw, while Present and ReadFrame copy
 * from the same target.
 */
#include "engine/render/gl/GLRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/Log.h"
#include "engine/render/gl/GL.h"
#include "engine/render/MeshWinding.h"
#include "engine/render/Textures.h"
#include "engine/render/Png.h"
#include "engine/render/gl/Shaders.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/ViewCulling.h"

namespace pg {

// Leaves `vao` bound, so the caller must unbind it. An `ebo` of 0 means the mesh has no index
// buffer and `idx` is ignored.
void UploadInterleavedMesh(unsigned vao, unsigned vbo, unsigned ebo, const std::vector<float>& v,
                           const std::vector<uint32_t>& idx, unsigned vertexUsage) {
    gl::BindVertexArray(vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), vertexUsage);
    if (ebo) {
        // The vertex array records this binding, so drawing needs only the vertex array bound
        // afterwards.
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
        gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                       GL_STATIC_DRAW);
    }
    // Eight floats of 4 bytes make 32 bytes a vertex: position at byte 0, normal at 12, uv at 24.
    // Attribute 3, the colour, is left off here, so the shader reads the constant white that Init
    // sets.
    const int stride = 8 * sizeof(float);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
}

namespace {

constexpr Color kZenith{0.30f, 0.52f, 0.86f};
// Besides the sky's lower colour this is the fog's colour and what a perspective frame is cleared
// to, so distant things fade into the sky behind them. Change it here and all three stay alike.
constexpr Color kHorizon{0.72f, 0.83f, 0.94f};
constexpr float kFogDensity = 0.0022f;
constexpr Color kMapGround{0.16f, 0.22f, 0.14f};
// Beyond this from the sun its glow (kSunGlowFragment) is under half a level of 255.
constexpr float kSunGlowDegrees = 12.0f;


// General 4x4 inverse (for the sky's view rays).
Mat4 Inverse(const Mat4& src) {
    // Works out the adjugate from cofactors and divides it by the determinant. The inverse of a
    // transpose is the transpose of the inverse, so the same formulas hold whether the array runs
    // by rows or by columns.
    const float* m = src.m;
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The four cofactors found above are used again, so the determinant costs four products more.
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    Mat4 r;
    // A matrix that squashes space flat has no inverse. The default matrix comes back instead, the
    // one DrawStillBatches uses as its identity, so nothing is divided by a value near zero.
    if (std::fabs(det) < 1e-20f) return r;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}

// What the lit shader for meshes or the ground is compiled with, for `lights` point lights.
std::string LitDefines(bool terrain, int lights) {
    // LitDefines(false, 2) gives the lines "#define PG_VERTEX_COLOUR 1" and "#define
    // PG_POINT_LIGHTS 2". Each must end in a newline, since the shader's body is joined on
    // straight after.
    return std::string(terrain ? "#define PG_TERRAIN 1\n" : "#define PG_VERTEX_COLOUR 1\n") + "#define PG_POINT_LIGHTS " +
           std::to_string(lights) + "\n";
}

}  // namespace

struct GLRenderer::GpuMesh {
    // Weak, so the cache does not keep a mesh alive. Once it has expired, PurgeDeadMeshes drops
    // the entry and Upload will not take it for a new mesh at the same address.
    std::weak_ptr<Mesh> source;
    uint64_t version = 0;
    unsigned vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
    Box bounds;  // local
    // A closed surface wound one way round: seen from outside its back faces are hidden, so not
    // drawn; `inward` when its triangles' edges turn the other way round the outside.
    bool closed = false, inward = false;
    // The buffers belong to this object, so it must die while the GL context is still there. GL
    // ignores the name 0, so a half-made entry needs no checks.
    ~GpuMesh() {
        if (!gl::Loaded()) return;
        gl::DeleteBuffers(1, &vbo);
        gl::DeleteBuffers(1, &ebo);
        gl::DeleteVertexArrays(1, &vao);
    }
};

// Asks the driver once for each name and remembers the answer, including the -1 for a uniform the
// linked program does not have. GL ignores values set at -1, so callers may set a uniform that
// some variants lack. The locations hold for one link: linking the program again would need the
// cache emptied.
int GLRenderer::Program::U(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    int loc = gl::GetUniformLocation(id, name);
    uniforms.emplace(name, loc);
    return loc;
}

GLRenderer::GLRenderer(bool gles)
    : gles_(gles),
      worldSprites_(std::make_unique<SpriteBatch>()),
      screenFrame_(std::make_unique<ScreenFrame>()),
      markerSprites_(std::make_unique<SpriteBatch>()),
      spriteAtlas_(std::make_unique<SpriteAtlas>()) {}

// The GL objects go while the functions are still loaded. The mesh entries check that for
// themselves, so they may be cleared before the test.
GLRenderer::~GLRenderer() {
    meshes_.clear();
    if (!gl::Loaded()) return;
    // Several names may hold the white texture's id. GL ignores the deletion of a texture already
    // gone, so the repeats do no harm.
    for (auto& [_, id] : textures_) gl::DeleteTextures(1, &id);
    terrainGpu_.reset();
    // Its destructor deletes the batches' buffers, so it is dropped here by hand along with the
    // other GL objects.
    still_.reset();
    for (Program* p : {&sky_, &sunGlow_, &sprite_})
        if (p->id) gl::DeleteProgram(p->id);
    for (auto* set : {&meshPrograms_, &terrainPrograms_})
        for (Program& p : *set)
            if (p.id) gl::DeleteProgram(p.id);
    if (fbo_) gl::DeleteFramebuffers(1, &fbo_);
    if (colorRb_) gl::DeleteRenderbuffers(1, &colorRb_);
    if (depthRb_) gl::DeleteRenderbuffers(1, &depthRb_);
    if (emptyVao_) gl::DeleteVertexArrays(1, &emptyVao_);
    if (spriteVao_) gl::DeleteVertexArrays(1, &spriteVao_);
    if (spriteVbo_) gl::DeleteBuffers(1, &spriteVbo_);
    for (MapImage& image : mapImages_) {
        gl::DeleteFramebuffers(1, &image.fbo);
        gl::DeleteTextures(1, &image.colour);
        gl::DeleteRenderbuffers(1, &image.depth);
    }
}

// Builds one program from two shader bodies, and fills `error` when it returns false. `fsPrefix`
// may be null, but `defines` goes to the driver as it is and must be a string. When only the link
// fails, `p.id` stays set and is deleted with the renderer, so go by the result and not by the id.
bool GLRenderer::Compile(Program& p, const char* vsBody, const char* fsBody, std::string& error, const char* fsPrefix,
                         const char* defines) {
    const char* header = gles_ ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                               : "#version 330 core\nprecision highp float;\n";
    auto stage = [&](unsigned kind, const char* body, const char* what) -> unsigned {
        unsigned s = gl::CreateShader(kind);
        const bool fragment = kind == GL_FRAGMENT_SHADER;
        // The order matters: GLSL wants #version before anything else, and the defines must stand
        // before the code that tests them. The prefix goes to the fragment stage alone.
        const char* parts[4] = {header, defines, fragment && fsPrefix ? fsPrefix : "", body};
        gl::ShaderSource(s, 4, parts, nullptr);
        gl::CompileShader(s);
        int ok = 0;
        gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
            error = std::string(what) + " shader does not compile: " + log;
            gl::DeleteShader(s);
            return 0;
        }
        return s;
    };
    unsigned vs = stage(GL_VERTEX_SHADER, vsBody, "vertex");
    if (!vs) return false;
    unsigned fs = stage(GL_FRAGMENT_SHADER, fsBody, "fragment");
    if (!fs) {
        gl::DeleteShader(vs);
        return false;
    }
    p.id = gl::CreateProgram();
    gl::AttachShader(p.id, vs);
    gl::AttachShader(p.id, fs);
    gl::LinkProgram(p.id);
    // A shader attached to a program lives on until the program goes, so these calls only give up
    // our own hold on it, whether the link worked or not.
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    int ok = 0;
    gl::GetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl::GetProgramInfoLog(p.id, sizeof log, nullptr, log);
        error = std::string("shaders do not link: ") + log;
        return false;
    }
    return true;
}

// Needs the GL functions loaded. `ready_` is set at the very end, so after a failure at any step
// Draw, Present and ReadFrame do nothing.
bool GLRenderer::Init(std::string& error) {
    if (!gl::Loaded()) {
        error = "GL functions are not loaded";
        return false;
    }
    // The sun-lit ones now, so a shader fault shows at start; those with point lights when first used.
    if (!Compile(meshPrograms_[0], shaders::kMeshVertex, shaders::kMeshFragment, error, shaders::kLighting,
                 LitDefines(false, 0).c_str()))
        return false;
    // UseLit falls back on the programs at index 0 when a variant with point lights fails, so
    // these two must exist and a fault in either ends Init.
    if (!Compile(terrainPrograms_[0], shaders::kMeshVertex, shaders::kTerrainFragment, error, shaders::kLighting,
                 LitDefines(true, 0).c_str()))
        return false;
    if (!Compile(sky_, shaders::kSkyVertex, shaders::kSkyFragment, error)) return false;
    if (!Compile(sunGlow_, shaders::kSkyVertex, shaders::kSunGlowFragment, error)) return false;
    if (!Compile(sprite_, shaders::kSpriteVertex, shaders::kSpriteFragment, error)) return false;
    // The sky is drawn without vertex data, but a core profile still refuses to draw unless some
    // vertex array is bound.
    gl::GenVertexArrays(1, &emptyVao_);
    gl::GenVertexArrays(1, &spriteVao_);
    gl::GenBuffers(1, &spriteVbo_);
    gl::BindVertexArray(spriteVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    // The attributes below read three floats from x, two from u and four from r, so those members
    // of SpriteVertex must stay floats lying next to one another. The pointers remember
    // spriteVbo_, and so hold when the buffer is filled again later.
    const auto stride = static_cast<int>(sizeof(SpriteVertex));
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SpriteVertex, x)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SpriteVertex, u)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SpriteVertex, r)));
    gl::BindVertexArray(0);
    // A mesh drawn alone has no colour per vertex: it reads this one, which changes nothing.
    gl::VertexAttrib4f(3, 1, 1, 1, 1);
    if (!EnsureTarget(error)) return false;
    // This only puts the pictures in the atlas. It goes to the GPU in DrawSprites, when the
    // atlas's version differs from the one last uploaded.
    for (const std::string& name : Textures::SpriteNames()) {
        const std::string sprite = Textures::kSpritePrefix + name;
        spriteAtlas_->Set(sprite, Textures::Get(sprite));
    }
    spriteAtlas_->Set("white", Textures::Get("white"));
    Log::Info(std::string("renderer: ") + reinterpret_cast<const char*>(gl::GetString(GL_VERSION)) + ", " +
              reinterpret_cast<const char*>(gl::GetString(GL_RENDERER)));
    ready_ = true;
    return true;
}

// Only notes the size; the next Draw remakes the target. Zero or negative sizes are ignored and
// the last good size stays, which keeps a zero height out of the aspect ratio's division.
void GLRenderer::SetFrameSize(int width, int height) {
    if (width > 0 && height > 0) {
        width_ = width;
        height_ = height;
    }
}

// Cheap to call each frame: it returns at once while the size is unchanged. On a new size the same
// three objects are kept and only their storage is made again. It leaves the target bound when it
// does so.
bool GLRenderer::EnsureTarget(std::string& error) {
    if (fbo_ && fboWidth_ == width_ && fboHeight_ == height_) return true;
    if (!fbo_) {
        gl::GenFramebuffers(1, &fbo_);
        gl::GenRenderbuffers(1, &colorRb_);
        gl::GenRenderbuffers(1, &depthRb_);
    }
    gl::BindRenderbuffer(GL_RENDERBUFFER, colorRb_);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    gl::BindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    unsigned status = gl::CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "the off-screen frame is incomplete (status " + std::to_string(status) + ")";
        return false;
    }
    // Noted only once the frame is complete, so a failed size is not taken for a finished one. New
    // storage holds no picture yet, so Present and ReadFrame must wait for the next Draw.
    fboWidth_ = width_;
    fboHeight_ = height_;
    frameValid_ = false;
    return true;
}

// Finds a texture by name and uploads it on first use, looking in the atlas's pictures before the
// general ones. An empty name means plain white, so untextured meshes take the same path through
// the shader. An upload leaves the new texture bound, so callers bind the result themselves.
unsigned GLRenderer::Texture(const std::string& name) {
    // One side of the choice is a temporary, so `key` is a copy kept alive by the reference, not a
    // reference to `name`.
    const std::string& key = name.empty() ? std::string("white") : name;
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    // A sprite drawn tiled needs its picture in a texture of its own.
    auto img = spriteAtlas_->Source(key);
    if (!img) img = Textures::Get(key);
    if (!img) {
        unsigned white = Texture("white");
        textures_[key] = white;  // remembered, so the warning and the lookup happen once
        return white;
    }
    return UploadTexture(key, *img);
}

// Puts a picture under a name, into the name's own texture if it has one, so that its id stays the
// same. `img.rgba` must hold width x height x 4 bytes. The texture is left bound.
unsigned GLRenderer::UploadTexture(const std::string& name, const TextureImage& img) {
    unsigned id = 0;
    // Say white is texture 3 and "rock" was not found, so "rock" maps to 3 as well. Uploading
    // "rock" now makes a new id, while uploading "white" writes into 3 and every name that shares
    // it follows.
    auto white = textures_.find("white");
    // A name that fell back to the white texture gets one of its own rather than overwriting white.
    if (auto it = textures_.find(name); it != textures_.end() && (name == "white" || white == textures_.end() || it->second != white->second))
        id = it->second;
    if (!id) gl::GenTextures(1, &id);
    gl::BindTexture(GL_TEXTURE_2D, id);
    // Rows are packed tight. By default GL takes each row to start at a multiple of 4 bytes, so an
    // alpha picture 5 pixels wide would be read as 8 bytes a row and come out slanted.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A picture white throughout (the interface's atlas, the particle) goes up as its alpha
    // alone, a quarter of the memory; the swizzle reads it back as white with that alpha.
    const bool alphaOnly = img.WhiteThroughout();
    const int swizzle[4] = {alphaOnly ? GL_ONE : GL_RED, alphaOnly ? GL_ONE : GL_GREEN, alphaOnly ? GL_ONE : GL_BLUE,
                            alphaOnly ? GL_RED : GL_ALPHA};
    // Set for full-colour pictures too, because the id may be one that held an alpha-only picture
    // before and would keep its swizzle.
    for (int c = 0; c < 4; ++c) gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + c, swizzle[c]);
    auto level = [&](int k, const std::vector<uint8_t>& rgba) {
        // Each level halves the one before, and no side falls below 1: a 10 x 3 picture has levels
        // of 5 x 1, 2 x 1 and 1 x 1. The given mips must have just these sizes.
        const int w = std::max(1, img.width >> k), h = std::max(1, img.height >> k);
        if (alphaOnly)
            gl::TexImage2D(GL_TEXTURE_2D, k, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, TextureImage::AlphaOf(rgba).data());
        else
            gl::TexImage2D(GL_TEXTURE_2D, k, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    };
    level(0, img.rgba);
    int wrap = img.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // The nearest mip level: blending two levels costs a second lookup a pixel and does not show.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (img.mips.empty()) {
        // GL's own default, put back in case the texture held a shorter chain before; otherwise
        // the generated levels would stop at the old limit.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
        gl::GenerateMipmap(GL_TEXTURE_2D);
    } else {
        // With 3 mips the levels are 0 to 3. A chain that ends before 1 x 1 counts as incomplete
        // unless its last level is named here, and an incomplete texture samples as black.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<int>(img.mips.size()));
        for (size_t k = 1; k <= img.mips.size(); ++k) level(static_cast<int>(k), img.mips[k - 1]);
    }
    textures_[name] = id;
    return id;
}

// Forgets a name, and deletes its texture when no other name holds the same id. The name is erased
// before the search, or it would find itself and the texture would never go.
void GLRenderer::DropTexture(const std::string& name) {
    auto it = textures_.find(name);
    if (it == textures_.end()) return;
    const unsigned id = it->second;
    textures_.erase(it);
    // Names that fell back to white share its texture.
    for (const auto& [_, other] : textures_)
        if (other == id) return;
    gl::DeleteTextures(1, &id);
}

void GLRenderer::RegisterTexture(const std::string& name, const TextureImage& image, Packing packing) {
    // The atlas takes shared pointers, so the caller's picture is copied into one that may outlive
    // this call.
    if (packing == Packing::WithSprites) return RegisterTexture(name, std::make_shared<TextureImage>(image), packing);
    spriteAtlas_->Remove(name);
    UploadTexture(name, image);
}

// Gives a name a new picture, either in the sprites' atlas or in a texture of its own. When the
// atlas does not take it, it falls through to a texture of its own. A null image changes nothing.
void GLRenderer::RegisterTexture(const std::string& name, std::shared_ptr<const TextureImage> image, Packing packing) {
    if (!image) return;
    if (packing == Packing::WithSprites && spriteAtlas_->Set(name, image)) {
        DropTexture(name);  // a texture of its own made earlier would show the old picture
        return;
    }
    // The new picture, not a packed old one, is what sprites of this name show now.
    spriteAtlas_->Remove(name);
    UploadTexture(name, *image);
}

// Used both for meshes drawn alone and for those merged into batches, so a mesh shows the same
// triangles either way. Every index in the list given to WindOneWay is below the vertex count.
MeshWinding DrawnTriangles(const Mesh& mesh) {
    // Indices past the vertices would read outside the buffer: drop the triangles that hold them.
    const size_t n = mesh.positions.size();
    std::vector<uint32_t> idx;
    idx.reserve(mesh.indices.size());
    // Written as i + 2 < size because size - 2 would wrap to a huge number for an empty list. One
    // or two indices left over at the end are dropped: with 4 vertices, {0,1,2, 2,3,4, 1} leaves
    // just {0,1,2}.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        if (a < n && b < n && c < n) idx.insert(idx.end(), {a, b, c});
    }
    return WindOneWay(mesh.positions, mesh.normals, idx);
}

// Returns the mesh's GPU copy, making or refreshing it only when needed, so it can be called for
// every item each frame. The result belongs to the cache and lasts until the entry is dropped, so
// do not keep it across frames.
GLRenderer::GpuMesh* GLRenderer::Upload(const std::shared_ptr<Mesh>& mesh) {
    auto& slot = meshes_[mesh.get()];
    // A mesh freed and another allocated at the same address must not reuse the old buffers.
    if (slot && slot->source.lock() != mesh) slot.reset();
    // The version is the only sign of a change: whoever edits a mesh's data must also change its
    // version, or the old shape goes on being drawn.
    if (slot && slot->version == mesh->version) return slot.get();
    if (!slot) {
        slot = std::make_unique<GpuMesh>();
        gl::GenVertexArrays(1, &slot->vao);
        gl::GenBuffers(1, &slot->vbo);
        gl::GenBuffers(1, &slot->ebo);
    }
    slot->source = mesh;
    slot->version = mesh->version;
    const size_t n = mesh->positions.size();
    std::vector<float> v;
    v.reserve(n * 8);
    for (size_t i = 0; i < n; ++i) {
        Vec3 p = mesh->positions[i];
        // Meshes may come with fewer normals or uvs than positions. The missing normals point
        // straight up and the missing uvs are zero, as in the batches' Append, so joining a batch
        // does not change the look.
        Vec3 nn = i < mesh->normals.size() ? mesh->normals[i] : Vec3{0, 1, 0};
        Vec2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : Vec2{0, 0};
        v.insert(v.end(), {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y});
    }
    MeshWinding winding = DrawnTriangles(*mesh);
    std::vector<uint32_t> idx = std::move(winding.indices);
    slot->closed = winding.closed;
    slot->inward = winding.inward;
    UploadInterleavedMesh(slot->vao, slot->vbo, slot->ebo, v, idx, GL_STATIC_DRAW);
    // While the vertex array stays bound, any later index buffer binding would be recorded in it
    // and replace this mesh's own.
    gl::BindVertexArray(0);
    slot->indexCount = static_cast<int>(idx.size());
    slot->bounds = BoxAround(mesh->positions);
    stats_.meshesUploaded++;
    return slot.get();
}

// Null means there is nothing to draw. Asking uploads the mesh if it is not there yet, so meshes
// that end up in batches have buffers of their own too and can be drawn alone the moment they
// leave one.
const Box* GLRenderer::DrawnBounds(const std::shared_ptr<Mesh>& mesh) {
    const GpuMesh* g = Upload(mesh);
    return g && g->indexCount > 0 ? &g->bounds : nullptr;
}

void GLRenderer::PurgeDeadMeshes() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second->source.expired())
            it = meshes_.erase(it);
        else
            ++it;
    }
}

void GLRenderer::SceneUnloading(Scene&) {
    // Meshes die with their scene a moment later; the next frame's purge frees their buffers.
    purgeNext_ = true;
    // A map drawn from the old scene could still pass the age test in RefreshMapImages and be
    // shown over the new one.
    for (MapImage& image : mapImages_) image.valid = false;
}

void GLRenderer::DrawSky(const Mat4& viewProj) {
    gl::Enable(GL_DEPTH_TEST);
    // The sky lies on the far plane, at the same depth the frame was cleared to. With a strict
    // "less" test it would fail everywhere.
    gl::DepthFunc(GL_LEQUAL);
    gl::DepthMask(GL_FALSE);
    // Turns a point on the screen back into a direction from the eye, from which both sky shaders
    // find their colour.
    const Mat4 inverse = Inverse(viewProj);
    const Vec3 eye = view_.camera.position;
    gl::UseProgram(sky_.id);
    gl::UniformMatrix4fv(sky_.U("uInverseViewProj"), 1, GL_FALSE, inverse.m);
    gl::Uniform3f(sky_.U("uCameraPosition"), eye.x, eye.y, eye.z);
    gl::Uniform3f(sky_.U("uZenith"), kZenith.r, kZenith.g, kZenith.b);
    gl::Uniform3f(sky_.U("uHorizon"), kHorizon.r, kHorizon.g, kHorizon.b);
    gl::BindVertexArray(emptyVao_);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    stats_.drawCalls++;
    // The sun's glow, on the sky pixels (still at the far plane) of the rectangle it can show in.
    const Vec3 sd = view_.sunDirection.Normalized();
    int rect[4];
    if (SunGlowRect(viewProj, sd, rect)) {
        gl::UseProgram(sunGlow_.id);
        gl::UniformMatrix4fv(sunGlow_.U("uInverseViewProj"), 1, GL_FALSE, inverse.m);
        gl::Uniform3f(sunGlow_.U("uCameraPosition"), eye.x, eye.y, eye.z);
        gl::Uniform3f(sunGlow_.U("uSunDirection"), sd.x, sd.y, sd.z);
        // Keeps the glow's shader to the few pixels it can change, although the triangle drawn is
        // the same as the sky's.
        gl::Enable(GL_SCISSOR_TEST);
        gl::Scissor(rect[0], rect[1], rect[2], rect[3]);
        gl::Enable(GL_BLEND);
        // Added on top of the sky already there, so where the glow is black the sky stays as it
        // was.
        gl::BlendFunc(GL_ONE, GL_ONE);
        gl::DrawArrays(GL_TRIANGLES, 0, 3);
        stats_.drawCalls++;
        gl::Disable(GL_BLEND);
        // Left on, the scissor would also cut later clears and the copy to the window down to this
        // rectangle.
        gl::Disable(GL_SCISSOR_TEST);
    }
    // Clearing the depth obeys this mask too: if it stayed off, the next frame would start with
    // the old depths.
    gl::DepthMask(GL_TRUE);
}

// Fills `rect` with x, y, width and height in pixels, as glScissor wants them, or returns false
// when no glow can show. `sunDirection` must have length 1 and points away from the sun.
bool GLRenderer::SunGlowRect(const Mat4& viewProj, Vec3 sunDirection, int rect[4]) const {
    const CameraView& cam = view_.camera;
    const Vec3 toSun = -sunDirection;
    const float aspect = static_cast<float>(width_) / static_cast<float>(height_);
    // Off the screen when the sun stands further from the view's axis than the frame's corners
    // and the glow's width together.
    const float corner = std::atan(std::tan(cam.fieldOfView * kDeg2Rad * 0.5f) * std::sqrt(1 + aspect * aspect));
    // Rounding can push the product of two unit vectors just past 1, where acos gives no number.
    const float fromAxis = std::acos(std::clamp(Dot(cam.rotation * Vec3{0, 0, 1}, toSun), -1.0f, 1.0f));
    // With a 60 degree field of view at 16:9, the corners are about 49.7 degrees off the axis, so
    // the glow is skipped once the sun is more than about 61.7 degrees away.
    if (fromAxis > corner + kSunGlowDegrees * kDeg2Rad) return false;
    // Every ray within the glow's angle of the sun passes through a square that wide around it
    // one unit from the eye: where its corners show bounds where the glow can.
    const Vec3 a = Cross(toSun, std::fabs(toSun.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0}).Normalized();
    const Vec3 b = Cross(toSun, a);
    // About 0.213 for 12 degrees, half the side of the square. The glow's circle just fits inside
    // it.
    const float h = std::tan(kSunGlowDegrees * kDeg2Rad);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    bool behind = false;
    for (Vec3 offset : {a * -h + b * -h, a * h + b * -h, a * h + b * h, a * -h + b * h}) {
        Vec3 ndc;
        // Once one corner is behind, the others are no longer projected and `ndc` keeps its
        // default. That does not matter, as the bounds gathered here are then replaced by the
        // whole frame.
        behind = behind || viewProj.Project(cam.position + toSun + offset, ndc) <= 1e-4f;
        x0 = std::min(x0, ndc.x), x1 = std::max(x1, ndc.x);
        y0 = std::min(y0, ndc.y), y1 = std::max(y1, ndc.y);
    }
    if (behind) x0 = y0 = -1, x1 = y1 = 1;  // partly behind the eye: the whole frame
    // From -1..1 to pixels, with one pixel to spare on each side against rounding: at a width of
    // 1280 an x0 of 0.25 falls on pixel 800, and the rectangle starts at 799.
    const int px0 = std::max(0, static_cast<int>(std::floor((x0 * 0.5f + 0.5f) * width_)) - 1);
    const int py0 = std::max(0, static_cast<int>(std::floor((y0 * 0.5f + 0.5f) * height_)) - 1);
    const int px1 = std::min(width_, static_cast<int>(std::ceil((x1 * 0.5f + 0.5f) * width_)) + 1);
    const int py1 = std::min(height_, static_cast<int>(std::ceil((y1 * 0.5f + 0.5f) * height_)) + 1);
    // The sun may pass the angle test and still have its square beside the frame; cut to the
    // frame, nothing is left of it.
    if (px1 <= px0 || py1 <= py0) return false;
    rect[0] = px0;
    rect[1] = py0;
    rect[2] = px1 - px0;
    rect[3] = py1 - py0;
    return true;
}

// Chooses the program by the number of light slots, compiling it the first time it is needed. The
// counts run from 0 to kMaxPointLights inclusive, so each array of programs needs one entry more
// than that maximum.
GLRenderer::Program& GLRenderer::UseLit(bool terrain, int lights, const Mat4& viewProj) {
    lights = std::clamp(lights, 0, SceneView::kMaxPointLights);
    Program& p = (terrain ? terrainPrograms_ : meshPrograms_)[lights];
    // `failed` stops a broken variant from being compiled, and its error logged, again on every
    // draw.
    if (!p.id && !p.failed) {
        std::string error;
        const std::string defines = LitDefines(terrain, lights);
        if (!Compile(p, shaders::kMeshVertex, terrain ? shaders::kTerrainFragment : shaders::kMeshFragment, error,
                     shaders::kLighting, defines.c_str())) {
            Log::Error("renderer: the shader for " + std::to_string(lights) + " point lights: " + error);
            p.failed = true;
        }
    }
    // One that would not compile draws as if only the sun lit it.
    return Lit(p.failed ? (terrain ? terrainPrograms_ : meshPrograms_)[0] : p, viewProj, terrain ? "uColour" : "uTexture");
}

// Makes the program current and gives it what is the same for a whole pass: camera, sun, ambient
// light and fog. These are sent once for each program and pass, so `pass_` must change before the
// camera or the fog does, or a program used earlier keeps the old values.
GLRenderer::Program& GLRenderer::Lit(Program& use, const Mat4& viewProj, const char* sampler) {
    gl::UseProgram(use.id);
    if (use.pass == pass_) return use;
    use.pass = pass_;
    gl::UniformMatrix4fv(use.U("uViewProj"), 1, GL_FALSE, viewProj.m);
    Vec3 sd = view_.sunDirection.Normalized();
    gl::Uniform3f(use.U("uSunDirection"), sd.x, sd.y, sd.z);
    gl::Uniform3f(use.U("uSunColor"), view_.sunColor.r, view_.sunColor.g, view_.sunColor.b);
    gl::Uniform3f(use.U("uAmbient"), view_.ambient.r, view_.ambient.g, view_.ambient.b);
    const Vec3 eye = view_.camera.position;
    gl::Uniform3f(use.U("uCameraPosition"), eye.x, eye.y, eye.z);
    gl::Uniform3f(use.U("uFogColor"), kHorizon.r, kHorizon.g, kHorizon.b);
    gl::Uniform1f(use.U("uFogDensity"), fogDensity_);
    gl::Uniform1i(use.U(sampler), 0);
    return use;
}

// Collects the lights that touch the box, or all of them when `within` is null, up to the maximum
// and in the view's order rather than by nearness. It returns the number of slots filled, which
// may exceed the number of lights. UpdateStillBatches takes 0 to mean that only the sun lights the
// mesh.
int GLRenderer::ReachingLights(const Box* within, PointLights& lights) const {
    int count = 0;
    for (auto& pl : view_.pointLights) {
        if (count == SceneView::kMaxPointLights) break;
        if (within && !LightReaches(pl, *within)) continue;
        float* q = &lights.positions[count * 4];
        q[0] = pl.position.x, q[1] = pl.position.y, q[2] = pl.position.z, q[3] = pl.range;
        float* c = &lights.colours[count * 4];
        c[0] = pl.color.r, c[1] = pl.color.g, c[2] = pl.color.b, c[3] = 1;
        ++count;
    }
    // The slots past the reaching ones repeat the first light's place and range, so their terms
    // stay finite, in black: each adds exactly zero.
    const int slots = LightSlots(count);
    // Equal sets of lights thus give equal bytes in all their slots, and BuildMovingBatches groups
    // meshes by those bytes.
    for (int i = count; i < slots; ++i) {
        std::copy_n(lights.positions, 4, &lights.positions[i * 4]);
        std::fill_n(&lights.colours[i * 4], 4, 0.0f);
    }
    return slots;
}

void GLRenderer::SetPointLights(Program& p, int count, const PointLights& lights) {
    if (count <= 0) return;
    gl::Uniform4fv(p.U("uPointPosition"), count, lights.positions);
    gl::Uniform4fv(p.U("uPointColor"), count, lights.colours);
}

// Runs twice over the same items, once for the opaque and once for the see-through ones, and each
// item is drawn in one of the two. The opaque run draws the batches first and then skips their
// members. It needs UpdateStillBatches to have run on this same list.
void GLRenderer::DrawMeshes(const Mat4& viewProj, bool translucent) {
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    // Generated meshes are not wound one way throughout: only the closed ones, wound one way at
    // upload, leave out their back faces, and only when opaque (see-through ones show them).
    gl::Disable(GL_CULL_FACE);
    // These two mirror GL's state, so that it is changed only when a mesh differs from the last
    // one. They are right at the start because whatever sets the front face here, the batches
    // included, puts it back to counter-clockwise.
    bool culling = false;
    GLenum front = GL_CCW;
    // Marks the uniforms sent by Lit as out of date, as this call may have another camera than the
    // last, such as a mini-map's.
    ++pass_;
    gl::ActiveTexture(GL_TEXTURE0);
    if (translucent) {
        gl::Enable(GL_BLEND);
        gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // See-through surfaces are hidden by solid ones but not by each other, so one drawn later
        // still shows behind one drawn earlier.
        gl::DepthMask(GL_FALSE);
    }
    Program* bound = nullptr;
    if (!translucent) DrawStillBatches(viewProj);
    for (const DrawItem& item : view_.items) {
        // The reference points into the list itself, so the difference of addresses is the item's
        // index. A copy of the item would break this.
        if (!translucent && InBatch(static_cast<size_t>(&item - view_.items.data()))) continue;
        static const Material kDefault;
        const Material& mat = item.material ? *item.material : kDefault;
        // The batches ask for an alpha of at least 1, a little stricter than this. An item at
        // 0.9995 is therefore opaque but in no batch, and is drawn on its own below.
        bool seeThrough = mat.color.a < 0.999f || (!mat.texture.empty() && mat.texture == "water");
        if (seeThrough != translucent) continue;
        GpuMesh* g = Upload(item.mesh);
        if (!g || g->indexCount == 0) continue;
        const Mat4 mvp = viewProj * item.model;
        // The matrix goes from the mesh's own space straight to the screen, so its local box can
        // be tested without being moved first.
        if (OutsideView(mvp, g->bounds)) {
            stats_.meshesCulled++;
            continue;
        }
        const bool cull = g->closed && !translucent;
        if (cull != culling) {
            cull ? gl::Enable(GL_CULL_FACE) : gl::Disable(GL_CULL_FACE);
            culling = cull;
        }
        if (cull) {
            // A mirrored model turns its faces' winding on the screen.
            const GLenum facing = OutsideShowsCounterClockwise(mvp) != g->inward ? GL_CCW : GL_CW;
            if (facing != front) gl::FrontFace(front = facing);
        }
        // Shaded for the lights that reach the mesh, most often none.
        const Box world = WorldBox(item.model, g->bounds);
        PointLights lights;
        const int count = ReachingLights(&world, lights);
        // Skips making the program current again when the last mesh used the same one. That holds
        // because nothing else in this loop changes the current program. After a failed variant
        // `bound` is the program at 0, so the test misses and UseLit decides again.
        Program& p = bound && bound->pass == pass_ && bound == &meshPrograms_[count] ? *bound : UseLit(false, count, viewProj);
        bound = &p;
        SetPointLights(p, count, lights);
        gl::UniformMatrix4fv(p.U("uModel"), 1, GL_FALSE, item.model.m);
        gl::UniformMatrix4fv(p.U("uNormalMatrix"), 1, GL_FALSE, NormalMatrix(item.model).m);
        gl::Uniform4f(p.U("uColor"), mat.color.r, mat.color.g, mat.color.b, mat.color.a);
        Vec2 off = mat.MainTextureOffset();
        gl::Uniform4f(p.U("uUvTransform"), mat.mainTextureScale.x, mat.mainTextureScale.y, off.x, off.y);
        gl::BindTexture(GL_TEXTURE_2D, Texture(mat.texture));
        gl::BindVertexArray(g->vao);
        gl::DrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
        stats_.drawCalls++;
        stats_.triangles += g->indexCount / 3;
    }
    // The sprites, the sky and the next clear all count on these defaults.
    gl::Disable(GL_CULL_FACE);
    gl::FrontFace(GL_CCW);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
}

// Draws a batch from `fromVertex` on, without what lies under the `hidden` rectangles. Sprites
// never write depth; with `depthTest` they are still covered by solid things in front of them.
void GLRenderer::DrawSprites(const SpriteBatch& batch, const Mat4& viewProj, bool depthTest, int fromVertex,
                             const std::vector<Rect>& hidden) {
    if (batch.Empty()) return;
    if (depthTest)
        gl::Enable(GL_DEPTH_TEST);
    else
        gl::Disable(GL_DEPTH_TEST);
    gl::DepthMask(GL_FALSE);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::UseProgram(sprite_.id);
    gl::UniformMatrix4fv(sprite_.U("uViewProj"), 1, GL_FALSE, viewProj.m);
    gl::Uniform1i(sprite_.U("uTexture"), 0);
    gl::ActiveTexture(GL_TEXTURE0);
    // Must come before the runs are drawn, since they look the atlas up by name and would
    // otherwise show its old picture.
    if (spriteAtlas_->Version() != atlasUploaded_ && !spriteAtlas_->Empty()) {
        UploadTexture(SpriteAtlas::kTexture, spriteAtlas_->Compose());
        atlasUploaded_ = spriteAtlas_->Version();
    }
    spriteAtlas_->Place(batch, fromVertex, placedVertices_, placedRuns_, hidden);
    gl::BindVertexArray(spriteVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    const auto& v = placedVertices_;
    // Fresh storage on each call, so the driver need not wait for an earlier draw that still reads
    // the old contents.
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(SpriteVertex)), v.data(), GL_STREAM_DRAW);
    // The runs keep to their order, because blended sprites must be painted from back to front.
    for (const auto& run : placedRuns_) {
        gl::BindTexture(GL_TEXTURE_2D, Texture(run.texture));
        gl::DrawArrays(GL_TRIANGLES, run.firstVertex, run.vertexCount);
        stats_.drawCalls++;
        stats_.spriteDraws++;
    }
    gl::BindVertexArray(0);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
}

void GLRenderer::DrawScene(const Mat4& viewProj) {
    // Near to far, so the depth test spares the pixels behind: the machines, the ground, then the
    // sky on the far plane where nothing else was drawn; see-through surfaces last.
    DrawMeshes(viewProj, false);
    DrawTerrain(viewProj, static_cast<float>(height_));
    // A view from above has no horizon: what is left uncovered there keeps the map's ground colour
    // from the clear.
    if (!view_.camera.orthographic) DrawSky(viewProj);
    DrawMeshes(viewProj, true);
    DrawSprites(*worldSprites_, viewProj, true);
    if (view_.fullMap)
        DrawMarkers(view_.fullMapMarkers, 0, 0, static_cast<float>(width_), static_cast<float>(height_),
                    static_cast<float>(width_) / static_cast<float>(height_));
}

// The order of the steps matters: the target's size, the collected view, the interface with its
// cover, the batches, the mini-maps, and then the frame itself. When the target cannot be made,
// the renderer switches itself off rather than log the same error each frame.
void GLRenderer::Draw() {
    if (!ready_) return;
    stats_ = RenderStats{};
    // A new size remakes the off-screen frame: the one waiting goes to the window first.
    if (fboWidth_ != width_ || fboHeight_ != height_) ShowDrawnFrame();
    std::string error;
    if (!EnsureTarget(error)) {
        Log::Error("renderer: " + error);
        ready_ = false;
        return;
    }
    if (purgeNext_) {
        PurgeDeadMeshes();
        purgeNext_ = false;
    }
    CollectSceneView(view_);
    const float aspect = static_cast<float>(width_) / static_cast<float>(height_);
    const Mat4 viewProj = view_.camera.Projection(aspect) * view_.camera.ViewMatrix();

    // The interface is made first: an opaque panel over the whole screen (the loading screen)
    // hides the scene and everything of the interface before it, which then are not drawn.
    screenFrame_->Clear();
    if (screenHook_) screenHook_(*screenFrame_, width_, height_);
    const auto cover = screenFrame_->LastCover(static_cast<float>(width_), static_cast<float>(height_));
    worldSprites_->Clear();
    // Particles move on under a cover too.
    if (particleHook_) stats_.particles = particleHook_(*worldSprites_, view_.camera);
    // The frame before is shown only now: it was rasterized while this one was made ready.
    ShowDrawnFrame();
    // Done even when a cover hides the scene. The counts of still frames need each mesh seen in
    // every frame running, and mini-maps above the cover draw from the batches too.
    UpdateStillBatches();
    // Before the frame's own drawing, so the frame is not interrupted to draw them.
    RefreshMapImages(cover ? cover->layer : 0);

    // Drawing the mini-maps leaves another target and viewport set, so both are set again here.
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl::Viewport(0, 0, width_, height_);
    gl::ClearColor(kHorizon.r, kHorizon.g, kHorizon.b, 1);
    if (view_.camera.orthographic) gl::ClearColor(kMapGround.r, kMapGround.g, kMapGround.b, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    fogDensity_ = view_.camera.orthographic ? 0.0f : kFogDensity;
    if (!cover) DrawScene(viewProj);

    const Mat4 screen = Mat4::Ortho(static_cast<float>(width_), static_cast<float>(height_));
    // A mini-map is drawn opaque over its whole rectangle: what comes before it there (the
    // map's own frame) needs no drawing.
    std::vector<std::vector<Rect>> hidden(screenFrame_->Count());
    // Goes from the last layer back, so each layer gets its own map and those of all layers after
    // it. With maps A on layer 0 and B on layer 2, the lists are {B, A}, {B} and {B}. A layer's
    // own map counts because it is drawn after the layer's sprites.
    for (size_t i = screenFrame_->Count(); i-- > 0;) {
        if (i + 1 < hidden.size()) hidden[i] = hidden[i + 1];
        if (const auto& map = screenFrame_->At(i).map) hidden[i].push_back(MapPixels(*map));
    }
    size_t maps = 0;
    for (size_t i = cover ? cover->layer : 0; i < screenFrame_->Count(); ++i) {
        const ScreenFrame::Layer& layer = screenFrame_->At(i);
        DrawSprites(layer.sprites, screen, false, cover && i == cover->layer ? cover->firstVertex : 0, hidden[i]);
        // The images are matched to the maps by counting. This loop must start at the same layer
        // and meet the maps in the same order as RefreshMapImages.
        if (layer.map && maps < mapImages_.size()) ShowMapImage(mapImages_[maps++], *layer.map, screen);
    }

    // Freed meshes (a destroyed object's, a scene's) give their buffers back now and then.
    if (++purgeCountdown_ >= 120) {
        purgeCountdown_ = 0;
        PurgeDeadMeshes();
    }
    stats_.cachedMeshes = meshes_.size();
    frameValid_ = true;
    frameUnshown_ = true;
    // Raised last, so one number stands for the whole of this Draw; UpdateStillBatches and the
    // mini-maps measure age by it.
    ++framesDrawn_;
    // The rasterizer starts on it now, while the game moves on to the next frame.
    gl::Flush();
}

// Shows a waiting frame once. The flag is cleared first, so the second call in a Draw that changes
// size does nothing.
void GLRenderer::ShowDrawnFrame() {
    if (!frameUnshown_ || !showFrame_) return;
    frameUnshown_ = false;
    showFrame_();
}

// Marker positions run from -1 to 1 down the rectangle's height, and across it in the same units,
// which `aspectX` fits to the width. On a 1600 x 800 map with an aspect of 2, a marker at (1, 0)
// lands at (1200, 400).
void GLRenderer::DrawMarkers(const std::vector<MapView::Marker>& markers, float x, float y, float w, float h, float aspectX) {
    if (markers.empty()) return;
    markerSprites_->Clear();
    // Six hundredths of the shorter side, but at least 6 pixels: 48 on a map 800 high, and 6 on
    // one of 80, where the share would be 4.8.
    const float dot = std::max(6.0f, std::min(w, h) * 0.06f);
    for (const auto& m : markers) {
        float cx = x + (m.at.x / aspectX * 0.5f + 0.5f) * w, cy = y + (m.at.y * 0.5f + 0.5f) * h;
        markerSprites_->Rect("sprite:circle", cx - dot * 0.5f, cy - dot * 0.5f, dot, dot, m.color);
    }
    gl::Viewport(0, 0, width_, height_);
    DrawSprites(*markerSprites_, Mat4::Ortho(static_cast<float>(width_), static_cast<float>(height_)), false);
}

// Cuts the fractions off, so the image has whole pixels and is shown without being resampled. The
// image's size, the place it is shown and the area hidden under it all come from here and so
// agree.
Rect GLRenderer::MapPixels(const MapView& m) {
    return {static_cast<float>(static_cast<int>(m.x)), static_cast<float>(static_cast<int>(m.y)),
            static_cast<float>(static_cast<int>(m.width)), static_cast<float>(static_cast<int>(m.height))};
}

void GLRenderer::RefreshMapImages(size_t first) {
    size_t n = 0;
    for (size_t i = first; i < screenFrame_->Count(); ++i) {
        const auto& map = screenFrame_->At(i).map;
        if (!map) continue;
        if (n == mapImages_.size()) mapImages_.emplace_back();
        // The slot is taken even if the image then cannot be made, which keeps the count in step
        // with the one in Draw.
        MapImage& image = mapImages_[n++];
        const Rect pixels = MapPixels(*map);
        if (!EnsureMapImage(image, static_cast<int>(pixels.width), static_cast<int>(pixels.height))) continue;
        // A map is drawn again only every kMapRedrawFrames frames, unless it was resized or the
        // scene changed, both of which clear `valid`.
        if (image.valid && framesDrawn_ - image.drawnAt < kMapRedrawFrames) continue;
        RenderMapImage(image, *map);
        stats_.mapImagesDrawn++;
        image.drawnAt = framesDrawn_;
        image.valid = true;
    }
}

bool GLRenderer::EnsureMapImage(MapImage& image, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    if (image.fbo && image.width == width && image.height == height) return true;
    if (!image.fbo) {
        gl::GenFramebuffers(1, &image.fbo);
        gl::GenTextures(1, &image.colour);
        gl::GenRenderbuffers(1, &image.depth);
    }
    gl::BindTexture(GL_TEXTURE_2D, image.colour);
    // No data is given: this only sets aside the space that RenderMapImage draws into.
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Shown pixel for texel at its own size.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl::BindRenderbuffer(GL_RENDERBUFFER, image.depth);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    gl::BindFramebuffer(GL_FRAMEBUFFER, image.fbo);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image.colour, 0);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, image.depth);
    const unsigned status = gl::CheckFramebufferStatus(GL_FRAMEBUFFER);
    // Cleared until the check has passed. As no wanted size is 0, a failed image never looks
    // finished and is tried again next time.
    image.width = image.height = 0;
    image.valid = false;
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("renderer: the mini-map's frame is incomplete (status " + std::to_string(status) + ")");
        return false;
    }
    image.width = width;
    image.height = height;
    return true;
}

// The scene from straight above, into the map's own frame.
void GLRenderer::RenderMapImage(MapImage& image, const MapView& m) {
    // The passes read the camera and the fog from the renderer itself, so the map's are put in for
    // a while and the frame's own must be put back at the end.
    const CameraView main = view_.camera;
    const float fog = fogDensity_;
    fogDensity_ = 0;
    gl::BindFramebuffer(GL_FRAMEBUFFER, image.fbo);
    gl::Viewport(0, 0, image.width, image.height);
    gl::ClearColor(kMapGround.r, kMapGround.g, kMapGround.b, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    view_.camera = m.camera;
    // Map units run -1..1 across each side of the rectangle, so the view is square.
    const Mat4 vp = m.camera.Projection(1.0f) * m.camera.ViewMatrix();
    DrawMeshes(vp, false);
    DrawTerrain(vp, m.height);
    DrawMeshes(vp, true);
    view_.camera = main;
    fogDensity_ = fog;
}

void GLRenderer::ShowMapImage(const MapImage& image, const MapView& m, const Mat4& screen) {
    if (!image.valid) return;
    const Rect r = MapPixels(m);
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    // Two triangles. The image's first row goes at y0, the same way up as DrawMarkers places its
    // dots.
    const SpriteVertex quad[6] = {{x0, y0, 0, 0, 0, 1, 1, 1, 1}, {x1, y0, 0, 1, 0, 1, 1, 1, 1}, {x1, y1, 0, 1, 1, 1, 1, 1, 1},
                                  {x0, y0, 0, 0, 0, 1, 1, 1, 1}, {x1, y1, 0, 1, 1, 1, 1, 1, 1}, {x0, y1, 0, 0, 1, 1, 1, 1, 1}};
    gl::Disable(GL_DEPTH_TEST);
    // The image covers whatever is beneath it, which is what lets Draw leave out the sprites
    // below.
    gl::Disable(GL_BLEND);
    gl::UseProgram(sprite_.id);
    gl::UniformMatrix4fv(sprite_.U("uViewProj"), 1, GL_FALSE, screen.m);
    gl::Uniform1i(sprite_.U("uTexture"), 0);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, image.colour);
    gl::BindVertexArray(spriteVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    // Overwrites the sprites' buffer, which is fine as DrawSprites fills it anew before each use.
    gl::BufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STREAM_DRAW);
    gl::DrawArrays(GL_TRIANGLES, 0, 6);
    gl::BindVertexArray(0);
    stats_.drawCalls++;
    // The dots are not part of the image, so they move every frame even while the picture below is
    // some frames old.
    DrawMarkers(m.markers, m.x, m.y, m.width, m.height, 1.0f);
}

// Copies the frame to the window's own framebuffer, stretched to the window's size if the two
// differ. Swapping the buffers is left to the caller.
void GLRenderer::Present(int windowWidth, int windowHeight) {
    if (!ready_ || !frameValid_) return;
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl::BlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Waits for the GPU to finish the frame, so it is slow. The rows come in GL's order, the lowest
// first, with 4 bytes a pixel: 3,686,400 bytes for 1280 x 720.
bool GLRenderer::ReadFrame(std::vector<uint8_t>& rgba) {
    if (!ready_ || !frameValid_) return false;
    rgba.resize(static_cast<size_t>(width_) * height_ * 4);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

bool GLRenderer::Screenshot(const std::string& file, std::string& error) {
    std::vector<uint8_t> rgba;
    if (!ReadFrame(rgba)) {
        error = "no frame drawn yet to write to " + file;
        return false;
    }
    return WritePng(file, width_, height_, rgba.data(), error);
}

}  // namespace pg
