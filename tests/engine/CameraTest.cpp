// Cameras: screen and world mapping, the main camera, the follow camera and smooth damping.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SmoothDamp.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"

using namespace pg;

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::Register({41, "camera", {[this](Scene& s) {
                                    camObj = s.Create("Main Camera");
                                    camObj->SetTag("MainCamera");
                                    cam = camObj->AddComponent<Camera>();
                                    SceneObject* other = s.Create("Other");
                                    other->AddComponent<Camera>();
                                    target = s.Create("Target");
                                }}});
        engine.Start(41);
    }
    Engine engine;
    SceneObject* camObj = nullptr;
    SceneObject* target = nullptr;
    Camera* cam = nullptr;
};

TEST_F(CameraTest, MainIsTheTaggedEnabledCamera) {
    EXPECT_EQ(Camera::Main(), cam);
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    cam->SetEnabled(true);
    EXPECT_EQ(Camera::Main(), cam);
}

TEST_F(CameraTest, ScreenPointsAndRaysAgree) {
    camObj->transform.SetPosition({1, 2, 3});
    camObj->transform.SetEulerAngles({20, 35, 0});
    Ray centre = cam->ScreenPointToRay(Vec2{640, 360});
    EXPECT_LT(Distance(centre.direction, camObj->transform.Forward()), 1e-4f);
    // A point along any ray maps back to its screen point.
    for (Vec2 px : {Vec2{0, 0}, Vec2{1280, 720}, Vec2{100, 600}, Vec2{900, 50}}) {
        Ray r = cam->ScreenPointToRay(px);
        Vec3 world = r.GetPoint(25);
        Vec3 back = cam->WorldToScreenPoint(world);
        EXPECT_NEAR(back.x, px.x, 0.05f);
        EXPECT_NEAR(back.y, px.y, 0.05f);
        EXPECT_GT(back.z, 0);
    }
    // The top edge of the screen is half the field of view above the view axis.
    Ray top = cam->ScreenPointToRay(Vec2{640, 720});
    float angle = std::acos(Dot(top.direction, camObj->transform.Forward())) * kRad2Deg;
    EXPECT_NEAR(angle, 30.0f, 0.01f);
    // Behind the camera reads a negative depth.
    EXPECT_LT(cam->WorldToScreenPoint(camObj->transform.Position() - camObj->transform.Forward()).z, 0);
}

TEST_F(CameraTest, ScreenSizeRefusesNonsense) {
    Camera::SetScreenSize(800, 600);
    Camera::SetScreenSize(0, 600);
    Camera::SetScreenSize(800, -1);
    EXPECT_EQ(Camera::ScreenWidth(), 800);
    EXPECT_EQ(Camera::ScreenHeight(), 600);
    EXPECT_NEAR(cam->Aspect(), 800.0f / 600.0f, 1e-6f);
}

TEST_F(CameraTest, FollowCameraSettlesBehindAndAboveTheTarget) {
    auto* follow = camObj->AddComponent<FollowCamera>();
    target->transform.SetPosition({5, 1, 5});
    target->transform.SetEulerAngles({0, 90, 0});  // facing +x
    follow->SetTarget(&target->transform);
    for (int i = 0; i < 600; ++i) engine.Step(1.0 / 60);
    Vec3 p = camObj->transform.Position();
    EXPECT_NEAR(p.x, 5 - 10, 0.05f);
    EXPECT_NEAR(p.z, 5, 0.05f);
    EXPECT_NEAR(p.y, 1 + 5, 0.05f);
    EXPECT_LT(Distance(camObj->transform.Forward(), (target->transform.Position() - p).Normalized()), 1e-3f);
    // A target that goes away leaves the camera where it stands.
    SceneObject::Destroy(target);
    engine.Step(1.0 / 60);
    EXPECT_EQ(follow->Target(), nullptr);
    engine.Step(1.0 / 60);
    EXPECT_LT(Distance(camObj->transform.Position(), p), 1e-4f);
}

TEST(SmoothDamp, ReachesWithoutOvershootWithinAFewSmoothTimes) {
    float v = 0, x = 0;
    float maxSeen = 0;
    for (int i = 0; i < 60; ++i) {
        x = SmoothDamp(x, 10.0f, v, 0.1f, 1.0f / 60);
        maxSeen = std::max(maxSeen, x);
    }
    EXPECT_NEAR(x, 10.0f, 0.01f);
    EXPECT_LE(maxSeen, 10.0f);
    // Half way after about one smooth time... critically damped: 1 - (1 + 2)e^-2 at t = smoothTime.
    float y = 0, vy = 0;
    for (int i = 0; i < 6; ++i) y = SmoothDamp(y, 1.0f, vy, 0.1f, 1.0f / 60);
    EXPECT_NEAR(y, 1 - 3 * std::exp(-2.0f), 0.02f);
    // Paused time changes nothing.
    float z = 3, vz = 1;
    EXPECT_EQ(SmoothDamp(z, 5.0f, vz, 0.1f, 0.0f), 3.0f);
    EXPECT_EQ(vz, 1.0f);
    // Angles take the short way round.
    float a = 350, va = 0;
    for (int i = 0; i < 120; ++i) a = SmoothDampAngle(a, 10, va, 0.1f, 1.0f / 60);
    EXPECT_NEAR(mathf::Repeat(a, 360), 10, 0.05f);
    EXPECT_GT(a, 300) << "went up through 360, not down through 180";
}

}  // namespace
