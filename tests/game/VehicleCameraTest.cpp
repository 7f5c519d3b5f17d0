// The game camera's views, the camera button's cycle and the orbit camera's limits.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualAxes.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "game/levelflow/EventManager.h"
#include "game/scenes/Build.h"
#include "game/scenes/GameSceneParts.h"
#include "game/vehicle/CameraControler.h"
#include "game/vehicle/CameraDefault.h"

using namespace pg;

namespace {

// Builds a small scene with one machine that has camera view points and one that has none, then
// checks which camera shows and how the orbit camera moves. Raising SwitchVehicleControlsEvent
// picks the machine, and a ChangeCamera press goes one view on. The follow camera shows views 0
// and 1 and the orbit camera shows view 2, a rule that ExpectView keeps in one place. Input for
// the orbit camera is held or fed first and takes effect when the engine steps.
class VehicleCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Engine>();
        // Start runs this callback, so the scene has to be registered first; machine and bare are
        // filled in there, and the lookups below need the objects it builds.
        SceneManager::Register({64, "cams", {[this](Scene& s) {
                                    machine = Point(s, nullptr, "Truck", {0, 1, 0});
                                    AddMachineViewPoints(s, machine, 1.0f);
                                    bare = Point(s, nullptr, "Bare", {5, 0, 0});
                                    BuildDrivingAndCameras(s);
                                }}});
        engine->Start(64);
        SceneObject* cam = SceneObject::FindWithTag("MainCamera");
        follow = cam->GetComponent<FollowCamera>();
        orbit = cam->GetComponent<CameraDefault>();
        controler = cam->GetComponent<CameraControler>();
        engine->Step(1.0 / 60);
    }
    void TearDown() override {
        engine.reset();
    }
    // Children 0 and 1 of campos serve views 0 and 1. The result of Find is used unchecked, so
    // this works for machine but not for bare, which has no campos.
    Transform* Campos(int i) { return machine->transform.Find("campos")->GetChild(i); }
    void ExpectView(int view) {
        if (view <= 1) {
            EXPECT_TRUE(follow->Enabled());
            EXPECT_FALSE(orbit->Enabled());
            EXPECT_EQ(follow->Target(), Campos(view));
        } else {
            EXPECT_FALSE(follow->Enabled());
            EXPECT_TRUE(orbit->Enabled());
        }
        // Checked in view 2 as well: the disabled follow camera holds the far view's 10 and 5
        // there, and only view 1 has the close 1 and 0.1.
        EXPECT_EQ(follow->distance, view == 1 ? 1.0f : 10.0f);
        EXPECT_EQ(follow->height, view == 1 ? 0.1f : 5.0f);
    }

    std::unique_ptr<Engine> engine;
    SceneObject* machine = nullptr;
    SceneObject* bare = nullptr;
    FollowCamera* follow = nullptr;
    CameraDefault* orbit = nullptr;
    CameraControler* controler = nullptr;
};

TEST_F(VehicleCameraTest, ActivationShowsTheFarViewAndPointsTheOrbitCamera) {
    LogCapture log;
    EventManager::SwitchVehicleControlsEvent.Raise(machine);
    ExpectView(0);
    EXPECT_EQ(orbit->TargetLookAt(), Campos(0));
    EXPECT_TRUE(log.Contains("player name : Truck"));
}

TEST_F(VehicleCameraTest, ButtonCyclesFromWhereItWasLeft) {
    EventManager::SwitchVehicleControlsEvent.Raise(machine);
    for (int expected : {1, 2, 0}) {
        controler->ChangeCamera();
        ExpectView(expected);
    }
    // View 1, then an activation: view 0 shows, but the next press goes on to 2.
    controler->ChangeCamera();
    EventManager::SwitchVehicleControlsEvent.Raise(machine);
    ExpectView(0);
    EXPECT_EQ(controler->count, 1);
    controler->ChangeCamera();
    ExpectView(2);
}

TEST_F(VehicleCameraTest, MachineWithoutCamposChangesNothingAfterTheLogLine) {
    EventManager::SwitchVehicleControlsEvent.Raise(machine);
    controler->ChangeCamera();  // view 1
    LogCapture log;
    EventManager::SwitchVehicleControlsEvent.Raise(bare);
    EXPECT_TRUE(log.Contains("player name : Bare"));
    ExpectView(1);
    EXPECT_EQ(orbit->TargetLookAt(), Campos(0));
}

