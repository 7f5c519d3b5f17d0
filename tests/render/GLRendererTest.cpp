// The GL renderer on small fixture scenes: what is drawn where, materials and their texture
// offsets, re-uploads when geometry changes, and screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/minimap/MiniMap.h"
#include "engine/platform/Desktop.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Png.h"
#include "engine/render/Textures.h"
#include "engine/render/UiDraw.h"
#include "engine/terrain/Terrain.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace pg {
namespace {

class GLRendererFixture : public ::testing::Test {
protected:
    void Open(std::function<void(Scene&)> build, bool gles = false) {
        EngineConfig c;
        c.headless = false;
        engine = std::make_unique<Engine>(c);
        SceneManager::Register({0, "Fixture", {std::move(build)}});
        DesktopConfig dc;
        dc.audio = false;
        dc.input.deviceInput = false;
        dc.window.width = 320;
        dc.window.height = 180;
        dc.window.preferGles = gles;
        std::string error;
        desktop = Desktop::Open(*engine, dc, error);
        ASSERT_TRUE(desktop) << error;
        engine->Start(0);
    }
    void TearDown() override {
        if (engine) engine->Shutdown();
        desktop.reset();
        engine.reset();
    }
    // Frame pixel, x from the left and y from the bottom.
    std::array<int, 3> Pixel(int x, int y) {
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(desktop->Renderer().ReadFrame(rgba));
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * desktop->Renderer().FrameWidth() + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // A mesh placed, turned and scaled, in one colour (and texture).
    struct Part {
        std::shared_ptr<Mesh> mesh;
        Vec3 at, angles, scale;
        Color color;
    };
    static MeshRenderer* AddPart(Scene& s, const Part& p, const std::string& texture = "") {
        SceneObject* o = s.Create("Part");
        o->transform.SetPosition(p.at);
        o->transform.SetLocalEulerAngles(p.angles);
        o->transform.SetLocalScale(p.scale);
        return o->AddComponent<MeshRenderer>(p.mesh, MakeMaterial("Part", p.color, texture));
    }
    // A camera at the origin looking along +z.
    static void AddCamera(Scene& s) {
        SceneObject* cam = s.Create("Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>();
    }
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Desktop> desktop;
};

TEST_F(GLRendererFixture, ABoxInFrontIsDrawnInItsColourOverTheSky) {
    SceneObject* box = nullptr;
    Open([&](Scene& s) {
        AddCamera(s);
        box = s.Create("Box");
        box->transform.SetPosition({0, 0, 5});
        box->AddComponent<MeshRenderer>(Mesh::Box({2, 2, 2}), MakeMaterial("Red", {1, 0, 0}));
    });
    engine->RunFrames(2);
    auto centre = Pixel(160, 90), corner = Pixel(5, 170);
    EXPECT_GT(centre[0], 100);
    EXPECT_LT(centre[1], 40);
    EXPECT_LT(centre[2], 40);
    EXPECT_GT(corner[2], corner[0]) << "sky blue away from the box";
    EXPECT_EQ(desktop->Renderer().Stats().meshesUploaded, 0) << "uploaded once, on the first frame";

    box->SetActive(false);
    engine->RunFrames(1);
    auto gone = Pixel(160, 90);
    EXPECT_GT(gone[2], gone[0]) << "an inactive object is not drawn";
}

// A frame goes to the window during the next one, before that one draws over the off-screen
// frame: every frame is shown, once, whole and in order.
TEST_F(GLRendererFixture, EveryFrameIsShownOnceInOrderDuringTheNext) {
    std::shared_ptr<Material> mat;
    Open([&](Scene& s) {
        AddCamera(s);
        SceneObject* box = s.Create("Box");
        box->transform.SetPosition({0, 0, 5});
        mat = MakeMaterial("Box", {1, 0, 0});
        box->AddComponent<MeshRenderer>(Mesh::Box({2, 2, 2}), mat);
    });
    GLRenderer& renderer = desktop->Renderer();
    std::vector<std::array<int, 3>> shown;
    // Near the middle of the first frame's size, inside the box.
    renderer.SetShowFrame([&] { shown.push_back(Pixel(150, 85)); });
    const Color colours[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const Color& c : colours) {
        mat->color = c;
        engine->RunFrames(1);
    }
    ASSERT_EQ(shown.size(), 2u) << "the last frame waits for the next";
    EXPECT_GT(shown[0][0], 100) << "red first";
    EXPECT_LT(shown[0][1], 40);
    EXPECT_GT(shown[1][1], 100) << "then green";
    EXPECT_LT(shown[1][0], 40);
    renderer.ShowDrawnFrame();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_GT(shown[2][2], 100) << "then blue";
    renderer.ShowDrawnFrame();
    EXPECT_EQ(shown.size(), 3u) << "a frame is shown once";

    // A new size: the frame waiting is shown before the off-screen frame is made again.
    mat->color = {1, 0, 0};
    engine->RunFrames(1);
    renderer.SetFrameSize(160, 90);
    engine->RunFrames(1);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_GT(shown[3][0], 100) << "the red frame, whole, before the resize";
    EXPECT_LT(shown[3][2], 40);
}

// Runs a function in every frame's OnFrame, before the frame is drawn.
class EveryFrame : public Component {
    PG_COMPONENT(EveryFrame)
public:
    std::function<void()> fn;
    void OnFrame() override {
        if (fn) fn();
    }
};

// The player's loop idles between frames: a frame drawn with time to spare goes to the window
// in its own turn of the loop, not a frame late in the next.
TEST_F(GLRendererFixture, ThePacedLoopShowsAFrameInItsOwnTurn) {
    std::shared_ptr<Material> mat;
    EveryFrame* hook = nullptr;
    Open([&](Scene& s) {
        AddCamera(s);
        SceneObject* box = s.Create("Box");
        box->transform.SetPosition({0, 0, 5});
        mat = MakeMaterial("Box", {1, 0, 0});
        box->AddComponent<MeshRenderer>(Mesh::Box({2, 2, 2}), mat);
        hook = s.Create("Hook")->AddComponent<EveryFrame>();
    });
    const Color colours[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int frames = 0;
    hook->fn = [&] { mat->color = colours[frames++ % 3]; };
    // At each show, the frames made so far and the picture shown.
    std::vector<std::pair<int, std::array<int, 3>>> shown;
    desktop->Renderer().SetShowFrame([&] {
        shown.push_back({frames, Pixel(160, 90)});
        if (shown.size() == 3) Application::Quit();
    });
    // A long frame time: even a slow machine draws this scene with time to spare.
    desktop->RunLoop(4.0);
    ASSERT_EQ(shown.size(), 3u);
    for (size_t i = 0; i < shown.size(); ++i) {
        const auto& [made, pixel] = shown[i];
        SCOPED_TRACE("show " + std::to_string(i));
        const int channel = (made - 1) % 3;
        EXPECT_GT(pixel[channel], 100) << "the frame just made is the one shown";
        EXPECT_LT(pixel[(channel + 1) % 3], 40);
    }
}

// The same shaders compile for OpenGL ES 3, the phones' GL, and the ground's image array and
// 16-bit colours upload there too.
TEST_F(GLRendererFixture, TheShadersRunOnOpenGlEsToo) {
    Open(
        [](Scene& s) {
            AddCamera(s);
            SceneObject* box = s.Create("Box");
            box->transform.SetPosition({0, 0, 5});
            box->AddComponent<MeshRenderer>(Mesh::Box({2, 2, 2}), MakeMaterial("Red", {1, 0, 0}, "noise"));
            SceneObject* ground = s.Create("Ground");
            ground->transform.SetPosition({-32, -3, 0});
            auto* t = ground->AddComponent<Terrain>();
            t->data = std::make_shared<TerrainData>(65, Vec3{64, 1, 64}, 16, 1);
            t->layerMaterials = {MakeMaterial("Grass", {0.2f, 0.8f, 0.2f})};
        },
        true);
    if (!desktop->GetWindow().IsGles()) GTEST_SKIP() << "this driver gives no OpenGL ES context";
    engine->RunFrames(2);
    auto centre = Pixel(160, 90), corner = Pixel(5, 170), below = Pixel(160, 5);
    EXPECT_GT(centre[0], 100);
    EXPECT_LT(centre[1], 40);
    EXPECT_GT(corner[2], corner[0]);
    EXPECT_GT(below[1], below[0] + 40) << "the grass below the box";
    EXPECT_GT(below[1], below[2] + 40);
    EXPECT_GT(desktop->Renderer().Stats().terrainChunksDrawn, 0);
}

TEST_F(GLRendererFixture, TextureOffsetsScrollTheTextureAndGeometryChangesUploadAgain) {
    std::shared_ptr<Material> mat;
    std::shared_ptr<Mesh> mesh;
    Open([&](Scene& s) {
        AddCamera(s);
        SceneObject* wall = s.Create("Wall");
        wall->transform.SetPosition({0, 0, 3});
        mat = MakeMaterial("Checks", {1, 1, 1}, "checker");
        mesh = Mesh::Box({6, 6, 0.1f});
        wall->AddComponent<MeshRenderer>(mesh, mat);
    });
    engine->RunFrames(1);
    std::vector<uint8_t> before, after;
    ASSERT_TRUE(desktop->Renderer().ReadFrame(before));
    // Half a checker square across (4 of its 8 texels): the squares move by half their width.
    mat->SetMainTextureOffset({4.0f / 64.0f, 0});
    engine->RunFrames(1);
    ASSERT_TRUE(desktop->Renderer().ReadFrame(after));
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); i += 4) changed += before[i] != after[i];
    EXPECT_GT(changed, before.size() / 4 / 5) << "a fifth of the picture or more moved";

    for (Vec3& p : mesh->positions) p = p * 0.01f;
    mesh->version++;
    engine->RunFrames(1);
    EXPECT_EQ(desktop->Renderer().Stats().meshesUploaded, 1);
    auto centre = Pixel(160, 90);
    EXPECT_GT(centre[2], centre[0]) << "the shrunken wall no longer fills the view";
}

TEST_F(GLRendererFixture, ATerrainEditUploadsOnlyTheChunksItTouches) {
    std::shared_ptr<TerrainData> data;
    Open([&](Scene& s) {
        SceneObject* cam = s.Create("Camera");
        cam->SetTag("MainCamera");
        cam->transform.SetPosition({64, 120, 64});
        cam->transform.SetEulerAngles({90, 0, 0});
        cam->AddComponent<Camera>();
        data = std::make_shared<TerrainData>(257, Vec3{128, 20, 128}, 64, 2);
        auto* t = s.Create("Ground")->AddComponent<Terrain>();
        t->data = data;
        t->layerMaterials = {MakeMaterial("Grass", {0.2f, 0.8f, 0.2f}), MakeMaterial("Earth", {0.8f, 0.3f, 0.1f})};
    });
    engine->RunFrames(1);
    const int all = desktop->Renderer().Stats().terrainChunksUploaded;
    EXPECT_EQ(all, 256) << "128 drawn cells a side in chunks of 8";
    auto before = Pixel(160, 90);
    EXPECT_GT(before[1], before[0]) << "grass seen from above";
    EXPECT_GT(desktop->Renderer().Stats().terrainTexelsBaked, 0) << "the ground in view gets its colour";
    engine->RunFrames(1);
    EXPECT_EQ(desktop->Renderer().Stats().terrainChunksUploaded, 0) << "nothing changed, nothing uploaded";
    EXPECT_EQ(desktop->Renderer().Stats().terrainTexelsBaked, 0) << "nor baked again";

    // A dig in the middle of one chunk, and earth painted over the middle of the map.
    data->SetHeights(40, 40, HeightGrid(3, 3, 0.5f));
    WeightGrid earth(16, 16, 2);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) earth.At(r, c, 1) = 1.0f;
    data->SetAlphamaps(24, 24, earth);
    engine->RunFrames(1);
    int edited = desktop->Renderer().Stats().terrainChunksUploaded;
    EXPECT_GE(edited, 1);
    EXPECT_LE(edited, 4);
    auto after = Pixel(160, 90);
    EXPECT_GT(after[0], after[1]) << "the painted earth shows";

