#pragma once
// The GL 3.3 renderer: draws the loaded scenes into an off-screen frame of the window's size each
// frame, then copies it to the window. Screenshots read that frame back, so they work the same
// under the offscreen video driver as in a real window.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/MeshWinding.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/SceneView.h"
#include "engine/render/ViewCulling.h"
#include "engine/terrain/TerrainData.h"

namespace pg {

struct RenderStats {
    int drawCalls = 0;
    int spriteDraws = 0;  // of those, the runs of sprites: interface, particles, map markers
    long triangles = 0;
    int meshesUploaded = 0;  // this frame
    size_t cachedMeshes = 0;
    int particles = 0;
    int terrainChunksUploaded = 0;  // this frame
    long terrainTexelsBaked = 0;    // this frame, of the chunks' colour images
    int meshesCulled = 0;           // this frame, outside the view
    int terrainChunksDrawn = 0;     // this frame, those in view
    int terrainChunksCoarse = 0;    // of those, drawn with fewer triangles than the full grid
    int terrainDraws = 0;           // this frame, the draw calls they took
    int mapImagesDrawn = 0;         // this frame, mini-map pictures drawn again
    int stillMeshes = 0;            // this frame, meshes drawn in the batches of still ones
    int stillBatchesBuilt = 0;      // this frame, batches of still meshes merged again
    int movingMeshes = 0;           // this frame, meshes drawn in the batches of moving ones
};

class SpriteAtlas;
struct TextureImage;

// The triangles a mesh is drawn with: those naming vertices it does not have are dropped, and a
// closed mesh is wound one way round (MeshWinding.h).
MeshWinding DrawnTriangles(const Mesh& mesh);
// Fills a vertex array with interleaved position, normal and uv (8 floats a vertex) and its
// indices (none when `ebo` is 0); leaves the vertex array bound.
void UploadInterleavedMesh(unsigned vao, unsigned vbo, unsigned ebo, const std::vector<float>& vertices,
                           const std::vector<uint32_t>& indices, unsigned vertexUsage);

class GLRenderer final : public RenderBackend {
public:
    // `gles`: the context is OpenGL ES 3, so the shaders get the ES version line.
    explicit GLRenderer(bool gles);
    ~GLRenderer() override;

    // Needs the GL functions loaded and the context current. False, with the reason, on failure.
    bool Init(std::string& error);

    const char* Name() const override { return "gl"; }
    // The size of the frame to draw, in pixels (the window's drawable size).
    void SetFrameSize(int width, int height);
    int FrameWidth() const { return width_; }
    int FrameHeight() const { return height_; }

    void Draw() override;
    void SceneUnloading(Scene& scene) override;
    // Copies the frame to the window's framebuffer (0), scaled to its size.
    void Present(int windowWidth, int windowHeight);
    // Shows a drawn frame on the window (Present, then the window's swap). A frame is shown
    // during the next one, once that one's own CPU work is done: the software rasterizer
    // finishes the frame meanwhile instead of holding the game up. A loop that would idle
    // before the next frame shows it at once (ShowDrawnFrame). Without it nothing is shown.
    void SetShowFrame(std::function<void()> show) { showFrame_ = std::move(show); }
    // Shows the frame drawn last, if it is not shown yet.
    void ShowDrawnFrame();
    bool Screenshot(const std::string& file, std::string& error) override;
    // The last frame, rows bottom to top.
    bool ReadFrame(std::vector<uint8_t>& rgba);

    const RenderStats& Stats() const { return stats_; }
    const SceneView& LastView() const { return view_; }

