// Terrain data, its height-field collider and the brush textures.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/terrain/Terrain.h"

using namespace pg;

namespace {

HeightGrid Filled(int rows, int cols, float v) { return HeightGrid(rows, cols, v); }

}  // namespace

TEST(TerrainDataTest, RectanglesAreRowsAlongZByColumnsAlongXAndOnlyTheirPatchIsDirty) {
    TerrainData d(9, {8, 10, 8}, 4, 2);
    d.TakeDirtyHeights();
    HeightGrid g(2, 3);  // 2 rows, 3 columns
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) g.At(r, c) = 0.1f * static_cast<float>(r * 3 + c);
    ASSERT_TRUE(d.SetHeights(4, 1, g));
    EXPECT_FLOAT_EQ(d.GetHeight(4, 1), 0.0f);
    EXPECT_FLOAT_EQ(d.GetHeight(6, 1), 0.2f);  // column 6, row 1
    EXPECT_FLOAT_EQ(d.GetHeight(4, 2), 0.3f);  // next row is the next z
    EXPECT_FLOAT_EQ(d.GetHeight(3, 1), 0.0f);
    EXPECT_EQ(d.TakeDirtyHeights(), (RectInt{4, 1, 3, 2}));
    EXPECT_TRUE(d.TakeDirtyHeights().Empty());
    // Two writes: the covering rectangle.
    d.SetHeights(0, 0, Filled(1, 1, 0.5f));
    d.SetHeights(7, 5, Filled(2, 2, 0.5f));
    EXPECT_EQ(d.TakeDirtyHeights(), (RectInt{0, 0, 9, 7}));
    HeightGrid back = d.GetHeights(4, 1, 3, 2);
    EXPECT_EQ(back.values, g.values);
}