    // A stroke of one splat texel re-bakes a few texels, not a chunk's whole image.
    data->SetAlphamaps(50, 10, WeightGrid(1, 1, 2, 0.5f));
    engine->RunFrames(1);
    const long baked = desktop->Renderer().Stats().terrainTexelsBaked;
    EXPECT_GT(baked, 0);
    EXPECT_LT(baked, 64 * 64) << "fewer than one chunk's whole 64 x 64 image";
}

// Two grey boxes, a green point light before the left one only, a red one added later, and a
// third box behind the camera: the lights show on the box they reach and not on the other, and
// the box out of view is left out.
TEST_F(GLRendererFixture, APointLightShowsOnlyOnWhatItReachesAndUnseenMeshesAreLeftOut) {
    SceneObject* red = nullptr;
    Open([&](Scene& s) {
        AddCamera(s);
        for (float x : {-3.0f, 3.0f}) {
            SceneObject* box = s.Create("Box");
            box->transform.SetPosition({x, 0, 8});
            box->AddComponent<MeshRenderer>(Mesh::Box({2, 2, 2}), MakeMaterial("White", {0.6f, 0.6f, 0.6f}));
        }
        SceneObject* behind = s.Create("Behind");
        behind->transform.SetPosition({0, 0, -8});
        behind->AddComponent<MeshRenderer>(Mesh::Box({2, 2, 2}), MakeMaterial("White", {0.6f, 0.6f, 0.6f}));
        s.Create("Lamp")->AddComponent<Light>(LightType::Point, Color{0, 1, 0, 1}, 2.0f, 3.0f)->GetTransform().SetPosition({-3, 0, 5.5f});
        red = s.Create("Red lamp");
        red->AddComponent<Light>(LightType::Point, Color{1, 0, 0, 1}, 2.0f, 3.0f);
        red->transform.SetPosition({-3, 0, 5.5f});
        red->SetActive(false);
    });
    engine->RunFrames(2);
    auto left = Pixel(93, 90), right = Pixel(227, 90);
    EXPECT_GT(left[1], left[0] + 40) << "green light on the left box";
    EXPECT_LT(std::abs(right[1] - right[0]), 10) << "none on the right one";
    EXPECT_EQ(desktop->Renderer().Stats().meshesCulled, 1) << "the box behind the camera";
    EXPECT_EQ(desktop->Renderer().Stats().drawCalls, 3) << "two boxes and the sky";
    red->SetActive(true);
    engine->RunFrames(1);
    auto both = Pixel(93, 90), still = Pixel(227, 90);
    EXPECT_GT(both[0], left[0] + 40) << "the red light adds to the green";
    EXPECT_GT(both[1], both[2] + 40);
    EXPECT_EQ(still, right);
}

// Shaders are compiled for 2, 4 or 8 point lights: a box and the ground reached by 1, 3 or 5
// coloured lights look exactly as when black lights, real ones, fill the rest of the slots, and
// the coloured lights do show.
TEST_F(GLRendererFixture, LightsPaddedToACompiledCountLookAsTheCountItself) {
    struct Case {
        int lit, black;
    };
    for (const Case c : {Case{1, 1}, Case{3, 1}, Case{5, 3}}) {
        SCOPED_TRACE(std::to_string(c.lit) + " coloured lights");
        std::vector<SceneObject*> black;
        Open([&](Scene& s) {
            AddCamera(s);
            SceneObject* box = s.Create("Box");
            box->transform.SetPosition({0, 0, 8});
            box->AddComponent<MeshRenderer>(Mesh::Box({2, 2, 2}), MakeMaterial("White", {0.6f, 0.6f, 0.6f}));
            auto* ground = s.Create("Ground");
            ground->transform.SetPosition({-64, -1.5f, 0});
            auto* t = ground->AddComponent<Terrain>();
            t->data = std::make_shared<TerrainData>(257, Vec3{128, 20, 128}, 64, 1);
            t->layerMaterials = {MakeMaterial("Sand", {0.7f, 0.6f, 0.4f})};
            const Color colours[] = {{1, 0.2f, 0.1f, 1}, {0.1f, 1, 0.3f, 1}, {0.2f, 0.3f, 1, 1}, {1, 1, 0.2f, 1}, {0.8f, 0.2f, 1, 1}};
            for (int i = 0; i < c.lit + c.black; ++i) {
                const bool lit = i < c.lit;
                SceneObject* lamp = s.Create("Lamp");
                lamp->AddComponent<Light>(LightType::Point, lit ? colours[i] : Color{1, 1, 1, 1}, lit ? 1.5f : 0.0f, 4.0f);
                lamp->transform.SetPosition({-1.6f + 0.8f * i, -0.6f + 0.25f * i, 6.2f});
                if (!lit) black.push_back(lamp);
            }
        });
        auto frame = [&](bool withBlack) {
            for (SceneObject* o : black) o->SetActive(withBlack);
            engine->RunFrames(2);
            std::vector<uint8_t> rgba;
            EXPECT_TRUE(desktop->Renderer().ReadFrame(rgba));
            return rgba;
        };
        const std::vector<uint8_t> padded = frame(false), filled = frame(true);
        ASSERT_EQ(padded.size(), filled.size());
        int most = 0;
        for (size_t k = 0; k < padded.size(); ++k) most = std::max(most, std::abs(padded[k] - filled[k]));
        EXPECT_LE(most, 1) << "the padded slots add nothing";
        const auto boxLit = Pixel(160, 90), groundLit = Pixel(160, 40);
        for (SceneObject* o : black) o->SetActive(false);
        for (Light* l : Light::All()) l->intensity = 0;
        engine->RunFrames(2);
        const auto boxDark = Pixel(160, 90), groundDark = Pixel(160, 40);
        EXPECT_GT(boxLit[0] + boxLit[1] + boxLit[2], boxDark[0] + boxDark[1] + boxDark[2] + 30) << "the lights show on the box";
        EXPECT_GT(groundLit[0] + groundLit[1] + groundLit[2], groundDark[0] + groundDark[1] + groundDark[2] + 30)
            << "and on the ground";
        TearDown();
    }
}

// Meshes that stand still merge into one draw and look as they did drawn one by one; one that
// moves, changes colour or comes into a point light's reach is drawn on its own from that frame.
TEST_F(GLRendererFixture, StillMeshesDrawInOneBatchAndLeaveItWhenTheyChange) {
    SceneObject *left = nullptr, *lamp = nullptr;
    std::shared_ptr<Material> rightLook;
    Open([&](Scene& s) {
        AddCamera(s);
        left = s.Create("Left");
        left->transform.SetPosition({-3, 0, 8});
        left->AddComponent<MeshRenderer>(Mesh::Box({2, 2, 2}), MakeMaterial("Red", {0.8f, 0.1f, 0.1f}));
        SceneObject* right = s.Create("Right");
        right->transform.SetPosition({3, 0, 8});
        right->transform.SetRotation(Quat::Euler(0, 30, 0));
        rightLook = MakeMaterial("Blue", {0.1f, 0.2f, 0.8f});
        right->AddComponent<MeshRenderer>(Mesh::Box({2, 2, 2}), rightLook);
        // A mirrored box (its winding turns in the world) and a plane seen from below (open, so
        // both its faces are drawn), in the batches too.
        SceneObject* mirrored = s.Create("Mirrored");
        mirrored->transform.SetPosition({0, -1.5f, 12});
        mirrored->transform.SetRotation(Quat::Euler(20, 40, 0));
        mirrored->transform.SetLocalScale({-1, 1, 1});
        mirrored->AddComponent<MeshRenderer>(Mesh::Box({2, 2, 2}), MakeMaterial("Yellow", {0.8f, 0.8f, 0.1f}));
        SceneObject* roof = s.Create("Roof");
        roof->transform.SetPosition({0, 2.5f, 10});
        roof->AddComponent<MeshRenderer>(Mesh::Plane(3, 3), MakeMaterial("Grey", {0.5f, 0.5f, 0.5f}));
        lamp = s.Create("Lamp");
        lamp->AddComponent<Light>(LightType::Point, Color{1, 0, 0, 1}, 2.0f, 3.0f);
        lamp->transform.SetPosition({3, 0, 6.3f});
        lamp->SetActive(false);
    });
    const GLRenderer& r = desktop->Renderer();
    engine->RunFrames(2);
    std::vector<uint8_t> oneByOne, batched;
    ASSERT_TRUE(desktop->Renderer().ReadFrame(oneByOne));
    EXPECT_EQ(r.Stats().stillMeshes, 0) << "not still long enough yet";
    EXPECT_EQ(r.Stats().drawCalls, 5) << "three boxes, the plane and the sky";
    engine->RunFrames(40);
    ASSERT_TRUE(desktop->Renderer().ReadFrame(batched));
    EXPECT_EQ(r.Stats().stillMeshes, 4);
    EXPECT_EQ(r.Stats().drawCalls, 4) << "the boxes in one draw, the mirrored one in another, the plane, the sky";
    int most = 0;
    for (size_t k = 0; k < batched.size(); ++k) most = std::max(most, std::abs(batched[k] - oneByOne[k]));
    EXPECT_LE(most, 1) << "the same picture";

    struct Case {
        const char* what;
        std::function<void()> change;
        // (left box, right box, right box before)
        std::function<bool(std::array<int, 3>, std::array<int, 3>, std::array<int, 3>)> shows;
    };
    const Case cases[] = {
        {"the left box moves up", [&] { left->transform.SetPosition({-3, 3, 8}); },
         [](auto l, auto, auto) { return l[2] > l[0]; }},  // sky where it stood
        {"the right box turns green", [&] { rightLook->color = {0.1f, 0.8f, 0.1f}; },
         [](auto, auto rt, auto) { return rt[1] > rt[0] + 60 && rt[1] > rt[2] + 60; }},
        {"a red lamp comes on by the (now green) right box", [&] { lamp->SetActive(true); },
         [](auto, auto rt, auto was) { return rt[0] > was[0] + 20 && std::abs(rt[1] - was[1]) <= 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine->RunFrames(40);
        ASSERT_EQ(r.Stats().stillMeshes, 4);
        const auto was = Pixel(227, 90);
        c.change();
        engine->RunFrames(1);
        EXPECT_EQ(r.Stats().stillMeshes, 3) << "the others stay in the batches";
        EXPECT_EQ(r.Stats().stillBatchesBuilt, 1) << "merged again without the one that changed";
        EXPECT_TRUE(c.shows(Pixel(93, 90), Pixel(227, 90), was));
    }
}

// Meshes that move but keep their geometry and look (a machine's parts) are merged in world space
// every frame, a batch for each set of point lights reaching them: they look as drawn one by one,
// and a lamp coming on shows on them the frame it does.
TEST_F(GLRendererFixture, MovingMeshesDrawInBatchesLitAsTheyAreEachFrame) {
    std::vector<SceneObject*> moving;
    SceneObject* lamp = nullptr;
    Open([&](Scene& s) {
        AddCamera(s);
        const Part parts[] = {
            {Mesh::Box({2, 2, 2}), {-3, 0, 8}, {0, 20, 0}, {1, 1, 1}, {0.8f, 0.1f, 0.1f}},
            {Mesh::Box({1, 1, 1}), {-3, 2.5f, 9}, {10, 0, 0}, {1, 1, 1}, {0.2f, 0.7f, 0.2f}},
            {Mesh::Box({2, 2, 2}), {0, -1.5f, 12}, {20, 40, 0}, {-1, 1, 1}, {0.8f, 0.8f, 0.1f}},  // mirrored
            {Mesh::Plane(3, 3), {0, 2.5f, 10}, {0, 0, 0}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}},          // open, from below
            {Mesh::Box({2, 2, 2}), {3, 0, 8}, {0, 30, 0}, {1, 1, 1}, {0.1f, 0.2f, 0.8f}},          // by the lamps
        };
        for (const Part& p : parts) moving.push_back(&AddPart(s, p)->Owner());
        s.Create("Lamp")->AddComponent<Light>(LightType::Point, Color{1, 1, 0.6f, 1}, 2.0f, 3.0f)->GetTransform().SetPosition({3, 0, 6.3f});
        lamp = s.Create("Red lamp");
        lamp->AddComponent<Light>(LightType::Point, Color{1, 0, 0, 1}, 2.0f, 3.0f);
        lamp->transform.SetPosition({2.5f, 0.5f, 6.5f});
        lamp->SetActive(false);
    });
    const GLRenderer& r = desktop->Renderer();
    // Every part steps to and fro, a frame each way.
    auto step = [&](float dy) {
        for (SceneObject* o : moving) o->transform.SetPosition(o->transform.Position() + Vec3{0, dy, 0});
        engine->RunFrames(1);
    };
    std::vector<uint8_t> oneByOne, batched;
    engine->RunFrames(1);
    ASSERT_TRUE(desktop->Renderer().ReadFrame(oneByOne));
    EXPECT_EQ(r.Stats().movingMeshes, 0) << "not steady long enough yet";
    const int drawsOneByOne = r.Stats().drawCalls;
    for (int i = 0; i < 3; ++i) step(0.2f), step(-0.2f);
    ASSERT_TRUE(desktop->Renderer().ReadFrame(batched));
    EXPECT_EQ(r.Stats().movingMeshes, 5);
    EXPECT_EQ(r.Stats().stillMeshes, 0);
    EXPECT_EQ(r.Stats().drawCalls, drawsOneByOne - 1) << "the two sun-lit boxes share a batch";
    int most = 0;
    for (size_t k = 0; k < batched.size(); ++k) most = std::max(most, std::abs(batched[k] - oneByOne[k]));
    EXPECT_LE(most, 1) << "the same picture";

    const auto was = Pixel(227, 90);
    lamp->SetActive(true);
    step(0.2f);
    step(-0.2f);
    EXPECT_EQ(r.Stats().movingMeshes, 5);
    const auto lit = Pixel(227, 90);
    EXPECT_GT(lit[0], was[0] + 20) << "the red lamp shows on the right box";
    EXPECT_LE(std::abs(lit[1] - was[1]), 3);
    const uint8_t* left = &batched[(90 * 320 + 93) * 4];
    const std::array<int, 3> leftWas{left[0], left[1], left[2]};
    EXPECT_EQ(Pixel(93, 90), leftWas) << "the left box, out of its reach, as it was";
}

// Rolling ground seen from above at a slant, the whole frame ground: near chunks are drawn in
// full, farther ones coarser, and where they meet no gap lets the sky through; all of them in
// one draw call.
TEST_F(GLRendererFixture, FarGroundIsDrawnCoarserWithNoCracksWhereTheLevelsMeet) {
    Open([&](Scene& s) {
        SceneObject* cam = s.Create("Camera");
        cam->SetTag("MainCamera");
        cam->transform.SetPosition({64, 60, 0});
        cam->transform.SetEulerAngles({45, 0, 0});
        cam->AddComponent<Camera>()->fieldOfView = 30;
        auto data = std::make_shared<TerrainData>(257, Vec3{128, 20, 128}, 64, 2);
        HeightGrid h(257, 257);
        for (int r = 0; r < 257; ++r)
            for (int c = 0; c < 257; ++c) h.At(r, c) = (3.0f + 1.5f * std::sin(0.25f * c) * std::sin(0.2f * r)) / 20.0f;
        data->SetHeights(0, 0, h);
        auto* t = s.Create("Ground")->AddComponent<Terrain>();
        t->data = data;
        t->layerMaterials = {MakeMaterial("Grass", {0.2f, 0.8f, 0.2f})};
    });
    engine->RunFrames(1);
    const RenderStats& stats = desktop->Renderer().Stats();
    EXPECT_GT(stats.terrainChunksCoarse, 0) << "the far chunks are coarser";
    EXPECT_LT(stats.terrainChunksCoarse, stats.terrainChunksDrawn) << "the near ones are not";
    EXPECT_LT(stats.terrainChunksDrawn, 256) << "the chunks behind the camera are left out";
    EXPECT_EQ(stats.terrainDraws, 1) << "the chunks in view share their buffers and draw together";
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(desktop->Renderer().ReadFrame(rgba));
    int sky = 0;
    for (size_t p = 0; p < rgba.size(); p += 4) sky += rgba[p + 2] > rgba[p + 1] && rgba[p + 2] > rgba[p] + 30;
    EXPECT_EQ(sky, 0) << "pixels of sky showing through the ground";
}

// A panel over the whole screen, and a small one over its middle.
TEST_F(GLRendererFixture, AnOpaquePanelOverTheWholeScreenHidesTheSceneWhichIsThenNotDrawn) {
    Image* panel = nullptr;
    Open([&](Scene& s) {
        AddCamera(s);
        SceneObject* box = s.Create("Box");
        box->transform.SetPosition({0, 0, 5});
        box->AddComponent<MeshRenderer>(Mesh::Box({2, 2, 2}), MakeMaterial("Red", {1, 0, 0}));
        SceneObject* canvas = CreateCanvas(s, "Canvas");
        SceneObject* full = CreateUiObject(s, canvas, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        RectOf(full)->SetAnchors({0, 0}, {1, 1});
        RectOf(full)->SetSizeDelta({0, 0});
        panel = full->AddComponent<Image>(Color{0, 0, 1, 1});
        SceneObject* bar = CreateUiObject(s, canvas, "Bar", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 20});
        bar->AddComponent<Image>(Color{0, 1, 0, 1});
    });
    struct Case {
        const char* what;
        float alpha;
        bool sceneShows;
    };
    for (const Case& c : {Case{"opaque", 1.0f, false}, Case{"nearly opaque", 0.97f, true}, Case{"opaque again", 1.0f, false}}) {
        SCOPED_TRACE(c.what);
        panel->color.a = c.alpha;
        engine->RunFrames(2);
        auto box = Pixel(100, 90), bar = Pixel(160, 90);
        EXPECT_GT(bar[1], 200) << "what lies over the panel is drawn";
        EXPECT_LT(bar[0] + bar[2], 20);
        EXPECT_GT(box[2], 200) << "the panel's own colour, or nearly";
        if (c.sceneShows) {
            EXPECT_GT(box[0], 0) << "the box shows faintly through";
            EXPECT_EQ(desktop->Renderer().Stats().drawCalls, 3) << "the box, the sky and the interface";
        } else {
            EXPECT_EQ(box[0], 0);
            EXPECT_EQ(desktop->Renderer().Stats().drawCalls, 1) << "the panel and the bar in one run, nothing else";
        }
    }
}

// The sky as it was first shaded in one pass, colour by colour: the gradient from the horizon
// up, the sun's glow, the darker band below the horizon.
std::array<int, 3> SkyAsFirstShaded(Vec3 dir, Vec3 toSun) {
    const float zenith[3] = {0.30f, 0.52f, 0.86f}, horizon[3] = {0.72f, 0.83f, 0.94f}, glow[3] = {1.0f, 0.9f, 0.7f};
    const float t = std::sqrt(std::clamp(dir.y * 2.5f, 0.0f, 1.0f));
    const float sun = std::pow(std::max(Dot(dir, toSun), 0.0f), 300.0f) * 0.8f;
    std::array<int, 3> c;
    for (int i = 0; i < 3; ++i) {
        float v = dir.y < 0 ? horizon[i] * 0.96f : horizon[i] + (zenith[i] - horizon[i]) * t + glow[i] * sun;
        c[i] = static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    }
    return c;
}

// Nothing but sky in view, the sun in the middle, at an edge, just beyond one, behind the camera
// and low enough for the horizon to cut its glow: every pixel as the one-pass sky shaded it.
TEST_F(GLRendererFixture, TheSkyAndTheSunsGlowLookAsWhenShadedInOnePass) {
    SceneObject* sun = nullptr;
    Open([&](Scene& s) {
        AddCamera(s);
        sun = s.Create("Sun");
        sun->AddComponent<Light>(LightType::Directional, Color{1, 1, 1, 1}, 1.0f, 10.0f);
    });
    struct Case {
        const char* what;
        float yaw, pitch;  // of the sun, degrees from the view's axis (right and up)
        bool glowSeen;
    };
    const Case cases[] = {
        {"ahead", 0, 12, true},         {"at the right edge", 44, 10, true}, {"just above the top", 4, 36, true},
        {"far off to the left", -75, 20, false}, {"behind", 180, 30, false},  {"at the horizon", 10, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float yaw = c.yaw * kDeg2Rad, pitch = c.pitch * kDeg2Rad;
        const Vec3 toSun{std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
        sun->transform.SetRotation(Quat::LookRotation(-toSun));
        engine->RunFrames(1);
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(desktop->Renderer().ReadFrame(rgba));
        const int w = desktop->Renderer().FrameWidth(), h = desktop->Renderer().FrameHeight();
        const float t = std::tan(desktop->Renderer().LastView().camera.fieldOfView * 0.5f * kDeg2Rad);
        int worst = 0, glowing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Vec3 dir = Vec3{((x + 0.5f) / w * 2 - 1) * t * w / h, ((y + 0.5f) / h * 2 - 1) * t, 1}.Normalized();
                const std::array<int, 3> want = SkyAsFirstShaded(dir, toSun), bare = SkyAsFirstShaded(dir, -toSun);
                glowing += want[2] > bare[2] + 8;
                for (int i = 0; i < 3; ++i) worst = std::max(worst, std::abs(rgba[(static_cast<size_t>(y) * w + x) * 4 + i] - want[i]));
            }
        EXPECT_LE(worst, 2);
        EXPECT_EQ(glowing > 0, c.glowSeen) << glowing << " pixels glow";
    }
}

// Icons at sizes that take each kept mip level, 9-sliced panels and texts of several sizes, in
// turn over a dark panel: drawn from the atlas, then from a texture of each picture's own.
TEST_F(GLRendererFixture, TheInterfaceDrawsInOneRunFromTheAtlasAndLooksAsFromEachPicturesOwnTexture) {
    Open([&](Scene& s) {
        AddCamera(s);
        SceneObject* canvas = CreateCanvas(s, "Canvas");
        canvas->GetComponent<Canvas>()->referenceResolution = {320, 180};
        auto add = [&](const char* name, Vec2 at, Vec2 size) {
            return CreateUiObject(s, canvas, name, {0, 0}, {0, 0}, at, size);
        };
        SceneObject* ground = add("Ground", {0, 0}, {320, 180});
        ground->AddComponent<Image>(Color{0.1f, 0.15f, 0.2f, 1});
        float x = 2.3f;
        for (float size : {100.0f, 50.5f, 25.0f, 12.4f, 6.2f}) {
            add("Icon", {x, 70.6f}, {size, size})->AddComponent<Image>(Color{1, 0.8f, 0.3f, 1}, "gauge");
            add("Label", {x, 40.2f}, {size, 30})->AddComponent<Text>("Ag8", size * 0.3f + 4, Color{0.9f, 1, 0.9f, 1});
            add("Panel", {x, 4.7f}, {size, size * 0.4f + 8})->AddComponent<Image>(Color{0.3f, 0.9f, 0.5f, 0.8f}, "rounded");
            x += size + 4.1f;
        }
    });
    engine->RunFrames(2);
    std::vector<uint8_t> packed, alone;
    ASSERT_TRUE(desktop->Renderer().ReadFrame(packed));
    EXPECT_EQ(desktop->Renderer().Stats().spriteDraws, 1) << "the ground, the icons, the panels and the letters";

    // The same pictures registered again, each as a texture by itself, the font too.
    for (const char* name : {"sprite:gauge", "sprite:rounded"}) desktop->Renderer().RegisterTexture(name, *Textures::Get(name));
    UiPainter painter;
    const auto font = painter.FontAtlas();
    ASSERT_NE(font, nullptr);
    desktop->Renderer().RegisterTexture(UiPainter::kFontTexture, *font);
    engine->RunFrames(2);
    ASSERT_TRUE(desktop->Renderer().ReadFrame(alone));
    EXPECT_GT(desktop->Renderer().Stats().spriteDraws, 10) << "a run at every change of texture";

    ASSERT_EQ(packed.size(), alone.size());
    int worst = 0, differing = 0;
    for (size_t i = 0; i < packed.size(); ++i) {
        const int d = std::abs(packed[i] - alone[i]);
        worst = std::max(worst, d);
        differing += d > 0;
    }
    EXPECT_LE(worst, 1) << differing << " channels differ";
    EXPECT_LT(differing, 200);
}

// A white picture goes up as its alpha alone; a coloured one registered later under the same
// name reuses that texture and must show its colours, not white.
TEST_F(GLRendererFixture, APictureReplacingAWhiteOneUnderTheSameNameShowsItsColours) {
    Open([&](Scene& s) {
        AddCamera(s);
        SceneObject* canvas = CreateCanvas(s, "Canvas");
        canvas->GetComponent<Canvas>()->referenceResolution = {320, 180};
        SceneObject* icon = CreateUiObject(s, canvas, "Icon", {0, 0}, {0, 0}, {0, 0}, {320, 180});
        icon->AddComponent<Image>(Color{1, 1, 1, 1}, "swatch");
    });
    auto picture = [](std::array<uint8_t, 4> c) {
        TextureImage img;
        img.width = img.height = 16;
        for (int i = 0; i < 16 * 16; ++i) img.rgba.insert(img.rgba.end(), c.begin(), c.end());
        return img;
    };
    struct Case {
        const char* what;
        std::array<uint8_t, 4> colour;
        std::array<int, 3> want;
    };
    const Case cases[] = {
        {"white, half covering", {255, 255, 255, 128}, {-1, -1, -1}},
        {"red over it", {255, 0, 0, 255}, {255, 0, 0}},
        {"white and opaque again", {255, 255, 255, 255}, {255, 255, 255}},
        {"green over that", {0, 200, 0, 255}, {0, 200, 0}},
    };
    std::array<int, 3> half{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desktop->Renderer().RegisterTexture("sprite:swatch", picture(c.colour));
        engine->RunFrames(1);
        const std::array<int, 3> got = Pixel(160, 90);
        if (c.want[0] < 0) {
            half = got;
            continue;
        }
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.want[i], 1) << i;
    }
    // Half-covering white over the cleared frame: lighter than nothing, darker than white.
    EXPECT_GT(half[0], 100);
    EXPECT_LT(half[0], 250);
}

// The same mesh left double-sided: a flat triangle inside it, which draws nothing, leaves it open.
std::shared_ptr<Mesh> DoubleSided(const Mesh& closed) {
    auto m = std::make_shared<Mesh>(closed);
    const uint32_t base = static_cast<uint32_t>(m->positions.size());
    for (float x : {-0.1f, 0.0f, 0.1f}) {
        m->positions.push_back({x, 0, 0});
        m->normals.push_back({0, 1, 0});
        m->uvs.push_back({0, 0});
    }
    m->indices.insert(m->indices.end(), {base, base + 1, base + 2});
    return m;
}

// Closed meshes leave out their back faces, which from outside lie behind their front faces: the
// picture is the one drawn with both. Seen from inside, where only back faces face the camera, a
// closed box shows nothing and an open one its walls.
class BackFaceFixture : public GLRendererFixture {
protected:
    // `frames` are drawn after each change: enough for meshes that stand still to be merged into
    // batches, or not.
    void ExpectTheSameDrawnWithBothSides(int frames) {
        engine->RunFrames(frames);
        std::vector<uint8_t> oneSided, twoSided;
        ASSERT_TRUE(desktop->Renderer().ReadFrame(oneSided));
        const int still = desktop->Renderer().Stats().stillMeshes;
        for (MeshRenderer* r : shown) r->mesh = DoubleSided(*r->mesh);
        engine->RunFrames(frames);
        EXPECT_EQ(desktop->Renderer().Stats().stillMeshes, still) << "batched, or not, as before";
        ASSERT_TRUE(desktop->Renderer().ReadFrame(twoSided));
        ASSERT_EQ(oneSided.size(), twoSided.size());
        size_t differing = 0, drawn = 0;
        const std::array<int, 3> sky = Pixel(160, 175);
        for (size_t i = 0; i < oneSided.size(); i += 4) {
            differing += !std::equal(&oneSided[i], &oneSided[i] + 3, &twoSided[i]);
            drawn += std::abs(oneSided[i] - sky[0]) + std::abs(oneSided[i + 2] - sky[2]) > 60;
        }
        EXPECT_GT(drawn, oneSided.size() / 4 / 10) << "the meshes cover a tenth of the picture or more";
        // Where a hidden face meets a visible one at the outline, the depth test may let either win.
        EXPECT_LE(differing, 4u);

        for (MeshRenderer* r : shown) r->Owner().SetActive(false);
        around->Owner().SetActive(true);
        engine->RunFrames(frames);
        const std::array<int, 3> inClosed = Pixel(160, 90);
        EXPECT_GT(inClosed[2], inClosed[0]) << "sky: the closed box's walls all face away";
        around->mesh = DoubleSided(*around->mesh);
        engine->RunFrames(frames);
        const std::array<int, 3> inOpen = Pixel(160, 90);
        EXPECT_GT(inOpen[0], inOpen[2] + 20) << "the open box's red wall";
    }
    // Meshes turned, mirrored and scaled unevenly, in front of the camera; with a point light on
    // them or none; and a closed box round the camera, inactive.
    void Build(Scene& s, bool lamp) {
        AddCamera(s);
        const Part parts[] = {
            {Mesh::Box({2, 1.5f, 1}), {-2.2f, 0.6f, 7}, {25, 35, 10}, {1, 1, 1}, {0.9f, 0.5f, 0.1f}},
            {Mesh::Box({2, 1.5f, 1}), {2.2f, 0.6f, 7}, {25, 35, 10}, {-1, 1, 1}, {0.2f, 0.4f, 0.9f}},
            {Mesh::Cylinder(0.6f, 1.6f, 12), {0, -1.2f, 6}, {-40, 0, 30}, {1, 1.5f, -1}, {0.3f, 0.8f, 0.3f}},
        };
        for (const Part& p : parts) shown.push_back(AddPart(s, p, "noise"));
        if (lamp)
            s.Create("Lamp")->AddComponent<Light>(LightType::Point, Color{1, 1, 0.8f, 1}, 2.0f, 6.0f)->GetTransform().SetPosition({1, 2, 4});
        SceneObject* room = s.Create("Room");
        around = room->AddComponent<MeshRenderer>(Mesh::Box({4, 4, 4}), MakeMaterial("Room", {0.9f, 0.1f, 0.1f}));
        room->SetActive(false);
    }
    std::vector<MeshRenderer*> shown;
    MeshRenderer* around = nullptr;
};

TEST_F(BackFaceFixture, ClosedMeshesLookTheSameWithTheirBackFacesLeftOut) {
    Open([&](Scene& s) { Build(s, true); });
    ExpectTheSameDrawnWithBothSides(2);
    EXPECT_EQ(desktop->Renderer().Stats().stillMeshes, 0);
}

// Meshes that stand still are merged into batches, the closed ones apart from the open ones.
TEST_F(BackFaceFixture, ClosedMeshesStandingStillLookTheSameInTheirBatches) {
    Open([&](Scene& s) { Build(s, false); });
    engine->RunFrames(40);
    EXPECT_EQ(desktop->Renderer().Stats().stillMeshes, 3);
    ExpectTheSameDrawnWithBothSides(40);
    EXPECT_EQ(desktop->Renderer().Stats().stillMeshes, 1) << "the room";
}

// Boxes without one side are open and stay double-sided: through the opening of the left one,
// without its near side, its far wall is seen from inside; the right one, without its far side,
// shows its near side from outside.
TEST_F(GLRendererFixture, AnOpenMeshShowsItsInsideThroughItsOpening) {
    Open([&](Scene& s) {
        AddCamera(s);
        for (int side : {1, 0}) {  // the box's -z and +z sides
            auto cup = Mesh::Box({3, 3, 3});
            cup->indices.erase(cup->indices.begin() + side * 6, cup->indices.begin() + side * 6 + 6);
            SceneObject* o = s.Create("Cup");
            o->transform.SetPosition({side ? -2.5f : 2.5f, 0, 8});
            o->AddComponent<MeshRenderer>(cup, MakeMaterial("Red", {0.9f, 0.1f, 0.1f}));
        }
    });
    engine->RunFrames(2);
    const std::array<int, 3> inside = Pixel(115, 90), outside = Pixel(220, 90), sky = Pixel(160, 175);
    EXPECT_GT(inside[0], inside[2] + 20) << "the left box's far wall, red";
    EXPECT_GT(outside[0], outside[2] + 20) << "the right box's near side, red";
    EXPECT_GT(sky[2], sky[0]);
}

// A mini-map keeps its picture in a frame of its own and draws it again every second frame, so
// the scene under it shows at most one frame late; its markers move every frame, and a new size
// is drawn at once.
TEST_F(GLRendererFixture, AMiniMapShowsTheSceneFromAboveAtMostAFrameLateAndItsMarkersAtOnce) {
    SceneObject *box = nullptr, *marker = nullptr, *display = nullptr;
    Open([&](Scene& s) {
        AddCamera(s);
        // Beside the main camera, out of its view, under the map's.
        SceneObject* target = s.Create("Target");
        target->transform.SetPosition({100, 0, 0});
        box = s.Create("Box");
        box->transform.SetPosition({100, 0, 0});
        box->AddComponent<MeshRenderer>(Mesh::Box({4, 4, 4}), MakeMaterial("Red", {1, 0, 0}));
        marker = s.Create("Marker");
        marker->transform.SetPosition({105, 0, 5});
        marker->AddComponent<MiniMapMarker>()->color = {0, 1, 0, 1};
        SceneObject* canvas = CreateCanvas(s, "Canvas");
        display = CreateUiObject(s, canvas, "Map", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
        auto* map = s.Create("MiniMap")->AddComponent<MiniMap>();
        map->viewRadius = 10;
        map->display = display;
        map->SetFollowTarget(target);
    });
    const GLRenderer& r = desktop->Renderer();
    // The pixel at map units (u, v), which run -1..1 across the map's rectangle.
    auto at = [&](float u, float v) {
        const Rect m = RectOf(display)->ScreenRect();
        return Pixel(static_cast<int>(m.x + (u * 0.5f + 0.5f) * m.width), static_cast<int>(m.y + (v * 0.5f + 0.5f) * m.height));
    };
    auto red = [](std::array<int, 3> p) { return p[0] > 100 && p[1] < 60 && p[2] < 60; };
    auto green = [](std::array<int, 3> p) { return p[1] > 150 && p[0] < 80 && p[2] < 80; };
    engine->RunFrames(2);
    ASSERT_GT(RectOf(display)->ScreenRect().width, 60);
    EXPECT_TRUE(red(at(0, 0))) << "the box from above, at the map's centre";
    EXPECT_FALSE(red(at(-0.9f, -0.9f))) << "the ground around it";
    EXPECT_TRUE(green(at(0.5f, 0.5f))) << "the marker at (0.5, 0.5)";

    int drawn = 0;
    for (int f = 0; f < 6; ++f) {
        engine->RunFrames(1);
        EXPECT_LE(r.Stats().mapImagesDrawn, 1);
        drawn += r.Stats().mapImagesDrawn;
    }
    EXPECT_EQ(drawn, 3) << "every second frame";

    box->transform.SetPosition({130, 0, 0});
    marker->transform.SetPosition({95, 0, -5});
    engine->RunFrames(1);
    EXPECT_TRUE(green(at(-0.5f, -0.5f))) << "the marker moved on the frame it moved";
    EXPECT_FALSE(green(at(0.5f, 0.5f)));
    engine->RunFrames(1);
    EXPECT_FALSE(red(at(0, 0))) << "the box left the map a frame later at most";

    // A new size draws the picture again on the frame it changes, due or not.
    for (int f = 0; f < 2 && r.Stats().mapImagesDrawn == 0; ++f) engine->RunFrames(1);
    ASSERT_EQ(r.Stats().mapImagesDrawn, 1);
    const Rect before = RectOf(display)->ScreenRect();
    box->transform.SetPosition({100, 0, 0});
    RectOf(display)->SetSizeDelta({240, 240});
    engine->RunFrames(1);
    EXPECT_EQ(r.Stats().mapImagesDrawn, 1);
    EXPECT_TRUE(red(at(0, 0)));
    const auto outside = Pixel(static_cast<int>(before.x) + 2, static_cast<int>(before.y) + 2);
    EXPECT_GT(outside[2], 150) << "smaller now: the sky beside it, not the old picture's ground";
}

TEST_F(GLRendererFixture, ScreenshotsAreOpaquePngsOfTheFrame) {
    Open([](Scene& s) { AddCamera(s); });
    std::string error;
    const std::string file = (std::filesystem::temp_directory_path() / "pg-gl-shot.png").string();
    engine->RunFrames(1);
    ASSERT_TRUE(desktop->Renderer().Screenshot(file, error)) << error;
    RgbaImage img;
    ASSERT_TRUE(ReadPng(file, img, error)) << error;
    EXPECT_EQ(img.width, 320);
    EXPECT_EQ(img.height, 180);
    EXPECT_EQ(img.At(0, 0)[3], 255);
    // The picture's top row is the frame's top: the sky's zenith is darker blue than its horizon.
    EXPECT_LT(img.At(160, 0)[0], img.At(160, 89)[0]);
    EXPECT_FALSE(desktop->Renderer().Screenshot("/nonexistent-dir/x.png", error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace pg
