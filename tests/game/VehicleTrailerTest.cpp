// Trailer, centre of mass and tap-to-switch, each in a small fixture scene.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Joint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/scenes/InterfaceKit.h"
#include "game/levelflow/EventManager.h"
#include "game/scenes/Build.h"
#include "game/scenes/GameSceneParts.h"
#include "game/vehicle/CameraDefault.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/CentreOfMass.h"
#include "game/vehicle/GameController.h"
#include "game/vehicle/TrailerController.h"
#include "game/vehicle/VehicleChanger.h"

using namespace pg;

namespace {

// Registers scene builders under ids 65 to 67, starts an Engine on the matching id, then drives it
// by hand with Step and reads component state back between steps. The builders run through the
// scene callback, so the object pointers they store are usable only after Engine::Start. The
// trailer tests press buttons on GameController and look at wheel torques and the hitch; the
// switching tests feed mouse input through InputFeed and look at the orbit camera's target,
// CarController and AudioSource. Ground gives the trucks a 600 x 600 slab whose top lies at y = 0,
// since it is 1 thick and centred at -0.5.
SceneObject* Ground(Scene& s) {
    SceneObject* g = s.Create("Ground");
    g->transform.SetPosition({0, -0.5f, 0});
    g->AddComponent<BoxCollider>()->SetSize({600, 1, 600});
    return g;
}

// A two-axle trailer behind the truck, hitched with a ball joint 0.5 m behind the truck's tail.
SceneObject* BuildTrailer(Scene& s, SceneObject* truck, int axles) {
    // With the truck at z = 0, the anchor set below puts the hitch at z = -6.5 + 3.3 = -3.2, ahead
    // of the deck, whose front edge is at -6.5 + 2.5 = -4.
    SceneObject* t = Point(s, nullptr, "Trailer", {0, 1.05f, -6.5f});
    auto* body = t->AddComponent<RigidBody>();
    body->SetMass(2000);
    Box(s, t, "Deck", {0, 0, 0}, {2.2f, 0.4f, 5.0f}, colors::kDarkGrey, true);
    auto* joint = t->AddComponent<Joint>();
    // Only the trailer's end of the hitch is given here, in the trailer's own space; the towing
    // test reads the truck's end back from connectedAnchor.
    joint->anchor = {0, 0, 3.3f};
    joint->SetConnectedBody(truck->GetComponent<RigidBody>());
    auto* trailer = t->AddComponent<TrailerController>();
    // Axles sit 2 m apart from z = -1: two of them land at -1 and 1. With axles = 0 the loop is
    // skipped and trailerAxleInfos stays empty, which one test relies on.
    for (int i = 0; i < axles; ++i) {
        TrailerAxleInfo axle;
        for (int side = 0; side < 2; ++side) {
            float x = side == 0 ? -0.95f : 0.95f;
            // Names carry axle then side, so the second axle's right wheel is "Wheel11" and its
            // visual "Wheel11Mesh".
            SceneObject* w = Point(s, t, "Wheel" + std::to_string(i) + std::to_string(side), {x, -0.35f, -1.0f + 2.0f * i});
            auto* wc = w->AddComponent<WheelCollider>();
            wc->radius = 0.53f;
            wc->suspensionDistance = 0.25f;
            wc->suspensionSpring = {120000, 9000};
            wc->mass = 100;
            // The visual is a sibling of the collider under the trailer, not its child, so it does
            // not inherit the collider's transform and has to be placed from the wheel's pose.
            SceneObject* v = Point(s, t, w->Name() + "Mesh", {x, -0.52f, -1.0f + 2.0f * i});
            WheelInfo info;
            info.collider = wc;
            info.visual = &v->transform;
            (side == 0 ? axle.leftWheel : axle.rightWheel) = info;
        }
        // Added only after both sides are filled in, so a stored axle has its left and right wheel
        // set.
        trailer->trailerAxleInfos.push_back(axle);
    }
    return t;
}

// Tests call Start themselves rather than using SetUp because the number of axles differs between
// them.
class TrailerTest : public ::testing::Test {
protected:
    void Start(int axles) {
        EngineConfig config;
        config.platform = RuntimePlatform::Android;
        engine = std::make_unique<Engine>(config);
        // The builder runs later, from engine->Start, so axles is captured by value while the
        // fixture's pointers are written through this.
        SceneManager::Register({65, "trailer", {[=, this](Scene& s) {
                                    Ground(s);
                                    truck = BuildDumperTruck(s, nullptr, {0, 1.05f, 0});
                                    truck->SetTag("Vehicle");
                                    trailerObj = BuildTrailer(s, truck, axles);
                                    buttons = s.Create("GameController")->AddComponent<GameController>();
                                }}});
        engine->Start(65);
        // Raised after Start because truck is null until the builder has run. The braking test
        // then expects the trailer's tractor to be this truck.
        EventManager::SwitchVehicleControlsEvent.Raise(truck);
        trailer = trailerObj->GetComponent<TrailerController>();
        // Lets the truck and trailer settle on the ground, so that positions and torques read
        // afterwards do not include the initial drop.
        Steps(100);
    }
    void TearDown() override { engine.reset(); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine->Step(Time::kFixedDelta);
    }
    std::unique_ptr<Engine> engine;
    // These point at objects living in the engine's scene and own nothing; they must not be used
    // once TearDown has reset the engine.
    SceneObject* truck = nullptr;
    SceneObject* trailerObj = nullptr;
    TrailerController* trailer = nullptr;
    GameController* buttons = nullptr;
};

TEST_F(TrailerTest, BrakesWithTheTractorAndRollsWithFiveOtherwise) {
    Start(2);
    // Two axles of two wheels give 4, so despite its name the expected value matches the wheels
    // and not the axles.
    EXPECT_EQ(trailer->axleNo, 4);
    EXPECT_EQ(trailer->tractor.Get(), truck);
    buttons->BreakPressed();
    Steps(3);
    for (auto& a : trailer->trailerAxleInfos)
        for (WheelCollider* w : {a.leftWheel.collider, a.rightWheel.collider}) {
            // Motor torque is 5 both while braking and while rolling, so brake torque is what
            // tells the two states apart: 25000 here, 0 after the release.
            EXPECT_EQ(w->brakeTorque, 25000);
            EXPECT_EQ(w->motorTorque, 5) << "kept from the last step without braking";
        }
    buttons->BreakReleased();
    Steps(3);
    for (auto& a : trailer->trailerAxleInfos)
        for (WheelCollider* w : {a.leftWheel.collider, a.rightWheel.collider}) {
            EXPECT_EQ(w->brakeTorque, 0);
            EXPECT_EQ(w->motorTorque, 5);
        }
}

TEST_F(TrailerTest, FollowsOnItsHitchAndItsWheelsShowWhereTheyAre) {
    Start(2);
    auto* joint = trailerObj->GetComponent<Joint>();
    EXPECT_EQ(joint->connectedBody(), truck->GetComponent<RigidBody>());
    // Taken after the settling steps in Start, so the distance compared below is towing alone.
    Vec3 start = trailerObj->transform.Position();
    buttons->RacePressed();
    float worst = 0;
    for (int i = 0; i < 400; ++i) {
        engine->Step(Time::kFixedDelta);
        // Both ends of the hitch are turned into world points and compared after every step.
        // Keeping the largest gap catches a hitch that stretches briefly and closes again, which a
        // check at the end would miss.
        Vec3 a = trailerObj->transform.TransformPoint(joint->anchor);
        Vec3 b = truck->transform.TransformPoint(joint->connectedAnchor);
        worst = std::max(worst, Distance(a, b));
    }
    EXPECT_TRUE(joint->WasActive());
    EXPECT_LT(worst, 0.05f) << "the hitch holds";
    EXPECT_GT(trailerObj->transform.Position().z - start.z, 15.0f) << "towed forward";
    auto& w = trailer->trailerAxleInfos[0].leftWheel;
    Vec3 p;
    Quat q;
    // The collider's pose is the reference for the visual. Only the position is compared; the
    // rotation is fetched because the call returns both.
    w.collider->GetWorldPose(p, q);
    EXPECT_LT(Distance(w.visual->Position(), p), 0.05f);
}

TEST_F(TrailerTest, WithoutAxlesTouchesNothing) {
    Start(0);
    EXPECT_EQ(trailer->axleNo, 0);
    buttons->BreakPressed();
    Steps(5);
    // Shows that the press did reach the truck, so the empty axle list was really stepped with the
    // brake on.
    EXPECT_TRUE(truck->GetComponent<CarController>()->brake);
    EXPECT_TRUE(trailerObj->GetComponent<Joint>()->WasActive()) << "still hitched and stepping";
}

TEST(CentreOfMassTest, MovesTheBodysCentreFromTheFirstStep) {
    Engine engine;
    RigidBody* body = nullptr;
    SceneManager::Register({66, "com", {[&](Scene& s) {
                                SceneObject* o = Point(s, nullptr, "Box", {0, 5, 0});
                                o->AddComponent<BoxCollider>();
                                body = o->AddComponent<RigidBody>();
                                o->AddComponent<CentreOfMass>()->com = {0, -0.5f, 0};
                            }}});
    engine.Start(66);
    // Starting the scene alone leaves the centre at zero; the component's value arrives with the
    // first step.
    EXPECT_EQ(body->CenterOfMass(), Vec3{});
    engine.Step(Time::kFixedDelta);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(body->CenterOfMass(), (Vec3{0, -0.5f, 0}));
}

class VehicleChangerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Engine>();
        SceneManager::Register({67, "changer", {[this](Scene& s) {
                                    Ground(s);
                                    a = BuildDumperTruck(s, nullptr, {-6, 1.05f, 0});
                                    b = BuildDumperTruck(s, nullptr, {6, 1.05f, 0});
                                    a->SetTag("Vehicle");
                                    b->SetTag("Vehicle");
                                    BuildDrivingAndCameras(s);
                                    s.Create("VehicleChanger")->AddComponent<VehicleChanger>();
                                }}});
        engine->Start(67);
        cam = Camera::Main();
        orbit = cam->GetComponent<CameraDefault>();
        // Looking straight down at the two trucks from above.
        cam->GetTransform().SetPosition({0, 40, 0});
        cam->GetTransform().SetEulerAngles({90, 0, 0});
        // Switched off so that the camera keeps the pose set above and the clicks project
        // predictably. Its look-at target can still be set and read while it is disabled.
        cam->GetComponent<CameraDefault>()->SetEnabled(false);
        orbit->SetTargetLookAt(&a->transform);
        // One step lets the changer act on the new target before a test looks at the trucks.
        engine->Step(1.0 / 60);
    }
    void TearDown() override {
        engine.reset();
    }
    // Projects the object's position to a pixel and presses there. The button is held through one
    // step and released for the next, so press and release fall in different frames; one more step
    // follows before the caller checks the result.
    void ClickOn(SceneObject* o, int button) {
        Vec3 px = cam->WorldToScreenPoint(o->transform.Position());
        InputFeed::SetMousePosition({px.x, px.y});
        InputFeed::SetMouseButton(button, true);
        engine->Step(1.0 / 60);
        InputFeed::SetMouseButton(button, false);
        engine->Step(1.0 / 60);
        engine->Step(1.0 / 60);
    }
    bool Driven(SceneObject* o) { return o->GetComponent<CarController>()->Enabled(); }
    bool Muted(SceneObject* o) { return o->GetComponent<AudioSource>()->mute; }

    std::unique_ptr<Engine> engine;
    SceneObject* a = nullptr;
    SceneObject* b = nullptr;
    Camera* cam = nullptr;
    CameraDefault* orbit = nullptr;
};

