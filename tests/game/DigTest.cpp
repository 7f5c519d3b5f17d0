// Digging the terrain and painting the ground under the scoop, and the fresh ground of each load.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "game/levelflow/VehicleManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/terrain/Terrain.h"
#include "game/machines/Digg.h"
#include "game/machines/ExcavatorDiging.h"
#include "game/machines/ExcavatorToolsWorking.h"
#include "game/machines/TextureChanger.h"
#include "game/scenes/GameMapLayout.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/Scenes.h"

using namespace pg;

namespace {

TEST(BrushPlacement, TheBrushsMiddleFallsOnTheDigPointAndThePatchStaysOnTheMap) {
    struct Case {
        const char* what;
        MapGrid grid;
        Vec3 hit;
        int w, h;
        int column, row, x, y, width, height;
    };
    // 513 height samples over 1000 units (one every 1.953 units); 512 weight texels over 1000.
    const MapGrid S = MapGrid::Samples, C = MapGrid::Cells;
    const Case cases[] = {
        // An even brush's middle lies between two samples: samples 113..144 centre on 128.5,
        // the nearest such middle to sample 128 (112 would put it half a sample short).
        {"middle", S, {250, 3, 500}, 32, 32, 128, 256, 113, 241, 32, 32},
        {"between two samples", S, {251, 3, 500}, 32, 32, 129, 256, 113, 241, 32, 32},
        {"far x edge", S, {1000, 0, 500}, 32, 32, 512, 256, 481, 241, 32, 32},
        {"beyond the far x edge", S, {1400, 0, 500}, 32, 32, 512, 256, 481, 241, 32, 32},
        {"negative x", S, {-20, 0, 500}, 32, 32, 0, 256, 0, 241, 32, 32},
        {"near corner", S, {1, 0, 1}, 32, 32, 1, 1, 0, 0, 32, 32},
        {"far z edge", S, {250, 0, 1000}, 32, 32, 128, 512, 113, 481, 32, 32},
        // An odd brush centres on a sample; at the far edge the corner is clamped.
        {"odd brush at the far edge", S, {1000, 0, 1000}, 33, 33, 512, 512, 480, 480, 33, 33},
        {"odd brush in the middle", S, {250, 0, 500}, 33, 31, 128, 256, 112, 241, 33, 31},
        // Larger than the map: only the part on the map.
        {"brush larger than the map", S, {500, 0, 500}, 600, 40, 256, 256, 0, 237, 513, 40},
        // Texels cover cells: the point lies in texel 128, and an even stamp straddles it.
        {"odd stamp on texels", C, {250.9f, 0, 500}, 3, 3, 128, 256, 127, 255, 3, 3},
        {"even stamp on texels", C, {250, 0, 500}, 4, 4, 128, 256, 126, 254, 4, 4},
        {"stamp at the far texel", C, {1000, 0, 1000}, 3, 3, 511, 511, 509, 509, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int res = c.grid == S ? 513 : 512;
        BrushPatch b = PlaceBrush(c.hit, {1000, 600, 1000}, res, res, c.w, c.h, c.grid);
        EXPECT_EQ(b.column, c.column);
        EXPECT_EQ(b.row, c.row);
        EXPECT_EQ(b.x, c.x);
        EXPECT_EQ(b.y, c.y);
        EXPECT_EQ(b.width, c.width);
        EXPECT_EQ(b.height, c.height);
        EXPECT_GE(b.x, 0);
        EXPECT_LE(b.x + b.width, res);
        EXPECT_LE(b.y + b.height, res);
    }
    // A terrain of no size maps everything to the first sample.
    BrushPatch z = PlaceBrush({50, 0, 50}, {0, 10, 0}, 513, 513, 4, 4, S);
    EXPECT_EQ(z.column, 0);
    EXPECT_EQ(z.x, 0);
}

// A 65-sample terrain over 64 units with the digger and the painter on it.
class DigScene : public ::testing::Test {
protected:
    void SetUp() override { Build(); }
    void Build(bool withDigger = true) {
        engine.reset();
        engine = std::make_unique<Engine>();
        ExcavatorDiging::isdigg = false;
        ExcavatorDiging::hitPoint = {};
        // A 4 × 4 brush: alpha 1, except texel (column 3, row 0) at 0 and (0, 1) at 0.5.
        brush = BrushTexture::Solid(4, 4, {1, 1, 1, 1});
        brush->SetPixel(3, 0, {1, 1, 1, 0});
        brush->SetPixel(0, 1, {1, 1, 1, 0.5f});
        SceneManager::Register({51, "Dig", {[this, withDigger](Scene& s) {
                                    ground = s.Create("Ground");
                                    ground->SetTag("terrain");
                                    data = std::make_shared<TerrainData>(65, Vec3{64, 20, 64}, 32, layers);
                                    data->SetHeights(0, 0, HeightGrid(65, 65, 0.5f));
                                    ground->AddComponent<Terrain>()->data = data;
                                    if (!withDigger) return;
                                    digg = ground->AddComponent<Digg>();
                                    digg->DepthofDigg = 0.1f;
                                    digg->DiggTexture = brush;
                                    paint = ground->AddComponent<TextureChanger>();
                                    paint->tex = brush;
                                }}});
        engine->Start(51);
        engine->Step(1.0 / 60);
    }
    void DigAt(Vec3 p, int frames = 1) {
        ExcavatorDiging::hitPoint = p;
        ExcavatorDiging::isdigg = true;
        engine->RunFrames(frames);
        ExcavatorDiging::isdigg = false;
    }
    void TearDown() override {
        ExcavatorDiging::isdigg = false;
        engine.reset();
    }
    double Sum() const { return std::accumulate(data->HeightArray(), data->HeightArray() + 65 * 65, 0.0); }

    int layers = 2;
    std::unique_ptr<Engine> engine;
    std::shared_ptr<BrushTexture> brush;
    std::shared_ptr<TerrainData> data;
    SceneObject* ground = nullptr;
    Digg* digg = nullptr;
    TextureChanger* paint = nullptr;
};

TEST_F(DigScene, EachFrameLowersThePatchByAlphaTimesDepthAndStopsAtTheFloor) {
    data->TakeDirtyHeights();
    LogCapture log;
    DigAt({19.5f, 0, 39.5f});  // the brush's middle on the point: corner (18, 38)
    EXPECT_EQ(log.Count("isdig : True"), 1u);
    EXPECT_EQ(digg->lastPatch.x, 18);
    EXPECT_EQ(digg->lastPatch.y, 38);
    EXPECT_FLOAT_EQ(data->GetHeight(18, 38), 0.4f);
    EXPECT_FLOAT_EQ(data->GetHeight(21, 38), 0.5f);   // alpha 0
    EXPECT_FLOAT_EQ(data->GetHeight(18, 39), 0.45f);  // alpha 0.5: texel (0, 1) is row 39
    EXPECT_FLOAT_EQ(data->GetHeight(21, 41), 0.4f);
    EXPECT_FLOAT_EQ(data->GetHeight(22, 41), 0.5f);   // outside the patch
    EXPECT_FLOAT_EQ(data->GetHeight(18, 42), 0.5f);
    EXPECT_EQ(data->TakeDirtyHeights(), (RectInt{18, 38, 4, 4}));
    // Per frame, not per second; and never below the floor.
    DigAt({19.5f, 0, 39.5f}, 8);
    EXPECT_FLOAT_EQ(data->GetHeight(18, 38), 0.0f);
    EXPECT_NEAR(data->GetHeight(18, 39), 0.05f, 1e-6f);
    DigAt({19.5f, 0, 39.5f}, 3);
    EXPECT_FLOAT_EQ(data->GetHeight(18, 38), 0.0f);
    EXPECT_FLOAT_EQ(data->GetHeight(18, 39), 0.0f);
    // With the scoop out of the ground nothing happens.
    unsigned long v = data->HeightVersion();
    engine->RunFrames(5);
    EXPECT_EQ(data->HeightVersion(), v);
}

TEST_F(DigScene, ACraterStopsAtItsLimitBelowTheFirstGroundAndALaterOneNeverRaisesIt) {
    digg->DiggLimit = 0.15f;
    DigAt({19.5f, 0, 39.5f}, 10);
    EXPECT_FLOAT_EQ(data->GetHeight(18, 38), 0.35f);   // alpha 1: the whole limit
    EXPECT_FLOAT_EQ(data->GetHeight(18, 39), 0.425f);  // alpha 0.5: half of it
    EXPECT_FLOAT_EQ(data->GetHeight(21, 38), 0.5f);    // alpha 0
    // One sample on: its soft texel lands on a sample the first crater took to the floor.
    DigAt({20.5f, 0, 39.5f}, 10);
    EXPECT_FLOAT_EQ(data->GetHeight(19, 39), 0.35f);
    EXPECT_FLOAT_EQ(data->GetHeight(21, 38), 0.35f);
    EXPECT_FLOAT_EQ(data->GetHeight(22, 38), 0.5f);
    EXPECT_FLOAT_EQ(data->GetHeight(18, 39), 0.425f);  // outside the second patch
    // Samples 18..22 by 38..41 but the one never under a full texel: 19 lowered, one by 1.5 only.
    DigExtent e = digg->Extent(0.05f);
    EXPECT_NEAR(e.depth, 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(e.area, 19.0f);
    EXPECT_FLOAT_EQ(digg->Extent(1.6f).area, 18.0f);
}

TEST_F(DigScene, ADepthOfZeroChangesNothingButStillLogs) {
    digg->DepthofDigg = 0;
    double before = Sum();
    LogCapture log;
    DigAt({30, 0, 30}, 4);
    EXPECT_EQ(log.Count("isdig : True"), 4u);
    EXPECT_DOUBLE_EQ(Sum(), before);
}

TEST_F(DigScene, AtTheMapsEdgesTheBrushStaysOnTheMap) {
    DigAt({64, 0, 64});
    EXPECT_EQ(digg->lastPatch.x, 61);
    EXPECT_FLOAT_EQ(data->GetHeight(64, 64), 0.4f);  // the last sample is dug
    DigAt({-5, 0, -5});
    EXPECT_EQ(digg->lastPatch.x, 0);
    EXPECT_FLOAT_EQ(data->GetHeight(0, 0), 0.4f);
}

TEST_F(DigScene, AnOddOrOversizedBrushNeverWritesPastTheMap) {
    digg->DiggTexture = BrushTexture::Solid(5, 5, {1, 1, 1, 1});
    digg->DiggTexture->GetPixels(digg->craterData);
    DigAt({64, 0, 64});
    EXPECT_EQ(digg->lastPatch.x, 60);
    EXPECT_FLOAT_EQ(data->GetHeight(64, 64), 0.4f);
    EXPECT_FLOAT_EQ(data->GetHeight(60, 60), 0.4f);
    EXPECT_FLOAT_EQ(data->GetHeight(59, 60), 0.5f);
    digg->DiggTexture = BrushTexture::Solid(80, 70, {1, 1, 1, 1});
    digg->DiggTexture->GetPixels(digg->craterData);
    DigAt({32, 0, 32});
    EXPECT_EQ(digg->lastPatch.width, 65);
    EXPECT_EQ(digg->lastPatch.height, 65);
    EXPECT_FLOAT_EQ(data->GetHeight(0, 0), 0.4f);
    EXPECT_FLOAT_EQ(data->GetHeight(64, 64), 0.3f);
}

TEST_F(DigScene, DisablingPutsBackTheGroundOfTheFirstRunEveryTime) {
    std::vector<float> original(data->HeightArray(), data->HeightArray() + 65 * 65);
    DigAt({10, 0, 10}, 3);
    ASSERT_NE(std::vector<float>(data->HeightArray(), data->HeightArray() + 65 * 65), original);
    digg->SetEnabled(false);
    EXPECT_EQ(std::vector<float>(data->HeightArray(), data->HeightArray() + 65 * 65), original);
    // Re-enabled, it keeps its first copy: what it puts back is still the first ground.
    digg->SetEnabled(true);
    DigAt({40, 0, 40}, 2);
    digg->SetEnabled(false);
    EXPECT_EQ(std::vector<float>(data->HeightArray(), data->HeightArray() + 65 * 65), original);
    // The painted ground is not put back on disable.
    EXPECT_FLOAT_EQ(data->GetAlphamaps(5, 5, 1, 1).At(0, 0, 1), 3.0f);
}

TEST_F(DigScene, ADiggerDisabledBeforeItFirstRanWritesNothing) {
    Build(false);
    auto* late = ground->AddComponent<Digg>();
    late->SetEnabled(false);
    unsigned long v = data->HeightVersion();
    LogCapture log;
    late->SetEnabled(true);
    late->SetEnabled(false);
    EXPECT_TRUE(log.Contains("ni set hua"));
    EXPECT_EQ(data->HeightVersion(), v);
}

TEST_F(DigScene, PaintingMovesWeightIntoLayerOneUnclampedAndComesBackAtQuit) {
    // The weight map has 32 texels over 64 units: (20, 40) is texel (10, 20), corner (8, 18).
    DigAt({20, 0, 40});
    WeightGrid w = data->GetAlphamaps(8, 18, 4, 4);
    EXPECT_FLOAT_EQ(w.At(0, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(w.At(0, 0, 1), 1.0f);
    EXPECT_FLOAT_EQ(w.At(0, 3, 0), 1.0f);  // alpha 0
    EXPECT_FLOAT_EQ(w.At(0, 3, 1), 0.0f);
    EXPECT_FLOAT_EQ(w.At(1, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ(w.At(1, 0, 1), 0.5f);
    DigAt({20, 0, 40});
    w = data->GetAlphamaps(8, 18, 4, 4);
    EXPECT_FLOAT_EQ(w.At(0, 0, 0), -1.0f);
    EXPECT_FLOAT_EQ(w.At(0, 0, 1), 2.0f);
    EXPECT_FLOAT_EQ(data->GetAlphamaps(12, 18, 1, 1).At(0, 0, 0), 1.0f);  // outside the block
    engine->Shutdown();
    w = data->GetAlphamaps(8, 18, 4, 4);
    EXPECT_FLOAT_EQ(w.At(0, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(w.At(0, 0, 1), 0.0f);
}

TEST_F(DigScene, WithThreeLayersEveryOtherLayerLosesTheAlpha) {
    layers = 3;
    Build();
    DigAt({20, 0, 40});
    WeightGrid w = data->GetAlphamaps(8, 18, 4, 4);
    EXPECT_FLOAT_EQ(w.At(2, 2, 0), 0.0f);
    EXPECT_FLOAT_EQ(w.At(2, 2, 1), 1.0f);
    EXPECT_FLOAT_EQ(w.At(2, 2, 2), -1.0f);
    EXPECT_FLOAT_EQ(w.At(1, 0, 2), -0.5f);
}

// ---------------- the game scene ----------------

TEST(GameMapTest, EveryLoadStartsOnUntouchedGroundAndUnpaintedWeights) {
    auto engine = std::make_unique<Engine>();
    RegisterGameScenes();
    Prefs::SetInt("levelno", 3);
    engine->Start(kGameScene);
    engine->Step(1.0 / 60);
    Terrain* t = Terrain::ActiveTerrain();
    ASSERT_TRUE(t && t->data);
    EXPECT_EQ(&t->Owner(), SceneObject::FindWithTag("terrain"));
    std::shared_ptr<TerrainData> first = t->data;
    std::vector<float> untouched(first->HeightArray(), first->HeightArray() + 513 * 513);
    float paintedBefore = first->GetAlphamaps(200, 200, 1, 1).At(0, 0, 1);
    // Heights within 0..1, the corner at the world origin.
    for (float h : untouched) ASSERT_TRUE(h >= 0 && h <= 1);
    EXPECT_EQ(t->GetTransform().Position(), Vec3{});

    ExcavatorDiging::hitPoint = {100, 5, 100};
    ExcavatorDiging::isdigg = true;
    engine->RunFrames(5);
    ExcavatorDiging::isdigg = false;
    engine->Step(1.0 / 60);
    EXPECT_NE(std::vector<float>(first->HeightArray(), first->HeightArray() + 513 * 513), untouched);
    EXPECT_GT(first->GetAlphamaps(200, 200, 1, 1).At(0, 0, 1), paintedBefore);

    SceneManager::LoadScene(kGameScene);
    engine->Step(1.0 / 60);
    Terrain* again = Terrain::ActiveTerrain();
    ASSERT_TRUE(again && again->data);
    EXPECT_NE(again->data, first);
    EXPECT_EQ(std::vector<float>(again->data->HeightArray(), again->data->HeightArray() + 513 * 513), untouched);
    EXPECT_FLOAT_EQ(again->data->GetAlphamaps(200, 200, 1, 1).At(0, 0, 1), paintedBefore);
    // The old data was put back when its digger was disabled by the unload.
    EXPECT_EQ(std::vector<float>(first->HeightArray(), first->HeightArray() + 513 * 513), untouched);
}

// The map is made once a process and each load gets a copy: a write straight into one load's
// ground (with no digger to put it back) is gone at the next, and the copy is the map MapHeight
// describes, with a track along each level's route.
TEST(GameMapTest, EachLoadGetsItsOwnCopyOfTheUntouchedMap) {
    auto engine = std::make_unique<Engine>();
    RegisterGameScenes();
    Prefs::SetInt("levelno", 1);
    engine->Start(kGameScene);
    engine->Step(1.0 / 60);
    std::shared_ptr<TerrainData> first = Terrain::ActiveTerrain()->data;
    const float step = maplayout::kSize / 512.0f, texel = maplayout::kSize / 512.0f;
    for (int r = 0; r < 513; ++r)
        for (int c = 0; c < 513; ++c)
            ASSERT_FLOAT_EQ(first->GetHeight(c, r), MapHeight(c * step, r * step)) << c << "," << r;
    // Level 1's route runs north from its start; beside it is grass.
    const Vec3 start = LevelStartPoint(1);
    auto weightAt = [&](const TerrainData& d, float x, float z, int layer) {
        return d.GetAlphamaps(static_cast<int>(x / texel), static_cast<int>(z / texel), 1, 1).At(0, 0, layer);
    };
    EXPECT_FLOAT_EQ(weightAt(*first, start.x, start.z + 30, 2), 1.0f);
    EXPECT_FLOAT_EQ(weightAt(*first, start.x + 6, start.z + 30, 0), 1.0f);

    ASSERT_TRUE(first->SetHeights(100, 100, HeightGrid(8, 8, 0.9f)));
    WeightGrid earth(8, 8, maplayout::kLayers);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) earth.At(r, c, 1) = 1.0f;
    ASSERT_TRUE(first->SetAlphamaps(100, 100, earth));
    SceneManager::LoadScene(kGameScene);
    engine->Step(1.0 / 60);
    std::shared_ptr<TerrainData> again = Terrain::ActiveTerrain()->data;
    ASSERT_NE(again, first);
    EXPECT_FLOAT_EQ(again->GetHeight(104, 104), MapHeight(104 * step, 104 * step));
    EXPECT_FLOAT_EQ(again->GetAlphamaps(104, 104, 1, 1).At(0, 0, 1), 0.0f);
    EXPECT_TRUE(again->TakeDirtyHeights().Empty()) << "a fresh copy has nothing to upload twice";
}

// The game's own brush on the plain: held in the ground far longer than a scoop takes, the
// crater is as wide as the bucket, centred under the dig point, and a bucket deep.
TEST(GameMapTest, ACraterIsTheBucketsWidthAndDepthUnderTheDigPoint) {
    auto engine = std::make_unique<Engine>();
    RegisterGameScenes();
    Prefs::SetInt("levelno", 3);
    engine->Start(kGameScene);
    engine->Step(1.0 / 60);
    Digg* digg = SceneObject::FindWithTag("terrain")->GetComponent<Digg>();
    // The real scoop is out of the ground: it would clear the flag in every frame.
    SceneObject::Find("VehicleManager")->transform.GetChild(1)->Owner().SetActive(false);
    const Vec3 at{100.2f, 5, 100.1f};
    ExcavatorDiging::hitPoint = at;
    ExcavatorDiging::isdigg = true;
    engine->RunFrames(400);
    ExcavatorDiging::isdigg = false;
    DigExtent e = digg->Extent(0.05f);
    EXPECT_NEAR(e.depth, maplayout::kBucketDepth, 0.01f);
    const float width = maplayout::kBucketWidth;
    EXPECT_GE(e.area, width * width);
    // Lowered samples lie within the bucket's half width of the point (plus the half sample the
    // grid can be off), and their weighted middle is under it.
    const TerrainData& d = *digg->tData;
    const float step = maplayout::kSampleSpacing;
    double wx = 0, wz = 0, w = 0;
    for (int r = 0; r < d.HeightmapHeight(); ++r)
        for (int c = 0; c < d.HeightmapWidth(); ++c) {
            float low = (digg->saved.At(r, c) - d.GetHeight(c, r)) * d.Size().y;
            if (low <= 0.05f) continue;
            float x = static_cast<float>(c) * step, z = static_cast<float>(r) * step;
            EXPECT_LE(std::fabs(x - at.x), width * 0.5f + step * 0.5f) << c << ", " << r;
            EXPECT_LE(std::fabs(z - at.z), width * 0.5f + step * 0.5f) << c << ", " << r;
            wx += low * x, wz += low * z, w += low;
        }
    ASSERT_GT(w, 0);
    EXPECT_NEAR(wx / w, at.x, step * 0.5f);
    EXPECT_NEAR(wz / w, at.z, step * 0.5f);
    // The floor right under the point is the bucket's depth below the plain.
    float plain = MapHeight(at.x, at.z) * d.Size().y;
    EXPECT_NEAR(Terrain::ActiveTerrain()->SampleHeight(at), plain - maplayout::kBucketDepth, 0.15f);
}

TEST(GameMapTest, ALevelWithoutTheExcavatorDigsNothingAfterALevelLeftWhileDigging) {
    auto engine = std::make_unique<Engine>();
    RegisterGameScenes();
    Prefs::SetInt("levelno", 3);
    engine->Start(kGameScene);
    engine->Step(1.0 / 60);
    ExcavatorDiging::hitPoint = {100, 5, 100};
    ExcavatorDiging::isdigg = true;  // as the scoop leaves it in the last frame in the ground
    Prefs::SetInt("levelno", 1);     // the truck's level: the excavator never runs
    SceneManager::LoadScene(kGameScene);
    engine->Step(1.0 / 60);
    EXPECT_FALSE(ExcavatorDiging::isdigg);
    std::shared_ptr<TerrainData> data = Terrain::ActiveTerrain()->data;
    unsigned long v = data->HeightVersion();
    engine->RunFrames(30);
    EXPECT_EQ(data->HeightVersion(), v);
}

TEST(GameMapTest, FreeModeStartsOnEitherMachineStandingOnTheMap) {
    std::set<int> drawn;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        EngineConfig cfg;
        cfg.seed = seed;
        auto engine = std::make_unique<Engine>(cfg);
        RegisterGameScenes();
        Prefs::SetInt("levelno", 31);
        engine->Start(kGameScene);
        engine->RunSeconds(2.0);
        Time::SetTimeScale(1);  // past the objective's pause
        engine->RunSeconds(2.0);
        int i = VehicleManager::currentVehicleIndex;
        drawn.insert(i);
        SceneObject* m = &SceneObject::Find("VehicleManager")->transform.GetChild(i)->Owner();
        Vec3 p = m->transform.Position();
        float ground = Terrain::ActiveTerrain()->SampleHeight(p);
        EXPECT_NEAR(p.y - ground, 1.05f, 0.1f) << "machine " << i << " at " << p.x << ", " << p.z;
    }
    EXPECT_EQ(drawn, (std::set<int>{0, 1}));
}

}  // namespace

namespace {

// The real excavator in level 3: wherever its scoop goes into the ground within reach, the ray up
// from the scoop meets the ground, not the arm above it nor one of the level's zones.
TEST(GameMapTest, TheScoopFindsTheGroundAllOverTheDigArea) {
    auto engine = std::make_unique<Engine>();
    RegisterGameScenes();
    Prefs::SetInt("levelno", 3);
    engine->Start(kGameScene);
    engine->Step(1.0 / 60);
    SceneObject* ex = &SceneObject::Find("VehicleManager")->transform.GetChild(1)->Owner();
    auto* tools = ex->GetComponent<ExcavatorToolsWorking>();
    // Untouched ground at every pose: the probe itself must not dig.
    SceneObject::FindWithTag("terrain")->GetComponent<Digg>()->DepthofDigg = 0;
    for (float base : {0.0f, -30.0f, 30.0f})
        for (float big : {0.0f, 15.0f, 25.0f})
            for (float small : {20.0f, 50.0f, 80.0f, 110.0f}) {
                SCOPED_TRACE(std::to_string(base) + " / " + std::to_string(big) + " / " + std::to_string(small));
                tools->baseRotate->transform.SetRotation(Quat::Euler(0, base, 0) * Quat::Euler(-90, 0, 0));
                tools->bigArm->transform.SetLocalEulerAngles({0, 0, big});
                tools->smallArm->transform.SetLocalEulerAngles({0, 0, small});
                engine->RunFrames(2);
                Vec3 at = tools->scoopTool->transform.Position();
                float surface = Terrain::ActiveTerrain()->SampleHeight(at);
                if (at.y >= surface - 0.05f) continue;  // this pose stays out of the ground
                EXPECT_TRUE(ExcavatorDiging::isdigg);
                EXPECT_NEAR(ExcavatorDiging::hitPoint.x, at.x, 1e-3f);
                EXPECT_NEAR(ExcavatorDiging::hitPoint.z, at.z, 1e-3f);
            }
}

}  // namespace