    // A texture made at run time (the font atlas, the mini-map) under a name sprites and materials
    // can use; registering again under the same name replaces it. `WithSprites` packs it with the
    // interface's sprites (see SpriteAtlas), so texts and panels draw in the same runs; a picture
    // too large for that gets a texture of its own.
    enum class Packing { Alone, WithSprites };
    void RegisterTexture(const std::string& name, const TextureImage& image, Packing packing = Packing::Alone);
    // The same, keeping the picture itself rather than a copy when it is packed.
    void RegisterTexture(const std::string& name, std::shared_ptr<const TextureImage> image, Packing packing = Packing::Alone);
    // Fills the world sprites each frame (the particles); returns how many it drew.
    using SpriteSource = std::function<int(SpriteBatch& batch, const CameraView& camera)>;
    void SetWorldSprites(SpriteSource source) { particleHook_ = std::move(source); }
    // Fills the interface each frame, in pixels with the origin bottom-left, drawn over the 3D
    // picture in the frame's order (map views included).
    using ScreenSource = std::function<void(ScreenFrame& frame, int width, int height)>;
    void SetScreenSprites(ScreenSource source) { screenHook_ = std::move(source); }

private:
    struct GpuMesh;
    struct Program {
        unsigned id = 0;
        std::unordered_map<std::string, int> uniforms;
        int U(const char* name);
        unsigned pass = 0;    // the last pass its lighting was set for
        bool failed = false;  // made lazily, and it would not compile: not tried again
    };
    // `defines` go before both stages' bodies (and the fragment shader's prefix).
    bool Compile(Program& p, const char* vs, const char* fs, std::string& error, const char* fsPrefix = nullptr,
                 const char* defines = "");
    // The point lights reaching `within` (a world box; all when null), at most
    // SceneView::kMaxPointLights of them, into `lights`, padded to a compiled count
    // (LightSlots) with lights that add nothing; returns that count.
    struct PointLights {
        float positions[4 * SceneView::kMaxPointLights];  // xyz and range
        float colours[4 * SceneView::kMaxPointLights];
    };
    int ReachingLights(const Box* within, PointLights& lights) const;
    // The lit program for `lights` point lights, in use and with this pass's camera, sun and fog
    // (set when the program is first used in the pass); made when first needed.
    Program& UseLit(bool terrain, int lights, const Mat4& viewProj);
    // `use` in use, with this pass's camera, sun and fog; its texture unit named `sampler`.
    Program& Lit(Program& use, const Mat4& viewProj, const char* sampler);
    void SetPointLights(Program& p, int count, const PointLights& lights);
    // The 3D scene under the interface: meshes, ground, sky, particles, the full map's markers.
    void DrawScene(const Mat4& viewProj);
    // `frameHeight`: the pixels the view spans top to bottom, for the far chunks' coarser levels.
    void DrawTerrain(const Mat4& viewProj, float frameHeight);
    void BakeChunk(int ci, int cj, RectInt texels);
    void RebakePaint(RectInt patch);
    bool EnsureTarget(std::string& error);
    GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh);
    // The local bounds of the mesh as uploaded; null when it has no triangles to draw.
    const Box* DrawnBounds(const std::shared_ptr<Mesh>& mesh);
    unsigned Texture(const std::string& name);
    void DrawSky(const Mat4& viewProj);
    // The pixels (x, y, width, height) the sun's glow may show in; false when none.
    bool SunGlowRect(const Mat4& viewProj, Vec3 sunDirection, int rect[4]) const;
    // The opaque meshes, or the see-through ones (blended, no depth writes).
    void DrawMeshes(const Mat4& viewProj, bool translucent);
    // From vertex `fromVertex` of the batch on; quads wholly inside one of `hidden` are left out.
    void DrawSprites(const SpriteBatch& batch, const Mat4& viewProj, bool depthTest, int fromVertex = 0,
                     const std::vector<Rect>& hidden = {});
    unsigned UploadTexture(const std::string& name, const TextureImage& image);
    // Forgets the texture of that name (the next use makes it again).
    void DropTexture(const std::string& name);
    void PurgeDeadMeshes();
    // Opaque meshes are merged, by texture, into one draw each: on the software renderer each
    // draw costs the main thread about as much as a hundred triangles. Most of a level's boxes
    // stand still and stay merged on the GPU; a machine's parts move and are merged again each
    // frame (GLBatches.cpp).
    struct StillBatches;
    struct StillBatchesDeleter {
        void operator()(StillBatches* b) const;
    };
    // Once a frame, after the view is collected: which items are still or move steadily, and
    // the batches of them.
    void UpdateStillBatches();
    // This frame's batches of meshes that move, in world space.
    void BuildMovingBatches();
    // The batches in view; the items in them are then left out of DrawMeshes' own loop.
    void DrawStillBatches(const Mat4& viewProj);
    bool InBatch(size_t item) const;
    // A mini-map's picture is kept in a frame of its own and drawn again every second frame: on
    // the software renderer its meshes and ground cost the main thread nearly as much as the
    // main view's, and a small map a frame behind at most does not show. Markers go on top of it
    // every frame.
    struct MapImage {
        unsigned fbo = 0, colour = 0, depth = 0;
        int width = 0, height = 0;
        long drawnAt = 0;     // the frame it was last drawn in
        bool valid = false;  // drawn since it was made or the scene changed
    };
    static constexpr long kMapRedrawFrames = 2;
    // Draws again the images of the maps from interface layer `first` on that are due.
    void RefreshMapImages(size_t first);
    bool EnsureMapImage(MapImage& image, int width, int height);
    void RenderMapImage(MapImage& image, const MapView& m);
    // Into the frame at the map's rectangle, markers on top.
    void ShowMapImage(const MapImage& image, const MapView& m, const Mat4& screen);
    // The pixels a mini-map covers (it is cleared and drawn opaque there).
    static Rect MapPixels(const MapView& m);
    void DrawMarkers(const std::vector<MapView::Marker>& markers, float x, float y, float w, float h, float aspectX);

