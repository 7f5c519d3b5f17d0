// What the renderer gathers and makes without GL: the scene view (meshes, camera, lights), the
// particles it simulates, and the textures and sprites it generates.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Textures.h"
#include "engine/render/Particles.h"
#include "engine/render/SceneView.h"
#include "engine/render/UiDraw.h"

namespace pg {
namespace {

// Each test owns one Engine and fills it with its own scene through Build. The raw pointers that
// tests take from the scene are borrowed and are only good until TearDown.
class SceneViewTest : public ::testing::Test {
protected:
    // Registers the callback as the content of scene 0 and starts the engine on that scene. Tests
    // read the pointers their callback fills in as soon as this returns, so they count on Start
    // running the callback before it comes back.
    void Build(std::function<void(Scene&)> build) {
        engine = std::make_unique<Engine>();
        SceneManager::Register({0, "Fixture", {std::move(build)}});
        engine->Start(0);
    }
    // Shutdown comes before the Engine is destroyed. The null check covers a test that ends
    // without having called Build.
    void TearDown() override {
        if (engine) engine->Shutdown();
        engine.reset();
    }
    // Gives the object a real mesh and names the material after the object, so a test can tell
    // from a draw item's material which object it came from. Returning the renderer lets the
    // caller switch off either the component or, through Owner(), the whole object.
    static MeshRenderer* Visible(Scene& s, const std::string& name, SceneObject* parent = nullptr) {
        return s.Create(name, parent)->AddComponent<MeshRenderer>(Mesh::Box({1, 1, 1}), MakeMaterial(name, {1, 0, 0}));
    }
    std::unique_ptr<Engine> engine;
};

TEST_F(SceneViewTest, WorldMatrixAgreesWithTheTransformThroughParents) {
    SceneObject* leaf = nullptr;
    Build([&](Scene& s) {
        SceneObject* a = s.Create("A");
        a->transform.SetLocalPosition({3, -1, 2});
        a->transform.SetLocalEulerAngles({10, 35, -20});
        // The uneven scale sits above B's rotation, so the result depends on the order in which
        // the parents are applied. With even scales or unrotated children, a wrong order could go
        // unnoticed.
        a->transform.SetLocalScale({2, 0.5f, 1.5f});
        SceneObject* b = s.Create("B", a);
        b->transform.SetLocalPosition({0.5f, 4, -1});
        b->transform.SetLocalEulerAngles({-60, 5, 90});
        leaf = s.Create("C", b);
        leaf->transform.SetLocalPosition({1, 1, 1});
        leaf->transform.SetLocalScale({1, 3, 1});
    });
    Mat4 m = WorldMatrix(leaf->transform);
    // The origin checks the translation alone; the other points bring in rotation and scale along
    // different axes.
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 2, -1}, Vec3{-3, 0.5f, 7}}) {
        Vec3 want = leaf->transform.TransformPoint(p), got = m.TransformPoint(p);
        EXPECT_NEAR(got.x, want.x, 1e-3f);
        EXPECT_NEAR(got.y, want.y, 1e-3f);
        EXPECT_NEAR(got.z, want.z, 1e-3f);
    }
}

TEST_F(SceneViewTest, OnlyLiveRenderersWithGeometryAreDrawn) {
    // Six renderers are made and five must drop out, each for its own reason: object inactive,
    // parent inactive, component disabled, mesh without geometry, and no mesh given.
    Build([](Scene& s) {
        Visible(s, "Shown");
        Visible(s, "Hidden")->Owner().SetActive(false);
        SceneObject* parent = s.Create("OffParent");
        Visible(s, "UnderHidden", parent);
        // UnderHidden stays active itself, so it is left out only if the activity of its parents
        // is looked at too.
        parent->SetActive(false);
        Visible(s, "Disabled")->SetEnabled(false);
        s.Create("Empty")->AddComponent<MeshRenderer>(std::make_shared<Mesh>(), nullptr);
        s.Create("NoMesh")->AddComponent<MeshRenderer>();
    });
    SceneView v;
    CollectSceneView(v);
    // This has to be an ASSERT: the next line reads items[0], which does not exist in an empty
    // list.
    ASSERT_EQ(v.items.size(), 1u);
    EXPECT_EQ(v.items[0].material->name, "Shown");
}

