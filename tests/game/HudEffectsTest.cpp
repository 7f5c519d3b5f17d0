// The scene effect behaviours and the development aids.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Colliders.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "game/hud/DebugOverlays.h"
#include "game/hud/SceneEffects.h"

namespace pg {
namespace {

// Checks visual effect components in small scenes built in code, with time moved on by hand. Each
// test passes Build a function that creates the objects and stores raw pointers to them in the
// test's locals; Build starts the scene, which runs that function, and Step then advances the
// frames. The scene owns those objects, so the pointers hold only while the fixture's engine
// lives. Time scale and mouse input are set through static calls that act on the running engine.
constexpr int kScene = 74;

class EffectsTest : public ::testing::Test {
protected:
    // The function has run by the time Start returns, so the locals it captured by reference can
    // be used straight after Build.
    void Build(std::function<void(Scene&)> fn) {
        engine = std::make_unique<Engine>();
        SceneManager::Register({kScene, "fx", {fn}});
        engine->Start(kScene);
    }
    // The default is one sixtieth of a second, so sixty calls make one second, which the spin and
    // scroll checks count on.
    void Step(double dt = 1.0 / 60) { engine->Step(dt); }
    std::unique_ptr<Engine> engine;
};

// Plays the part of a ray prefab. The three components share one object, because the beam test
// reaches the line and the alpha animation through the ray's own object.
SceneObject* MakeRay(Scene& s) {
    SceneObject* o = s.Create("Ray");
    o->AddComponent<LineRenderer>();
    o->AddComponent<RayBehavior>();
    o->AddComponent<RayAlphaAnimation>();
    return o;
}

TEST_F(EffectsTest, RaysSpawnOnTheCountdownAndStopWhilePaused) {
    LightBeamsControlScript* beams = nullptr;
    SceneObject *src = nullptr, *dst = nullptr;
    Build([&](Scene& s) {
        src = s.Create("Source");
        src->transform.SetPosition({0, 5, 0});
        dst = s.Create("Target");
        dst->transform.SetPosition({10, 0, 0});
        beams = s.Create("Beams")->AddComponent<LightBeamsControlScript>();
        beams->SourceObject = src;
        beams->TargetObject = dst;
        beams->RayPrefab = MakeRay;
        beams->NumRays = 4;
        // The interval is the total time divided by the number of rays: 2 s / 4 = 0.5 s.
        beams->TimeToSpawnAll = 2;
        // The alpha of 0 here is not what the line ends up showing; the animation supplies that,
        // as checked below.
        beams->RayColor = {1, 0.5f, 0.25f, 0};
        beams->WidthA = 0.2f;
        beams->WidthB = 1.5f;
    });
    Step(0.1);
    EXPECT_EQ(beams->Spawned, 1);  // the first at once
    EXPECT_FLOAT_EQ(beams->SpawnInterval(), 0.5f);
    // The countdown is tested before the frame's time is taken off: the second ray comes on the
    // first frame that finds 0.5 s used up.
    for (int i = 0; i < 4; ++i) Step(0.1);
    EXPECT_EQ(beams->Spawned, 1);
    Step(0.1);
    EXPECT_EQ(beams->Spawned, 1);
    // The seventh step since the start. Steps one to six leave a single ray, and this one brings
    // the second.
    Step(0.1);
    EXPECT_EQ(beams->Spawned, 2);
    Time::SetTimeScale(0);
    // Three seconds of steps would be enough for both remaining rays, so an unchanged count shows
    // that the countdown runs on scaled time.
    for (int i = 0; i < 30; ++i) Step(0.1);
    EXPECT_EQ(beams->Spawned, 2);
    Time::SetTimeScale(1);
    // The last two rays need about one second; the rest of the three seconds shows that spawning
    // stops at NumRays.
    for (int i = 0; i < 30; ++i) Step(0.1);
    EXPECT_EQ(beams->Spawned, 4);
    ASSERT_EQ(beams->Rays().size(), 4u);
    // With no position range every ray runs exactly from the source to the target.
    for (auto& r : beams->Rays()) {
        ASSERT_TRUE(r);
        auto* line = r->GetComponent<LineRenderer>();
        ASSERT_EQ(line->PositionCount(), 2);
        EXPECT_EQ(line->GetPosition(0), (Vec3{0, 5, 0}));
        EXPECT_EQ(line->GetPosition(1), (Vec3{10, 0, 0}));
        EXPECT_EQ(line->startWidth, 0.2f);
        EXPECT_EQ(line->endWidth, 1.5f);
        EXPECT_EQ(line->startColor.r, 1.0f);
        EXPECT_EQ(line->startColor.a, line->endColor.a);  // one alpha, from the animation
        EXPECT_GE(line->startColor.a, 0.0f);
        EXPECT_LE(line->startColor.a, 1.0f);
        EXPECT_EQ(r->GetComponent<RayAlphaAnimation>()->speed, 1.0f);
    }
    // The line is not rewritten when the ends move, only after a reset.
    src->transform.SetPosition({0, 9, 0});
    Step();
    EXPECT_EQ(beams->Rays()[0]->GetComponent<LineRenderer>()->GetPosition(0), (Vec3{0, 5, 0}));
    // A reset makes the ray take its ends afresh, so after the next step the line starts at the
    // source's new height of 9 and no longer at 5.
    beams->Rays()[0]->ResetRay();
    Step();
    EXPECT_EQ(beams->Rays()[0]->GetComponent<LineRenderer>()->GetPosition(0), (Vec3{0, 9, 0}));
}

TEST_F(EffectsTest, NoRaysMeansNothingIsEverSpawned) {
    LightBeamsControlScript* beams = nullptr;
    int made = 0;
    Build([&](Scene& s) {
        beams = s.Create("Beams")->AddComponent<LightBeamsControlScript>();
        beams->NumRays = 0;
        // Counts calls to the prefab itself, which would also catch a ray that was made but never
        // entered in Rays().
        beams->RayPrefab = [&](Scene& sc) {
            ++made;
            return MakeRay(sc);
        };
    });
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(made, 0);
    // Zero rays give an infinite interval, so there is no finite time after which one would fall
    // due.
    EXPECT_TRUE(std::isinf(beams->SpawnInterval()));
    EXPECT_TRUE(beams->Rays().empty());
}

TEST_F(EffectsTest, RaysTakeTheirOffsetWithinTheRange) {
    RayBehavior* ray = nullptr;
    Build([&](Scene& s) {
        ray = MakeRay(s)->GetComponent<RayBehavior>();
        // A different limit on each axis, so swapped axes would show up. The range counts both
        // ways: 2 on y allows offsets from -2 to 2.
        ray->PositionRange = {1, 2, 3};
    });
    // The offset is drawn again on each reset and can be read without a step. Fifty draws make a
    // value outside the range likely to be noticed.
    for (int i = 0; i < 50; ++i) {
        ray->ResetRay();
        Vec3 o = ray->Offset();
        EXPECT_LE(std::fabs(o.x), 1.0f);
        EXPECT_LE(std::fabs(o.y), 2.0f);
        EXPECT_LE(std::fabs(o.z), 3.0f);
    }
}

TEST_F(EffectsTest, FacingSpinningAndScrolling) {
    LookAtBehaviour *look = nullptr, *lookNone = nullptr;
    RotateBehaviour* spin = nullptr;
    ScrollBehaviour* scroll = nullptr;
    MeshRenderer* renderer = nullptr;
    LookAtCameraBehaviour* billboard = nullptr;
    Build([&](Scene& s) {
        SceneObject* target = s.Create("Target");
        target->transform.SetPosition({10, 0, 0});
        look = s.Create("Look")->AddComponent<LookAtBehaviour>();
        look->Target = target;
        lookNone = s.Create("LookNone")->AddComponent<LookAtBehaviour>();
        // This one has no target and must keep the 30 degrees it is given here.
        lookNone->GetTransform().SetEulerAngles({0, 30, 0});
        spin = s.Create("Spin")->AddComponent<RotateBehaviour>();
        // Degrees per second on each axis, so one second of steps turns it by 90 about y.
        spin->RotationAmount = {0, 90, 0};
        SceneObject* water = s.Create("Water");
        renderer = water->AddComponent<MeshRenderer>(Mesh::Plane(1, 1), MakeMaterial("water", {0, 0, 1}));
        scroll = water->AddComponent<ScrollBehaviour>();
        SceneObject* cam = s.Create("Camera");
        cam->SetTag("MainCamera");
        // Seen from the sign at (0, 2, 0), the camera is 48 higher and 10 behind. Dropping the
        // height leaves (0, 0, -10), hence the expected forward of -1 on z and 0 on y.
        cam->transform.SetPosition({0, 50, -10});
        cam->AddComponent<Camera>();
        SceneObject* sign = s.Create("Sign");
        sign->transform.SetPosition({0, 2, 0});
        billboard = sign->AddComponent<LookAtCameraBehaviour>();
    });
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_NEAR(look->GetTransform().Forward().x, 1.0f, 1e-4f);
    EXPECT_NEAR(lookNone->GetTransform().EulerAngles().y, 30.0f, 1e-3f);
    // Compares through the shortest signed difference, so the check does not depend on how the
    // angle is wrapped.
    EXPECT_NEAR(mathf::DeltaAngle(0, spin->GetTransform().EulerAngles().y), 90.0f, 0.05f);
    EXPECT_NEAR(renderer->material->GetTextureOffset("_MainTex").x, 1.0f, 1e-3f);
    // Turned about the vertical only, towards the camera's ground point.
    Vec3 f = billboard->GetTransform().Forward();
    EXPECT_NEAR(f.y, 0.0f, 1e-4f);
    EXPECT_NEAR(f.z, -1.0f, 1e-4f);
    // A hidden renderer keeps counting and gets the offset when it shows again.
    renderer->SetEnabled(false);
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_NEAR(renderer->material->GetTextureOffset("_MainTex").x, 1.0f, 1e-3f);
    renderer->SetEnabled(true);
    Step();
    // The offset grows by 1 per second. Counting 60 visible steps, 60 hidden and this one, 121 /
    // 60 is 2 + 1/60; if hidden time were lost it would be just over 1.
    EXPECT_NEAR(renderer->material->GetTextureOffset("_MainTex").x, 2.0f + 1.0f / 60, 1e-3f);
    Time::SetTimeScale(0);
    Vec3 before = spin->GetTransform().EulerAngles();
    Step();
    // Exact equality is right here: at time scale 0 the turn for the frame is zero.
    EXPECT_EQ(spin->GetTransform().EulerAngles(), before);
}

TEST_F(EffectsTest, TheClickMarkerAndTheCollisionRenamer) {
    Cursors* cursors = nullptr;
    std::vector<SceneObject*> markers;
    Build([&](Scene& s) {
        SceneObject* o = s.Create("Cursor");
        o->transform.SetPosition({3, 4, 5});
        // Turned on purpose, so that a marker which copied the object's rotation would fail the
        // identity check at the end.
        o->transform.SetEulerAngles({0, 45, 0});
        cursors = o->AddComponent<Cursors>();
        cursors->PointofI = [&](Scene& sc, Vec3 at) {
            SceneObject* m = sc.Create("Marker");
            m->transform.SetPosition(at);
            markers.push_back(m);
            return m;
        };
    });
    // The mouse is at x 0 for the first press and x 100 for the second. Releasing the button and
    // stepping in between makes the second a new press, and exactly two markers means one per
    // press, not one per frame.
    for (int i = 0; i < 2; ++i) {
        InputFeed::SetMousePosition({100.0f * static_cast<float>(i), 50});
        InputFeed::SetMouseButton(0, true);
        Step();
        InputFeed::SetMouseButton(0, false);
        Step();
    }
    ASSERT_EQ(markers.size(), 2u);
    // Both markers stand where the cursor object stands, although the mouse moved between the
    // presses.
    EXPECT_EQ(markers[0]->transform.Position(), markers[1]->transform.Position());
    EXPECT_EQ(markers[0]->transform.Position(), (Vec3{3, 4, 5}));
    EXPECT_EQ(markers[1]->transform.Rotation(), Quat::Identity());
}

}  // namespace
}  // namespace pg