    bool gles_;
    bool ready_ = false;
    int width_ = 1280, height_ = 720;
    unsigned fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
    int fboWidth_ = 0, fboHeight_ = 0;
    unsigned emptyVao_ = 0, spriteVao_ = 0, spriteVbo_ = 0;
    Program sky_, sunGlow_, sprite_;
    // By the count of point lights reaching what they draw (UseLit).
    std::array<Program, SceneView::kMaxPointLights + 1> meshPrograms_, terrainPrograms_;
    unsigned pass_ = 0;  // counts the passes that draw lit meshes or ground
    struct TerrainGpu;
    struct TerrainGpuDeleter {
        void operator()(TerrainGpu* t) const;  // in GLTerrain.cpp, which knows the type
    };
    std::unique_ptr<TerrainGpu, TerrainGpuDeleter> terrainGpu_;
    std::unique_ptr<StillBatches, StillBatchesDeleter> still_;
    std::vector<float> batchVertices_;  // kept for the next frame's moving batches
    std::vector<uint32_t> batchIndices_;
    std::vector<Vec3> batchCorners_;
    std::vector<uint8_t> bakeTexels_;
    std::vector<uint16_t> packed_;
    std::unordered_map<const Mesh*, std::unique_ptr<GpuMesh>> meshes_;
    std::unordered_map<std::string, unsigned> textures_;
    SceneView view_;
    RenderStats stats_;
    std::unique_ptr<SpriteBatch> worldSprites_;
    std::unique_ptr<ScreenFrame> screenFrame_;
    bool frameValid_ = false;
    bool purgeNext_ = false;
    float fogDensity_ = 0;
    std::unique_ptr<SpriteBatch> markerSprites_;
    std::vector<MapImage> mapImages_;  // in the order of the frame's maps
    // The interface's sprites and the font in one texture; what DrawSprites sends.
    std::unique_ptr<SpriteAtlas> spriteAtlas_;
    unsigned long atlasUploaded_ = 0;
    std::vector<SpriteVertex> placedVertices_;
    std::vector<SpriteBatch::Run> placedRuns_;
    int purgeCountdown_ = 0;
    SpriteSource particleHook_;
    ScreenSource screenHook_;
    std::function<void()> showFrame_;
    bool frameUnshown_ = false;
};

}  // namespace pg