TEST(ClampAngle, WrapsOnceThenClamps) {
    struct Case {
        float angle, expected;
    };
    // Whole turns come off before the limits apply: 1090 loses three turns and gives 10, 400 loses
    // one and gives 40. Exactly 360 keeps its turn and is cut to 80, not turned into 0.
    for (Case c : {Case{400, 40}, Case{-400, -40}, Case{100, 80}, Case{10, 10}, Case{-50, -40}, Case{1090, 10},
                   Case{360, 80}})
        EXPECT_EQ(CameraDefault::ClampAngle(c.angle, -40, 80), c.expected) << c.angle;
}

TEST_F(VehicleCameraTest, OrbitPitchLimitsZoomAndSmoothing) {
    EventManager::SwitchVehicleControlsEvent.Raise(machine);
    controler->ChangeCamera();
    controler->ChangeCamera();  // orbit
    engine->Step(1.0 / 60);
    EXPECT_EQ(orbit->mouseY, 10) << "starts at 10 degrees";
    EXPECT_EQ(orbit->Distance, 8);
    // The camera stick: pitch is clamped, yaw never wraps.
    VirtualAxes::Hold("Vertical2", -1);
    VirtualAxes::Hold("Horizontal2", 1);
    for (int i = 0; i < 100; ++i) engine->Step(1.0 / 60);
    // Holding the stick at -1 raises the pitch and +1 lowers it, so the end reached is 80 here and
    // -40 further down.
    EXPECT_EQ(orbit->mouseY, 80);
    EXPECT_FLOAT_EQ(orbit->mouseX, 5.0f * 100) << "per frame, not per second";
    VirtualAxes::Hold("Vertical2", 1);
    for (int i = 0; i < 100; ++i) engine->Step(1.0 / 60);
    EXPECT_EQ(orbit->mouseY, -40);
    VirtualAxes::Release("Vertical2");
    VirtualAxes::Release("Horizontal2");
    // A small scroll does nothing; one notch (0.1) asks for 0.5 closer, within 3 and 10.
    orbit->desiredDistance = orbit->Distance;
    float before = orbit->desiredDistance;
    InputFeed::AddScroll(0.05f);
    engine->Step(1.0 / 60);
    EXPECT_EQ(orbit->desiredDistance, before);
    InputFeed::AddScroll(1);
    engine->Step(1.0 / 60);
    EXPECT_NEAR(orbit->desiredDistance, before - 0.5f, 0.01f);
    // Forty notches could ask for 20 closer, far more than the way from about 7.5 down to 3, so
    // the lower limit has to stop it.
    for (int i = 0; i < 40; ++i) InputFeed::AddScroll(1), engine->Step(1.0 / 60);
    EXPECT_EQ(orbit->desiredDistance, 3);
    // Distance follows desiredDistance gradually; 120 frames, two seconds, let it settle within
    // 0.01.
    for (int i = 0; i < 120; ++i) engine->Step(1.0 / 60);
    EXPECT_NEAR(orbit->Distance, 3, 0.01f);
    // The camera ends up that far from the looked-at point, looking at it.
    Vec3 eye = orbit->GetTransform().Position();
    EXPECT_NEAR(Distance(eye, Campos(0)->Position()), 3, 0.02f);
    EXPECT_LT(Distance(orbit->GetTransform().Forward(), (Campos(0)->Position() - eye).Normalized()), 1e-3f);
    // Yaw and pitch outlive a trip through the other views.
    float yaw = orbit->mouseX;
    // Three presses lead from view 2 through 0 and 1 back to 2, with one frame run while the
    // follow camera shows.
    controler->ChangeCamera();
    engine->Step(1.0 / 60);
    controler->ChangeCamera();
    controler->ChangeCamera();
    EXPECT_EQ(orbit->mouseX, yaw);
    orbit->Reset();
    EXPECT_EQ(orbit->mouseX, 0);
    EXPECT_EQ(orbit->mouseY, 10);
    EXPECT_EQ(orbit->Distance, 8);
}

TEST_F(VehicleCameraTest, OrbitWithoutATargetStandsStill) {
    // Goes straight to the orbit view with no machine activated, so there is nothing to look at.
    // The held stick then leaves even the yaw at 0, so the turn is not saved up for a later
    // target.
    controler->CameraPos(2);
    Vec3 p = orbit->GetTransform().Position();
    VirtualAxes::Hold("Horizontal2", 1);
    for (int i = 0; i < 10; ++i) engine->Step(1.0 / 60);
    EXPECT_EQ(orbit->mouseX, 0);
    EXPECT_EQ(orbit->GetTransform().Position(), p);
}

}  // namespace