// No click is made here: the state follows from the target set in SetUp alone.
TEST_F(VehicleChangerTest, OnlyTheLookedAtMachineRuns) {
    EXPECT_TRUE(Driven(a));
    EXPECT_FALSE(Muted(a));
    EXPECT_FALSE(Driven(b));
    EXPECT_TRUE(Muted(b));
}

TEST_F(VehicleChangerTest, SecondaryAndMiddleClicksSwitchThePrimaryDoesNot) {
    // Tried first, while the target is still a, so an unchanged target means the primary button
    // was ignored. The later clicks go to b and back to a, so each has a visible change to make.
    ClickOn(b, 0);
    EXPECT_EQ(orbit->TargetLookAt(), &a->transform);
    ClickOn(b, 1);
    EXPECT_EQ(orbit->TargetLookAt(), &b->transform);
    EXPECT_TRUE(Driven(b));
    EXPECT_FALSE(Driven(a));
    EXPECT_TRUE(Muted(a));
    ClickOn(a, 2);
    EXPECT_EQ(orbit->TargetLookAt(), &a->transform);
}

TEST_F(VehicleChangerTest, AClickOnTheInterfaceDoesNotReachTheMachinesBeneath) {
    SceneObject* canvas = CreateCanvas(a->GetScene(), "Dialogs", 5);
    SceneObject* dimmer = kit::FullPanel(a->GetScene(), canvas, "Dimmer", {0, 0, 0, 0.5f}, true);
    engine->Step(1.0 / 60);
    ClickOn(b, 1);
    EXPECT_EQ(orbit->TargetLookAt(), &a->transform) << "the dimmer took the click";
    // The same click at the same place now goes through, which shows that the dimmer was what
    // stopped the first one.
    dimmer->SetActive(false);
    ClickOn(b, 1);
    EXPECT_EQ(orbit->TargetLookAt(), &b->transform);
}

TEST_F(VehicleChangerTest, ClicksOnGroundOrUntaggedMachinesChangeNothing) {
    // Belongs to the test and serves only to give ClickOn a position: 15 units along z from the
    // line on which both trucks stand.
    SceneObject ground_point(a->GetScene(), "spot");
    ground_point.transform.SetPosition({0, 0, 15});
    ClickOn(&ground_point, 1);
    EXPECT_EQ(orbit->TargetLookAt(), &a->transform);
    // The machine itself is unchanged and was clickable in the earlier tests, so the tag alone
    // decides that this click does nothing.
    b->SetTag("Untagged");
    ClickOn(b, 1);
    EXPECT_EQ(orbit->TargetLookAt(), &a->transform);
    EXPECT_FALSE(Driven(b)) << "no longer the changer's: stays as it was last left";
}

}  // namespace
