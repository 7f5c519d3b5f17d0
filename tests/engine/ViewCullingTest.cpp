// What a frame leaves out: a box is culled only when it lies wholly outside the view, and a point
// light counts for a box only when its range reaches it.
#include <gtest/gtest.h>

#include <utility>

#include "engine/render/ViewCulling.h"

using namespace pg;

namespace {

// A camera at the origin looking along +z, 60 degrees high, 16:9, clipping at 0.3 and 100.
Mat4 ViewProj() {
    CameraView cam;
    cam.position = {0, 0, 0};
    cam.rotation = Quat{};
    cam.farClip = 100;
    return cam.Projection(16.0f / 9.0f) * cam.ViewMatrix();
}

Box Around(Vec3 c, float half) { return {{c.x - half, c.y - half, c.z - half}, {c.x + half, c.y + half, c.z + half}}; }

TEST(ViewCullingTest, OnlyBoxesWhollyOutsideTheViewAreCulled) {
    struct Case {
        const char* what;
        Box box;
        bool outside;
    };
    const Case cases[] = {
        {"ahead", Around({0, 0, 10}, 1), false},
        {"behind", Around({0, 0, -10}, 1), true},
        {"far to the left", Around({-40, 0, 10}, 1), true},
        {"across the left edge", Around({-11, 0, 10}, 2), false},
        {"above the top", Around({0, 30, 10}, 1), true},
        {"beyond the far plane", Around({0, 0, 120}, 1), true},
        {"across the far plane", Around({0, 0, 99}, 3), false},
        {"round the camera", Around({0, 0, 0}, 5), false},
    };
    for (const Case& c : cases) EXPECT_EQ(OutsideView(ViewProj(), c.box), c.outside) << c.what;
}

TEST(ViewCullingTest, AMovedBoxIsCulledWhereItWasMovedTo) {
    const Box local = Around({0, 0, 0}, 1);
    EXPECT_FALSE(OutsideView(ViewProj() * Mat4::TRS({0, 0, 10}, Quat{}, {1, 1, 1}), local));
    EXPECT_TRUE(OutsideView(ViewProj() * Mat4::TRS({0, 0, -10}, Quat{}, {1, 1, 1}), local));
    // Turned half round about y, a box in front of its own origin ends up behind the camera.
    const Box ahead = Around({0, 0, 10}, 1);
    EXPECT_TRUE(OutsideView(ViewProj() * Mat4::TRS({0, 0, 0}, Quat::Euler(0, 180, 0), {1, 1, 1}), ahead));
    const Box world = WorldBox(Mat4::TRS({5, 0, 0}, Quat::Euler(0, 90, 0), {2, 1, 1}), Around({0, 0, 0}, 1));
    EXPECT_NEAR(world.min.x, 4, 1e-4f);
    EXPECT_NEAR(world.max.x, 6, 1e-4f);
    EXPECT_NEAR(world.min.z, -2, 1e-4f) << "the stretched x now runs along z";
    EXPECT_NEAR(world.max.z, 2, 1e-4f);
}

TEST(ViewCullingTest, ALightCountsForTheBoxesItsRangeReaches) {
    const Box box = Around({0, 0, 0}, 1);
    struct Case {
        Vec3 at;
        float range;
        bool reaches;
    };
    for (Case c : {Case{{0, 0, 0}, 0.5f, true}, Case{{3, 0, 0}, 2.5f, true}, Case{{3, 0, 0}, 1.9f, false},
                   Case{{3, 3, 0}, 2.9f, true}, Case{{3, 3, 0}, 2.8f, false}}) {
        PointLightView light;
        light.position = c.at;
        light.range = c.range;
        EXPECT_EQ(LightReaches(light, box), c.reaches) << c.at.x << "," << c.at.y << " range " << c.range;
    }
    EXPECT_FLOAT_EQ(DistanceTo(box, {4, 0, 0}), 3);
    EXPECT_FLOAT_EQ(DistanceTo(box, {0.5f, 0, 0}), 0);
}

// Shaders are compiled for a few counts of lights only; every count up to the most is covered
// by a slot count no smaller, and those beyond the most (or below none) are held to it.
TEST(ViewCulling, LightCountsRoundUpToTheCompiledOnes) {
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 0}, {1, 2}, {2, 2}, {3, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 8}, {40, 8}};
    for (auto [reaching, slots] : cases) EXPECT_EQ(LightSlots(reaching), slots) << reaching << " lights";
    for (int n = 0; n <= SceneView::kMaxPointLights; ++n) EXPECT_GE(LightSlots(n), n);
}

}  // namespace