TEST_F(SceneViewTest, TheDeepestLiveCameraIsSeenAndBadSettingsFallBack) {
    Camera *low = nullptr, *high = nullptr;
    Build([&](Scene& s) {
        SceneObject* a = s.Create("Main");
        a->SetTag("MainCamera");
        a->transform.SetPosition({1, 2, 3});
        low = a->AddComponent<Camera>();
        SceneObject* b = s.Create("Map");
        b->transform.SetPosition({0, 80, 0});
        b->transform.SetEulerAngles({90, 0, 0});
        high = b->AddComponent<Camera>();
        // Depth decides, not the tag: Map wins with 2 although Main is the one tagged MainCamera.
        high->depth = 2;
    });
    SceneView v;
    CollectSceneView(v);
    EXPECT_TRUE(v.camera.fromScene);
    EXPECT_EQ(v.camera.position, (Vec3{0, 80, 0}));
    high->Owner().SetActive(false);
    // NaN fails every ordinary comparison, so a plain "too small or too large" check would let it
    // through. The field of view has to come back as 60, and the negative near plane as something
    // above zero.
    low->fieldOfView = std::numeric_limits<float>::quiet_NaN();
    low->nearClipPlane = -1;
    // The same SceneView is filled a second time, so the results for the Map camera must be
    // replaced, not added to.
    CollectSceneView(v);
    EXPECT_EQ(v.camera.position, (Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(v.camera.fieldOfView, 60.0f);
    EXPECT_GT(v.camera.nearClip, 0.0f);
    Mat4 vp = v.camera.Projection(16.0f / 9.0f) * v.camera.ViewMatrix();
    Vec3 ndc;
    // The camera stands at (1, 2, 3) without rotation, so this point is 10 units straight ahead
    // and must land in the middle of the picture. Project's return value is positive for a point
    // in front.
    EXPECT_GT(vp.Project(Vec3{1, 2, 13}, ndc), 0.0f) << "in front, along +z";
    EXPECT_NEAR(ndc.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ndc.y, 0.0f, 1e-4f);
    vp.Project(Vec3{2, 2, 13}, ndc);
    EXPECT_GT(ndc.x, 0.0f) << "+x is to the right: the picture is not mirrored";
}

TEST_F(SceneViewTest, WithNoCameraTheDefaultViewLooksAtTheVehicle) {
    Build([](Scene& s) {
        SceneObject* v = s.Create("Truck");
        v->SetTag("Vehicle");
        v->transform.SetPosition({40, 1, -20});
        // A yaw of 90 degrees turns forward from +z to +x, so a place behind the vehicle has an x
        // below 40.
        v->transform.SetEulerAngles({0, 90, 0});
    });
    SceneView v;
    CollectSceneView(v);
    EXPECT_FALSE(v.camera.fromScene);
    Mat4 vp = v.camera.Projection(16.0f / 9.0f) * v.camera.ViewMatrix();
    Vec3 ndc;
    // The view is centred one unit above the vehicle's origin: the origin is at y = 1 and the
    // point tested is at y = 2.
    ASSERT_GT(vp.Project(Vec3{40, 2, -20}, ndc), 0.0f);
    EXPECT_NEAR(ndc.x, 0.0f, 1e-3f);
    EXPECT_NEAR(ndc.y, 0.0f, 1e-3f);
    EXPECT_LT(v.camera.position.x, 40.0f) << "behind the machine, which faces +x";
}

TEST_F(SceneViewTest, TheFirstDirectionalLightIsTheSunAndPointLightsAreCapped) {
    Build([](Scene& s) {
        SceneObject* sun = s.Create("Sun");
        // A pitch of 90 degrees turns forward from +z to straight down, which gives the sun
        // direction a y of -1.
        sun->transform.SetEulerAngles({90, 0, 0});
        // Intensity is multiplied into the colour: (1, 0.5, 0.25) times 2 is the (2, 1, 0.5)
        // expected below. Channels may go above 1.
        sun->AddComponent<Light>(LightType::Directional, Color{1, 0.5f, 0.25f}, 2.0f, 0.0f);
        s.Create("Second sun")->AddComponent<Light>(LightType::Directional, Color{0, 1, 0}, 1.0f, 0.0f);
        // Twelve lamps show the cap only while kMaxPointLights is below 12; raise this count if
        // the limit grows.
        for (int i = 0; i < 12; ++i) {
            SceneObject* o = s.Create("Lamp" + std::to_string(i));
            o->transform.SetPosition({static_cast<float>(i), 1, 0});
            // Lamp 0 has a negative intensity. It turns black but keeps its slot, which is why
            // pointLights[1] is still Lamp 1 at (1, 1, 0).
            o->AddComponent<Light>(LightType::Point, Color{1, 0, 0}, i == 0 ? -3.0f : 1.0f, 5.0f);
        }
    });
    SceneView v;
    CollectSceneView(v);
    EXPECT_NEAR(v.sunDirection.y, -1.0f, 1e-4f) << "pointing straight down";
    EXPECT_EQ(v.sunColor, (Color{2, 1, 0.5f}));
    ASSERT_EQ(static_cast<int>(v.pointLights.size()), SceneView::kMaxPointLights);
    EXPECT_EQ(v.pointLights[0].color, (Color{0, 0, 0})) << "a negative intensity gives no light";
    EXPECT_EQ(v.pointLights[1].position, (Vec3{1, 1, 0}));
}

TEST_F(SceneViewTest, ParticlesSpawnAtTheirRateMoveInGameTimeAndDie) {
    ParticleSystem* ps = nullptr;
    Build([&](Scene& s) {
        SceneObject* o = s.Create("Exhaust");
        o->transform.SetPosition({0, 2, 0});
        o->transform.SetEulerAngles({-90, 0, 0});  // forward turned to point up
        ps = o->AddComponent<ParticleSystem>();
        ps->emissionRate = 10;
        ps->startLifetime = 1.0f;
        ps->startSpeed = 2.0f;
        // With no spread, every particle moves exactly along the object's forward direction, so
        // its height can be worked out by hand.
        ps->coneAngle = 0;
        ps->maxParticles = 15;
    });
    ParticleRenderer pr;
    ASSERT_TRUE(ps->IsPlaying());
    pr.Update(0.5f);
    // 10 per second for 0.5 s makes 5 particles.
    ASSERT_EQ(pr.ParticleCount(), 5);
    pr.Update(0.25f);
    const auto* parts = pr.ParticlesOf(ps);
    ASSERT_TRUE(parts);
    // From y = 2, 2 m/s for 0.25 s gives 2.5. The 0.5 s step that spawned the particle adds
    // nothing to its height; only later updates move it.
    EXPECT_NEAR((*parts)[0].position.y, 2.5f, 1e-3f) << "the first ones rose 2 m/s for 0.25 s";
    pr.Update(0.0f);  // the game is paused
    EXPECT_NEAR((*pr.ParticlesOf(ps))[0].position.y, 2.5f, 1e-3f);
    for (int i = 0; i < 10; ++i) pr.Update(0.1f);
    EXPECT_LE(pr.ParticleCount(), 15) << "never more than the emitter allows";
    ps->Stop();
    // Slightly longer than the 1 s lifetime, so a single step outlives even the youngest particle,
    // and after Stop no new ones take their place.
    pr.Update(1.01f);
    EXPECT_EQ(pr.ParticleCount(), 0) << "stopped: the last ones live out their time";
    ps->Play();
    pr.Update(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(pr.ParticleCount(), 0) << "a NaN frame time spawns nothing";
    pr.Update(0.3f);
    SpriteBatch batch;
    CameraView cam;
    EXPECT_EQ(pr.Build(batch, cam), pr.ParticleCount());
    // Each particle is a quad of two triangles with no shared vertices, hence six per particle.
    EXPECT_EQ(batch.Vertices().size(), static_cast<size_t>(pr.ParticleCount()) * 6);
    ps->Owner().SetActive(false);
    pr.Update(0.1f);
    EXPECT_EQ(pr.ParticleCount(), 0) << "a disabled emitter's particles go with it";
}

TEST(Textures, EveryNamedTextureAndSpriteIsMadeOnceAndTheSameEachRun) {
    std::vector<std::string> names = Textures::Names();
    // Sprites share the lookup with the plain textures and are told apart only by the prefix on
    // the name.
    for (auto& s : Textures::SpriteNames()) names.push_back(Textures::kSpritePrefix + s);
    for (const std::string& name : names) {
        auto t = Textures::Get(name);
        ASSERT_TRUE(t) << name;
        ASSERT_GT(t->width, 0);
        // Four values per pixel, with no padding between rows.
        ASSERT_EQ(t->rgba.size(), static_cast<size_t>(t->width) * t->height * 4) << name;
        // This compares the pointers, not the pixels: the second Get must hand back the very same
        // texture.
        EXPECT_EQ(Textures::Get(name), t) << name << " is cached";
        EXPECT_TRUE(Textures::Exists(name)) << name;
    }
    // The loop above can only check names that are still in the lists. These are spelled out so
    // that removing or renaming one of them fails here.
    for (const char* used : {"grass", "dirt", "road", "water", "tracks", "sprite:pedal", "sprite:rounded", "sprite:stick-knob"})
        EXPECT_TRUE(Textures::Exists(used)) << used;
}

TEST(Textures, SpritesAreShapesOnATransparentGround) {
    auto circle = Textures::Get("sprite:circle");
    EXPECT_FLOAT_EQ(circle->Pixel(circle->width / 2, circle->height / 2).a, 1.0f);
    EXPECT_FLOAT_EQ(circle->Pixel(0, 0).a, 0.0f);
    auto ring = Textures::Get("sprite:ring");
    EXPECT_FLOAT_EQ(ring->Pixel(ring->width / 2, ring->height / 2).a, 0.0f) << "a ring is open in the middle";
    auto up = Textures::Get("sprite:arrow-up"), down = Textures::Get("sprite:arrow-down");
    // The width serves for both axes, so the arrow sprites are taken to be square. With w = 100,
    // the up arrow is sampled at (50, 80), inside its narrow tip, and at (20, 80), beside it. The
    // down arrow uses the same columns at row 20.
    int w = up->width;
    // The arrow's point is at the top for up (rows run bottom to top) and at the bottom for down.
    EXPECT_GT(up->Pixel(w / 2, w * 4 / 5).a, 0.5f);
    EXPECT_LT(up->Pixel(w / 5, w * 4 / 5).a, 0.5f);
    EXPECT_GT(down->Pixel(w / 2, w / 5).a, 0.5f);
    EXPECT_LT(down->Pixel(w / 5, w / 5).a, 0.5f);
}

TEST(Textures, UnknownNamesAreReportedOnce) {
    // The capture must exist before the first lookup, because only that one writes the message.
    LogCapture log;
    EXPECT_EQ(Textures::Get("plaid"), nullptr);
    EXPECT_EQ(Textures::Get("plaid"), nullptr);
    EXPECT_EQ(Textures::Get("sprite:plaid"), nullptr);
    // The quotes are part of the search. A message naming "sprite:plaid" has no quote directly
    // before plaid, so it is not counted.
    EXPECT_EQ(log.Count("\"plaid\""), 1u);
    EXPECT_FALSE(Textures::Exists("plaid"));
}

TEST(SpriteBatchTest, RunsFollowTheTextureAndClearQuadsAreLeftOut) {
    SpriteBatch batch;
    batch.Rect("white", 0, 0, 1280, 720, {0, 0, 0, 0});  // an invisible full-screen panel
    batch.Rect("white", 0, 0, 10, 10, {1, 1, 1, 0.5f});
    batch.Rect("white", 10, 0, 10, 10, {1, 1, 1, 1});
    batch.Rect("sprite:circle", 0, 0, 10, 10, {1, 1, 1, 1});
    // A NaN alpha is dropped like a zero one. It adds no vertices and does not open a run.
    batch.Rect("white", 0, 0, 4, 4, {1, 1, 1, std::numeric_limits<float>::quiet_NaN()});
    batch.Rect("white", 20, 0, 10, 10, {1, 1, 1, 1});
    // White (12 vertices), circle (6) and white again (6) make three runs and 24 vertices. The
    // last white quad must not join the first run, or it would be drawn before the circle instead
    // of over it.
    ASSERT_EQ(batch.Runs().size(), 3u);
    EXPECT_EQ(batch.Runs()[0].vertexCount, 12) << "the two white quads one after the other share a run";
    EXPECT_EQ(batch.Runs()[1].texture, "sprite:circle");
    EXPECT_EQ(batch.Vertices().size(), 24u);
    // The half-transparent quad comes first in the buffer, which shows that the invisible panel
    // before it left nothing behind.
    EXPECT_FLOAT_EQ(batch.Vertices()[0].a, 0.5f);
}

TEST(SpriteBatchTest, TheLastOpaquePanelOverTheWholeScreenIsFound) {
    const Color solid{0.1f, 0.1f, 0.1f, 1}, seeThrough{0.1f, 0.1f, 0.1f, 0.97f};
    struct Case {
        const char* what;
        std::function<void(SpriteBatch&)> fill;
        int cover;  // first vertex, -1 for none
    };
    // These corners do reach past every edge of the 1280 by 720 screen, but the top edge slopes
    // from y = -100 to y = -50. Only axis-aligned quads count as a cover, so this one is turned
    // down.
    const Vec3 turned[4] = {{-100, -100, 0}, {1400, -50, 0}, {1400, 800, 0}, {-100, 800, 0}};
    const Case cases[] = {
        {"the whole screen", [&](SpriteBatch& b) { b.Rect("white", 0, 0, 1280, 720, solid); }, 0},
        {"beyond its edges", [&](SpriteBatch& b) { b.Rect("white", -20, -20, 1400, 800, solid); }, 0},
        {"see-through", [&](SpriteBatch& b) { b.Rect("white", 0, 0, 1280, 720, seeThrough); }, -1},
        {"a sprite's texture", [&](SpriteBatch& b) { b.Rect("sprite:rounded", 0, 0, 1280, 720, solid); }, -1},
        {"short of an edge", [&](SpriteBatch& b) { b.Rect("white", 0, 1, 1280, 719, solid); }, -1},
        {"not upright", [&](SpriteBatch& b) { b.Quad("white", turned, {0, 0}, {1, 1}, solid); }, -1},
        {"the later of two, with more over it",
         [&](SpriteBatch& b) {
             // At six vertices a quad, the second full panel starts at 12. The small white quad
             // after it, at 18, has the same texture and so shares its run; the search has to look
             // at single quads, not just whole runs.
             b.Rect("white", 0, 0, 1280, 720, solid);
             b.Rect("sprite:circle", 5, 5, 10, 10, solid);
             b.Rect("white", 0, 0, 1280, 720, solid);
             b.Rect("white", 50, 50, 10, 10, solid);
             b.Rect("sprite:circle", 5, 5, 10, 10, solid);
         },
         12},
    };
    for (const Case& c : cases) {
        SpriteBatch batch;
        c.fill(batch);
        EXPECT_EQ(batch.LastCover(1280, 720), c.cover) << c.what;
    }
    ScreenFrame frame;
    frame.Sprites().Rect("white", 0, 0, 1280, 720, solid);
    // Adding a map ends the current sprite layer. What is drawn through Sprites() from here on
    // goes into layer 1, above the map.
    frame.AddMap(MapView{});
    frame.Sprites().Rect("white", 0, 0, 10, 10, solid);
    auto cover = frame.LastCover(1280, 720);
    ASSERT_TRUE(cover.has_value());
    EXPECT_EQ(cover->layer, 0u) << "under the map";
    frame.Sprites().Rect("white", 0, 0, 1280, 720, solid);
    EXPECT_EQ(frame.LastCover(1280, 720)->layer, 1u);
    // Vertices are numbered from zero within each layer: the 10 by 10 quad takes 0 to 5 of layer
    // 1, so the panel starts at 6.
    EXPECT_EQ(frame.LastCover(1280, 720)->firstVertex, 6);
    frame.Clear();
    EXPECT_FALSE(frame.LastCover(1280, 720).has_value());
}

// The painter hands its font picture out and keeps only the glyph boxes: once the holder lets it
// go, texts still lay out exactly as before.
TEST(UiPainterTest, TextsLayOutTheSameAfterTheFontPictureWasHandedOverAndLetGo) {
    UiPainter painter;
    auto picture = painter.FontAtlas();
    ASSERT_TRUE(picture);
    // Every call fills a fresh batch, so any difference between two results can only come from the
    // painter itself.
    auto layout = [&painter] {
        SpriteBatch batch;
        painter.AddText(batch, "Level 3: dig!", 31, TextAnchor::MiddleCenter, {5, 5, 300, 60}, nullptr, {1, 1, 1, 1});
        return batch.Vertices();
    };
    const std::vector<SpriteVertex> held = layout();
    // An empty layout would make the comparison loop below pass without checking anything.
    ASSERT_FALSE(held.empty());
    picture.reset();
    EXPECT_EQ(painter.FontAtlas(), nullptr) << "the painter kept no copy of its own";
    const std::vector<SpriteVertex> after = layout();
    ASSERT_EQ(after.size(), held.size());
    for (size_t i = 0; i < held.size(); ++i) {
        // Exact equality is intended: the same stored boxes go through the same arithmetic, so no
        // tolerance is needed.
        EXPECT_EQ(after[i].x, held[i].x);
        EXPECT_EQ(after[i].u, held[i].u);
        EXPECT_EQ(after[i].v, held[i].v);
    }
}

// The font atlas is mipmapped: a caption drawn at half the baked size or less samples a smaller
// level, so every glyph must stand far enough from the next that the blend never reaches it.
TEST(UiPainterTest, GlyphsInTheFontAtlasStandApartEnoughForTheSmallerLevels) {
    UiPainter painter;
    // Keep this pointer for the whole test. The painter does not hold on to the picture itself,
    // and its width and height are needed below.
    const auto atlas = painter.FontAtlas();
    ASSERT_TRUE(atlas);
    struct Box {
        float x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    // Goes through the printable characters after kFirstChar and stops before 127, the ASCII
    // delete code.
    for (int c = UiPainter::kFirstChar + 1; c < 127; ++c) {
        SpriteBatch batch;
        painter.AddText(batch, std::string(1, static_cast<char>(c)), UiPainter::kBakeSize, TextAnchor::LowerLeft,
                        {0, 0, 100, 100}, nullptr, {1, 1, 1, 1});
        ASSERT_FALSE(batch.Empty()) << static_cast<char>(c);
        // Starts inside out, so the first vertex sets all four sides and later ones only widen the
        // box.
        Box b{1e9f, 1e9f, -1e9f, -1e9f};
        for (const SpriteVertex& v : batch.Vertices()) {
            // Texture coordinates are fractions of the atlas; multiplying by its size turns them
            // into texels, the unit the gap is given in.
            b.x0 = std::min(b.x0, v.u * atlas->width);
            b.x1 = std::max(b.x1, v.u * atlas->width);
            b.y0 = std::min(b.y0, v.v * atlas->height);
            b.y1 = std::max(b.y1, v.v * atlas->height);
        }
        boxes.push_back(b);
    }
    // Two levels down (a quarter of the baked size) at least one clean texel between glyphs.
    const float gap = 6;
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Box &a = boxes[i], &b = boxes[j];
            // Being clear of each other along one axis is enough. If a ends at x = 20, b may start
            // at 26; at 25 the pair passes only if it is 6 texels apart vertically or on the other
            // side.
            bool apart = a.x1 + gap <= b.x0 || b.x1 + gap <= a.x0 || a.y1 + gap <= b.y0 || b.y1 + gap <= a.y0;
            // Box i belongs to character kFirstChar + 1 + i, because the loop that filled the list
            // left out kFirstChar.
            EXPECT_TRUE(apart) << "'" << static_cast<char>(UiPainter::kFirstChar + 1 + i) << "' and '"
                               << static_cast<char>(UiPainter::kFirstChar + 1 + j) << "'";
        }
}

}  // namespace
}  // namespace pg