TEST(TerrainDataTest, HeightsStayWithinZeroToOneAndBadWritesChangeNothing) {
    TerrainData d(5, {4, 10, 4});
    HeightGrid g(1, 3);
    g.At(0, 0) = -0.5f;
    g.At(0, 1) = 1.7f;
    g.At(0, 2) = 0.4f;
    ASSERT_TRUE(d.SetHeights(0, 0, g));
    EXPECT_FLOAT_EQ(d.GetHeight(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(d.GetHeight(1, 0), 1.0f);
    EXPECT_FLOAT_EQ(d.GetHeight(2, 0), 0.4f);

    struct Case {
        const char* what;
        int x, y, rows, cols;
        float value;
    };
    const Case cases[] = {
        {"past the far column", 3, 0, 1, 3, 0.9f},
        {"past the far row", 0, 4, 2, 1, 0.9f},
        {"negative corner", -1, 0, 1, 1, 0.9f},
        {"larger than the map", 0, 0, 6, 6, 0.9f},
        {"non-finite", 0, 0, 1, 1, std::nanf("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        unsigned long before = d.HeightVersion();
        EXPECT_FALSE(d.SetHeights(c.x, c.y, Filled(c.rows, c.cols, c.value)));
        EXPECT_EQ(d.HeightVersion(), before);
        EXPECT_FLOAT_EQ(d.GetHeight(2, 0), 0.4f);
        EXPECT_FLOAT_EQ(d.GetHeight(4, 4), 0.0f);
        EXPECT_TRUE(log.Contains("refused"));
        HeightGrid out;
        if (!std::isnan(c.value)) {
            EXPECT_FALSE(d.GetHeights(c.x, c.y, c.cols, c.rows, out));
            EXPECT_TRUE(out.values.empty());
        }
    }
}

TEST(TerrainDataTest, LayerWeightsAreReadAndWrittenByBlockWithoutClamping) {
    TerrainData d(5, {4, 1, 4}, 6, 3);
    WeightGrid w = d.GetAlphamaps(0, 0, 6, 6);
    EXPECT_FLOAT_EQ(w.At(5, 5, 0), 1.0f);
    EXPECT_FLOAT_EQ(w.At(5, 5, 1), 0.0f);
    WeightGrid b(2, 1, 3);
    b.At(0, 0, 1) = 1.5f;
    b.At(1, 0, 0) = -0.25f;
    ASSERT_TRUE(d.SetAlphamaps(4, 3, b));
    WeightGrid back = d.GetAlphamaps(4, 3, 1, 2);
    EXPECT_FLOAT_EQ(back.At(0, 0, 1), 1.5f);
    EXPECT_FLOAT_EQ(back.At(1, 0, 0), -0.25f);
    EXPECT_FLOAT_EQ(d.GetAlphamaps(4, 5, 1, 1).At(0, 0, 0), 1.0f);  // the row below is untouched
    EXPECT_EQ(d.TakeDirtyAlphamaps(), (RectInt{4, 3, 1, 2}));

    LogCapture log;
    EXPECT_FALSE(d.SetAlphamaps(0, 0, WeightGrid(1, 1, 2)));  // two layers on a three-layer map
    EXPECT_FALSE(d.SetAlphamaps(5, 5, WeightGrid(2, 1, 3)));  // past the far row
    EXPECT_FLOAT_EQ(d.GetAlphamaps(0, 0, 1, 1).At(0, 0, 0), 1.0f);
    EXPECT_EQ(log.Count("refused"), 2u);
}

// Copies and snapshots share memory until a write: whichever side writes, the others keep what
// they had.
TEST(TerrainDataTest, CopiesAndSnapshotsKeepTheirOwnValuesWhicheverSideWrites) {
    TerrainData original(5, {4, 10, 4}, 4, 3);
    original.SetHeights(0, 0, Filled(5, 5, 0.5f));
    auto copy = original.Copy();
    EXPECT_EQ(copy->HeightArray(), original.HeightArray()) << "a copy shares until it writes";
    const TerrainSnapshot heights = copy->SnapshotHeights(), weights = copy->SnapshotAlphamaps();

    ASSERT_TRUE(copy->SetHeights(1, 2, Filled(1, 1, 0.9f)));
    WeightGrid w(1, 1, 3);
    w.At(0, 0, 1) = 1.0f;
    ASSERT_TRUE(copy->SetAlphamaps(3, 3, w));
    EXPECT_FLOAT_EQ(copy->GetHeight(1, 2), 0.9f);
    EXPECT_FLOAT_EQ(original.GetHeight(1, 2), 0.5f);
    EXPECT_FLOAT_EQ(heights.At(2, 1), 0.5f);
    EXPECT_FLOAT_EQ(original.GetAlphamaps(3, 3, 1, 1).At(0, 0, 1), 0.0f);
    EXPECT_FLOAT_EQ(weights.At(3, 3, 0), 1.0f);
    EXPECT_FLOAT_EQ(weights.At(3, 3, 1), 0.0f);

    // The original writing leaves the copy and the snapshot alone too.
    original.SetHeights(0, 0, Filled(1, 1, 0.1f));
    EXPECT_FLOAT_EQ(copy->GetHeight(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(heights.At(0, 0), 0.5f);

    // Put back whole: dirty everywhere, listeners told, the values exactly the snapshot's.
    copy->TakeDirtyHeights();
    copy->TakeDirtyAlphamaps();
    RectInt told;
    copy->AddHeightListener([&told](const RectInt& r) { told = r; });
    const unsigned long hv = copy->HeightVersion(), av = copy->AlphaVersion();
    ASSERT_TRUE(copy->RestoreHeights(heights));
    ASSERT_TRUE(copy->RestoreAlphamaps(weights));
    EXPECT_EQ(told, (RectInt{0, 0, 5, 5}));
    EXPECT_EQ(copy->TakeDirtyHeights(), (RectInt{0, 0, 5, 5}));
    EXPECT_EQ(copy->TakeDirtyAlphamaps(), (RectInt{0, 0, 4, 4}));
    EXPECT_GT(copy->HeightVersion(), hv);
    EXPECT_GT(copy->AlphaVersion(), av);
    EXPECT_EQ(std::vector<float>(copy->HeightArray(), copy->HeightArray() + 25), *heights.blocks[0]);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(std::vector<float>(copy->AlphaRow(r), copy->AlphaRow(r) + 12), std::vector<float>(weights.Row(r), weights.Row(r) + 12));
    // Writing after a restore leaves the snapshot as it was: it can be put back again.
    copy->SetHeights(1, 2, Filled(1, 1, 0.7f));
    EXPECT_FLOAT_EQ(heights.At(2, 1), 0.5f);
}

// Weights are shared in blocks of rows: a stroke across a block edge copies the two blocks it
// touches and no more, and whichever side writes, the other side and a snapshot keep their values.
TEST(TerrainDataTest, WeightWritesCopyOnlyTheBlocksTheyTouchWhicheverSideWrites) {
    constexpr int kB = TerrainData::kAlphaBlockRows, kRes = 3 * kB + kB / 2, kLayers = 3;  // the last block short
    TerrainData original(5, {4, 10, 4}, kRes, kLayers);
    auto stroke = [](int rows, int cols, float layer1) {
        WeightGrid w(rows, cols, kLayers);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) w.At(r, c, 1) = layer1, w.At(r, c, 0) = 1 - layer1;
        return w;
    };
    auto layer1 = [](const TerrainData& d, int row, int col) { return d.AlphaRow(row)[col * kLayers + 1]; };
    auto copy = original.Copy();
    const TerrainSnapshot untouched = original.SnapshotAlphamaps();

    struct Case {
        const char* what;
        bool copyWrites;
        int row, rows;
        float value;
    };
    const Case cases[] = {
        {"the copy, across the first block edge", true, kB - 2, 4, 0.25f},
        {"the original, inside the last, short block", false, 3 * kB + 1, 5, 0.75f},
        {"the copy, on the map's last row", true, kRes - 1, 1, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerrainData& writer = c.copyWrites ? *copy : original;
        const TerrainData& other = c.copyWrites ? original : *copy;
        const float before = layer1(other, c.row, 7);
        ASSERT_TRUE(writer.SetAlphamaps(6, c.row, stroke(c.rows, 3, c.value)));
        for (int r = c.row; r < c.row + c.rows; ++r) {
            EXPECT_FLOAT_EQ(layer1(writer, r, 7), c.value) << r;
            EXPECT_FLOAT_EQ(layer1(other, r, 7), before) << r;
            EXPECT_FLOAT_EQ(untouched.At(r, 7, 1), 0.0f) << r;
            EXPECT_FLOAT_EQ(untouched.At(r, 7, 0), 1.0f) << r;
        }
        // Columns beside the stroke in its rows keep what they had on both sides.
        EXPECT_FLOAT_EQ(layer1(writer, c.row, 5), layer1(other, c.row, 5));
        EXPECT_FLOAT_EQ(layer1(writer, c.row, 9), layer1(other, c.row, 9));
    }
    // Rows no stroke reached are still one and the same memory; the written blocks are not.
    EXPECT_EQ(copy->AlphaRow(2 * kB + 5), original.AlphaRow(2 * kB + 5));
    EXPECT_NE(copy->AlphaRow(kB - 1), original.AlphaRow(kB - 1));
    EXPECT_NE(copy->AlphaRow(kB), original.AlphaRow(kB));
    EXPECT_NE(copy->AlphaRow(3 * kB), original.AlphaRow(3 * kB));

    // Put back: every row as the snapshot had it, on both sides.
    ASSERT_TRUE(copy->RestoreAlphamaps(untouched));
    ASSERT_TRUE(original.RestoreAlphamaps(untouched));
    for (const TerrainData* d : {copy.get(), &original})
        for (int r = 0; r < kRes; ++r)
            ASSERT_EQ(std::vector<float>(d->AlphaRow(r), d->AlphaRow(r) + kRes * kLayers),
                      std::vector<float>(untouched.Row(r), untouched.Row(r) + kRes * kLayers))
                << r;
    // A write after the restore leaves the snapshot as it was.
    ASSERT_TRUE(copy->SetAlphamaps(0, 0, stroke(1, 1, 1.0f)));
    EXPECT_FLOAT_EQ(untouched.At(0, 0, 1), 0.0f);
    EXPECT_FLOAT_EQ(original.GetAlphamaps(0, 0, 1, 1).At(0, 0, 1), 0.0f);
}

TEST(TerrainDataTest, ASnapshotOfAnotherShapeIsRefusedAndAnEmptyOneChangesNothing) {
    TerrainData d(5, {4, 10, 4}, 4, 3);
    d.SetHeights(0, 0, Filled(1, 1, 0.3f));
    const TerrainData smaller(3, {4, 10, 4}, 4, 2);
    LogCapture log;
    const unsigned long hv = d.HeightVersion(), av = d.AlphaVersion();
    EXPECT_FALSE(d.RestoreHeights(smaller.SnapshotHeights()));
    EXPECT_FALSE(d.RestoreAlphamaps(smaller.SnapshotAlphamaps()));  // two layers on a three-layer map
    EXPECT_EQ(log.Count("refused"), 2u);
    // The right shape on the outside with a block missing or of the wrong size inside.
    TerrainSnapshot torn = d.SnapshotAlphamaps();
    torn.blocks.push_back(torn.blocks.back());
    TerrainSnapshot shortBlock = d.SnapshotHeights();
    shortBlock.blocks[0] = std::make_shared<const std::vector<float>>(24, 0.5f);
    EXPECT_FALSE(d.RestoreAlphamaps(torn));
    EXPECT_FALSE(d.RestoreHeights(shortBlock));
    EXPECT_EQ(log.Count("refused"), 4u);
    EXPECT_TRUE(d.RestoreHeights(TerrainSnapshot{}));
    EXPECT_TRUE(d.RestoreAlphamaps(TerrainSnapshot{}));
    EXPECT_EQ(d.HeightVersion(), hv);
    EXPECT_EQ(d.AlphaVersion(), av);
    EXPECT_FLOAT_EQ(d.GetHeight(0, 0), 0.3f);
}

TEST(BrushTextureTest, CraterIsFullInTheMiddleAndFallsToNothingAtTheRim) {
    auto t = BrushTexture::Crater(32, 32);
    std::vector<Color> px = t->GetPixels();
    ASSERT_EQ(px.size(), 32u * 32u);
    EXPECT_FLOAT_EQ(px[16 * 32 + 16].a, 1.0f);
    EXPECT_FLOAT_EQ(px[0].a, 0.0f);
    EXPECT_FLOAT_EQ(px[31 * 32 + 31].a, 0.0f);
    // Symmetric, and falling steadily outward along a row.
    EXPECT_FLOAT_EQ(px[16 * 32 + 2].a, px[15 * 32 + 29].a);
    for (int x = 17; x < 31; ++x) EXPECT_LE(px[16 * 32 + x + 1].a, px[16 * 32 + x].a);

    BrushTexture locked(4, 4, false);
    LogCapture log;
    std::vector<Color> out{Color{}};
    EXPECT_FALSE(locked.GetPixels(out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(log.Contains("not readable"));
}

// A terrain in a scene of its own, with bodies on it.
class TerrainColliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Engine>();
        SceneManager::Register({41, "TerrainScene", {[this](Scene& s) {
                                    SceneObject* t = s.Create("Ground");
                                    t->SetTag("terrain");
                                    data = std::make_shared<TerrainData>(65, Vec3{64, 20, 64}, 8, 2);
                                    data->SetHeights(0, 0, HeightGrid(65, 65, 0.25f));
                                    terrain = t->AddComponent<Terrain>();
                                    terrain->data = data;
                                    collider = t->AddComponent<TerrainCollider>();
                                    collider->SetTerrainData(data);
                                }}});
        engine->Start(41);
        engine->Step(1.0 / 60);
    }

    SceneObject* Crate(Vec3 at) {
        SceneObject* c = SceneManager::ActiveScene()->Create("Crate");
        c->transform.SetPosition(at);
        c->AddComponent<RigidBody>()->SetMass(100);
        c->AddComponent<BoxCollider>();
        return c;
    }

    std::unique_ptr<Engine> engine;
    std::shared_ptr<TerrainData> data;
    Terrain* terrain = nullptr;
    TerrainCollider* collider = nullptr;
};

TEST_F(TerrainColliderTest, RaysMeetTheSurfaceFromAboveAndFromBelowWithTheCornerAtTheOrigin) {
    // A slope along x: height = x / 64 of the range.
    HeightGrid g(65, 65);
    for (int r = 0; r < 65; ++r)
        for (int c = 0; c < 65; ++c) g.At(r, c) = 0.1f + 0.5f * static_cast<float>(c) / 64.0f;
    data->SetHeights(0, 0, g);
    struct Case {
        float x, z;
    };
    for (Case c : {Case{0.5f, 0.5f}, Case{10.25f, 50.0f}, Case{63.5f, 3.0f}, Case{32.0f, 32.0f}}) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.z));
        float want = 20.0f * (0.1f + 0.5f * c.x / 64.0f);
        EXPECT_NEAR(terrain->SampleHeight({c.x, 0, c.z}), want, 1e-3f);
        RaycastHit down, up;
        ASSERT_TRUE(Physics::Raycast({c.x, 50, c.z}, Vec3::Down(), down));
        EXPECT_NEAR(down.point.y, want, 1e-3f);
        EXPECT_EQ(down.collider, collider);
        ASSERT_TRUE(Physics::Raycast({c.x, -5, c.z}, Vec3::Up(), up));
        EXPECT_NEAR(up.point.y, want, 1e-3f);
        EXPECT_EQ(&up.collider->Owner(), &terrain->Owner());
    }
    // Off the map there is no ground.
    EXPECT_FALSE(Physics::Raycast({-1, 50, 10}, Vec3::Down()));
    EXPECT_FALSE(Physics::Raycast({10, 50, 64.5f}, Vec3::Down()));
}

TEST_F(TerrainColliderTest, AnEditIsSeenAtOnceAndRestingBodiesFollowIt) {
    SceneObject* a = Crate({20, 5.6f, 20});
    SceneObject* b = Crate({40, 5.6f, 40});
    engine->RunSeconds(4.0);
    ASSERT_NEAR(a->transform.Position().y, 5.5f, 0.05f);
    auto* bodyA = a->GetComponent<RigidBody>();
    auto* bodyB = b->GetComponent<RigidBody>();
    // Both at rest and asleep, as resting bodies end up.
    bodyA->Sleep();
    bodyB->Sleep();
    engine->Step(1.0 / 60);
    ASSERT_TRUE(bodyA->IsSleeping());
    ASSERT_TRUE(bodyB->IsSleeping());

    // Lower a patch under a, a little.
    data->SetHeights(16, 16, HeightGrid(10, 10, 0.2f));
    EXPECT_EQ(collider->RefreshCount(), 1u);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({23, 10, 23}, Vec3::Down(), hit));
    EXPECT_NEAR(hit.point.y, 4.0f, 1e-3f);
    EXPECT_FALSE(bodyA->IsSleeping());
    EXPECT_TRUE(bodyB->IsSleeping());  // far from the patch: left asleep
    engine->RunSeconds(2.0);
    EXPECT_NEAR(a->transform.Position().y, 4.5f, 0.05f) << "the crate hovers over the lowered patch";

    // Raise a patch under b while it sleeps: it must be pushed up, not left inside the ground.
    data->SetHeights(36, 36, HeightGrid(10, 10, 0.26f));
    EXPECT_FALSE(bodyB->IsSleeping());
    engine->RunSeconds(2.0);
    EXPECT_NEAR(b->transform.Position().y, 5.7f, 0.05f);
}

// A write into heights shared with a snapshot moves them; the collider reads the new place, and
// the old one again once the snapshot is put back.
TEST_F(TerrainColliderTest, TheColliderFollowsHeightsThatAWriteMoved) {
    const TerrainSnapshot flat = data->SnapshotHeights();
    const float* before = data->HeightArray();
    data->SetHeights(16, 16, HeightGrid(10, 10, 0.5f));
    ASSERT_NE(data->HeightArray(), before) << "the write copied the shared heights away";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({20, 30, 20}, Vec3::Down(), hit));
    EXPECT_NEAR(hit.point.y, 10.0f, 1e-3f);
    ASSERT_TRUE(data->RestoreHeights(flat));
    ASSERT_TRUE(Physics::Raycast({20, 30, 20}, Vec3::Down(), hit));
    EXPECT_NEAR(hit.point.y, 5.0f, 1e-3f);
    // Moved while the collider was off: it reads the new place when it comes back.
    collider->Owner().SetActive(false);
    data->SetHeights(16, 16, HeightGrid(10, 10, 0.4f));
    collider->Owner().SetActive(true);
    engine->Step(1.0 / 60);
    ASSERT_TRUE(Physics::Raycast({20, 30, 20}, Vec3::Down(), hit));
    EXPECT_NEAR(hit.point.y, 8.0f, 1e-3f);
}

namespace {
class TriggerLog : public Component {
    PG_COMPONENT(TriggerLog)
public:
    int enters = 0, stays = 0, exits = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerStay(Collider&) override { ++stays; }
    void OnTriggerExit(Collider&) override { ++exits; }
};
}  // namespace

TEST_F(TerrainColliderTest, ATriggerCarriedIntoTheGroundAndOutReportsBoth) {
    SceneObject* carrier = SceneManager::ActiveScene()->Create("Carrier");
    carrier->transform.SetPosition({20, 9, 20});
    carrier->AddComponent<RigidBody>()->SetKinematic(true);
    SceneObject* scoop = SceneManager::ActiveScene()->Create("Scoop", carrier);
    scoop->AddComponent<BoxCollider>()->SetTrigger(true);
    auto* log = scoop->AddComponent<TriggerLog>();
    engine->RunFrames(3);
    EXPECT_EQ(log->enters, 0);
    carrier->transform.SetPosition({20, 4.8f, 20});
    engine->RunFrames(3);
    EXPECT_EQ(log->enters, 1);
    carrier->transform.SetPosition({20, 9, 20});
    engine->RunFrames(3);
    EXPECT_EQ(log->exits, 1);
}

// The ground at 5 m; a one-metre trigger on a kinematic carrier, moved through a script of
// heights (and ground edits), counting what it reports.
TEST_F(TerrainColliderTest, TriggersTouchingTheGroundReportEnterStayAndExit) {
    struct Move {
        float carrierY;
        float groundUnder = -1;  // >= 0: the patch under the trigger is set to this height first
        int frames = 3;
    };
    struct Case {
        const char* what;
        bool sphere;
        std::vector<Move> moves;
        int enters, exits;
        int minStays;
        // Turned about y, over ground raised 1.5 m from x 22 and z 21 on: the box's bounds reach
        // into the slope up to the raised corner before the box itself does.
        float yaw = 0;
        float x = 20, z = 20;
    };
    const Case cases[] = {
        {"a box lowered in, resting there, lifted out", false, {{9}, {4.8f, -1, 60}, {9}}, 1, 1, 40},
        {"a box pushed down until it is wholly below the surface", false, {{9}, {4.8f}, {2.0f}}, 1, 1, 1},
        {"a box hovering while the ground is raised into it and lowered again", false,
         {{5.8f}, {5.8f, 0.3f}, {5.8f, 0.25f}}, 1, 1, 1},
        {"a box a hair above the ground", false, {{5.52f, -1, 10}}, 0, 0, 0},
        {"a sphere lowered in and lifted out", true, {{9}, {4.8f}, {9}}, 1, 1, 1},
        {"a turned box beside a slope its bounds reach into", false, {{6.0f, -1, 10}}, 0, 0, 0, 45, 21.2f, 20.2f},
        {"a turned box whose corner reaches into the slope", false, {{6.0f, -1, 10}}, 1, 0, 1, 45, 21.5f, 20.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data->SetHeights(0, 0, HeightGrid(65, 65, 0.25f));
        if (c.yaw != 0) data->SetHeights(22, 21, HeightGrid(10, 10, 0.325f));
        SceneObject* carrier = SceneManager::ActiveScene()->Create("Carrier");
        carrier->transform.SetPosition({c.x, 9, c.z});
        carrier->transform.SetEulerAngles({0, c.yaw, 0});
        carrier->AddComponent<RigidBody>()->SetKinematic(true);
        SceneObject* scoop = SceneManager::ActiveScene()->Create("Scoop", carrier);
        if (c.sphere)
            scoop->AddComponent<SphereCollider>()->SetTrigger(true);
        else
            scoop->AddComponent<BoxCollider>()->SetTrigger(true);
        auto* log = scoop->AddComponent<TriggerLog>();
        engine->RunFrames(2);
        for (const Move& m : c.moves) {
            if (m.groundUnder >= 0) data->SetHeights(18, 18, HeightGrid(5, 5, m.groundUnder));
            carrier->transform.SetPosition({c.x, m.carrierY, c.z});
            engine->RunFrames(m.frames);
        }
        EXPECT_EQ(log->enters, c.enters);
        EXPECT_EQ(log->exits, c.exits);
        EXPECT_GE(log->stays, c.minStays);
        SceneObject::Destroy(carrier);
        engine->RunFrames(1);
    }
}
