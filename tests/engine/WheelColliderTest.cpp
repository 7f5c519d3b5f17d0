// Ray-cast wheels on a plain box body, and joints.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Joint.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"

using namespace pg;

namespace {

// Steps small physics scenes at the fixed delta and compares where bodies settle, roll or swing
// with mechanics worked out by hand. In the wheel tests Build registers a scene, starts the engine
// and fills in the car, its body and its four wheels, so it has to run before Steps or All. The
// joint tests register scenes of their own and pass the objects out through captured locals. Step
// counts stand for time: 50 steps are one second.
constexpr float kMass = 1000;
// Each wheel carries 1000 x 9.81 / 4 = 2452.5 N, so this spring gives by 2452.5 / 40000 = 0.061 m,
// well inside the 0.3 m of travel. A much softer spring or heavier body would bottom out and break
// the sag sums below.
constexpr float kSpring = 40000;
constexpr float kTravel = 0.3f;

// Fixture with a four-wheeled car on flat ground. gtest makes a fresh one for each test, so the
// pointers start out null and wheels empty.
class WheelTest : public ::testing::Test {
protected:
    // Registers the scene under 42 and then starts it. The builder keeps its own copy of extra, as
    // it is stored beyond this statement, and writes car, body and wheels through this.
    void Build(std::function<void(Scene&)> extra = {}) {
        SceneManager::Register({42, "wheels", {[=, this](Scene& s) {
                                    SceneObject* g = s.Create("Ground");
                                    // Half of the box's height of 1 below zero, so that the
                                    // ground's top face is y = 0 and heights can be read off
                                    // directly.
                                    g->transform.SetPosition({0, -0.5f, 0});
                                    g->AddComponent<BoxCollider>()->SetSize({500, 1, 500});
                                    car = s.Create("Car");
                                    // The wheels reach 0.4 + 0.3 = 0.7 m below their mounts, so
                                    // from here the car first drops about 0.3 m. Tests that need
                                    // it settled must run some steps first.
                                    car->transform.SetPosition({0, 1.0f, 0});
                                    body = car->AddComponent<RigidBody>();
                                    body->SetMass(kMass);
                                    // A body collider right under the mounts: the rays must pass it.
                                    SceneObject* belly = s.Create("Belly", car);
                                    belly->AddComponent<BoxCollider>()->SetSize({1.6f, 0.2f, 3.0f});
                                    // The order decides what wheels[0] is: the one at x = -0.8, z
                                    // = -1.2, which the single-wheel tests use.
                                    for (float x : {-0.8f, 0.8f})
                                        for (float z : {-1.2f, 1.2f}) {
                                            SceneObject* w = s.Create("Wheel", car);
                                            w->transform.SetLocalPosition({x, 0, z});
                                            auto* wc = w->AddComponent<WheelCollider>();
                                            wc->radius = 0.4f;
                                            wc->suspensionDistance = kTravel;
                                            wc->suspensionSpring = {kSpring, 4000};
                                            wc->mass = 30;
                                            wheels.push_back(wc);
                                        }
                                    // Runs last, when the car and ground exist, but still inside
                                    // scene building, so extra objects are there from the first
                                    // step.
                                    if (extra) extra(s);
                                }}});
        engine.Start(42);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Step(Time::kFixedDelta);
    }
    void All(std::function<void(WheelCollider&)> f) {
        for (WheelCollider* w : wheels) f(*w);
    }
    Engine engine;
    // These point into the scene and mean something only once Build has run.
    SceneObject* car = nullptr;
    RigidBody* body = nullptr;
    std::vector<WheelCollider*> wheels;
};

TEST_F(WheelTest, RestsAtTheStaticSagOnItsSpringsNotOnItsOwnColliders) {
    Build();
    Steps(200);
    // 2452.5 N on a 40000 N/m spring: 0.0613 m. The wheels' own mass of 30 is not part of the
    // expected load.
    float sag = kMass * 9.81f / 4 / kSpring;
    for (WheelCollider* w : wheels) {
        ASSERT_TRUE(w->isGrounded());
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_EQ(hit.collider->Owner().Name(), "Ground");
        // The margin is 98.1 N, 4 % of one wheel's share.
        EXPECT_NEAR(hit.force, kMass * 9.81f / 4, kMass * 9.81f * 0.01f);
        EXPECT_NEAR(w->SuspensionCompression(), sag, 0.005f);
        EXPECT_NEAR(hit.normal.y, 1, 1e-5f);
    }
    // Mount 1.0 up, wheel centre hangs (travel - sag) below it, the tyre touches y = 0.
    EXPECT_NEAR(car->transform.Position().y, 0.4f + kTravel - sag, 0.005f);
    EXPECT_LT(body->Velocity().Length(), 0.01f);
}

TEST_F(WheelTest, MotorTorqueRollsItForwardWithPositiveRpm) {
    Build();
    // One second to land and settle, so that the torque acts on loaded tyres.
    Steps(50);
    All([](WheelCollider& w) { w.motorTorque = 300; });
    Steps(150);
    float v = Dot(body->Velocity(), car->transform.Forward());
    EXPECT_GT(v, 2.0f);
    EXPECT_GT(car->transform.Position().z, 2.0f);
    for (WheelCollider* w : wheels) {
        // The sign is checked apart from the size: forward along +z has to read as positive rpm.
        EXPECT_GT(w->rpm(), 0);
        // Nearly rolling: surface speed within a few percent of the ground speed.
        EXPECT_NEAR(w->rpm() / 60 * 2 * kPi * w->radius, v, 0.1f * v);
    }
    // Negative torque slows it and then backs it up.
    All([](WheelCollider& w) { w.motorTorque = -300; });
    // Eight seconds. Four wheels at 300 / 0.4 = 750 N push with 3000 N, at most 3 m/s² on 1000 kg,
    // so losing the speed of the first three seconds takes about as long and leaves time to gather
    // speed backwards.
    Steps(400);
    EXPECT_LT(Dot(body->Velocity(), car->transform.Forward()), -1.0f);
    EXPECT_LT(wheels[0]->rpm(), 0);
}

TEST_F(WheelTest, BrakeStopsAndHoldsIt) {
    Build();
    Steps(50);
    All([](WheelCollider& w) { w.motorTorque = 400; });
    // Single steps stop the drive at the first one that reaches 6 m/s, and the bound of 1500 ends
    // the loop if the car never gets there.
    for (int i = 0; i < 1500 && body->Velocity().z < 6; ++i) Steps(1);
    ASSERT_GE(body->Velocity().z, 6) << "30 s of drive torque did not reach 6 m/s";
    All([](WheelCollider& w) {
        w.motorTorque = 0;
        w.brakeTorque = 3000;
    });
    // Taken after the torques change but before any further step, so speed and place belong to the
    // same moment, the start of braking.
    float v0 = body->Velocity().z, z0 = car->transform.Position().z;
    int n = 0;
    while (body->Velocity().z > 0.02f && n < 500) Steps(1), ++n;
    // Has to hold before the sum below, which takes the final speed as zero: from 6 m/s over 3.6 m
    // it gives 36 / 7.2 = 5 m/s².
    ASSERT_LE(body->Velocity().z, 0.02f) << "the brakes did not stop the car in 10 s";
    // Locked tyres on dry dirt slide at a little under the peak grip of 0.55 g.
    float decel = v0 * v0 / (2 * (car->transform.Position().z - z0));
    EXPECT_GT(decel, 0.4f * 9.81f);
    EXPECT_LT(decel, 0.56f * 9.81f);
    // Two more seconds with the brakes still on: a standing car may creep less than a centimetre.
    Vec3 p = car->transform.Position();
    Steps(100);
    EXPECT_LT(Distance(p, car->transform.Position()), 0.01f);
}

TEST_F(WheelTest, InTheAirTheWheelSpinsUpWithItsInertia) {
    Build();
    // Kinematic, so that the lifted car stays at 10 m, far beyond the wheels' reach of 0.7 m.
    body->SetKinematic(true);
    car->transform.SetPosition({0, 10, 0});
    WheelCollider& w = *wheels[0];
    // With damping the spin would fall short of torque over inertia, and the exact figure below
    // would not hold.
    w.wheelDampingRate = 0;
    w.motorTorque = 24;  // inertia 30 x 0.4² / 2 = 2.4: 10 rad/s² ...
    Steps(50);
    EXPECT_FALSE(w.isGrounded());
    // ... but a kinematic body carries no wheel physics; make it dynamic and hold it up.
    body->SetKinematic(false);
    // Without gravity the car, now dynamic, stays up and the wheel keeps clear of the ground.
    body->SetUseGravity(false);
    // Clears whatever spin is there, so that the second of drive counted below starts from zero.
    w.SetAngularVelocity(0);
    Steps(50);
    EXPECT_FALSE(w.isGrounded());
    // 24 / 2.4 = 10 rad/s² over one second. The margin of 0.2 is what a single step of 0.02 s
    // adds.
    EXPECT_NEAR(w.AngularVelocity(), 10.0f, 0.2f);
    w.motorTorque = 0;
    w.brakeTorque = 100;  // 41.7 rad/s²: stopped within 0.24 s, and not turned back
    // Stopping takes 0.24 s, or 12 steps; the three spare ones would show a brake that pushes past
    // zero.
    Steps(15);
    EXPECT_EQ(w.rpm(), 0);
}

TEST_F(WheelTest, WorldPoseFollowsCompressionSteerAndSpin) {
    Build();
    Steps(100);
    WheelCollider& w = *wheels[0];
    // Set with no step before the pose is read, so the pose has to take the steer angle as it
    // stands now.
    w.steerAngle = 30;
    Vec3 p;
    Quat q;
    w.GetWorldPose(p, q);
    Vec3 mount = w.GetTransform().Position();
    // The centre hangs by the travel not used up: 0.3 - 0.061 = 0.239 m below the mount at rest.
    EXPECT_NEAR(mount.y - p.y, kTravel - w.SuspensionCompression(), 0.01f);
    EXPECT_NEAR(p.y, w.radius, 0.01f);
    Vec3 axle = q * Vec3::Right();  // the spin leaves the axle where it is
    // A right turn swings the axle from +x towards -z: at 30 degrees it is (0.866, 0, -0.5), and
    // atan2(0.5, 0.866) gives 30 back.
    float yaw = std::atan2(-axle.z, axle.x) * kRad2Deg;
    EXPECT_NEAR(yaw, 30, 0.5f) << "positive steer turns to the right";
}

TEST_F(WheelTest, SubstepsAreValidated) {
    Build();
    LogCapture log;
    WheelCollider& w = *wheels[0];
    w.ConfigureVehicleSubsteps(5, 20, 20);
    EXPECT_EQ(w.SubstepsBelow(), 20);
    // A count of zero, and then a threshold that is not a number, are each refused whole: the 20
    // and the 5 set before must survive both.
    w.ConfigureVehicleSubsteps(5, 0, 20);
    w.ConfigureVehicleSubsteps(std::nanf(""), 3, 3);
    EXPECT_EQ(w.SubstepsBelow(), 20);
    EXPECT_EQ(w.SubstepSpeedThreshold(), 5);
    EXPECT_TRUE(log.Contains("sub-steps refused"));
    // Any sub-step count gives the same rest.
    All([](WheelCollider& x) { x.ConfigureVehicleSubsteps(5, 1, 1); });
    // No step has run yet, so these three seconds include the drop onto the ground.
    Steps(150);
    for (WheelCollider* x : wheels) EXPECT_NEAR(x->SprungLoad(), kMass * 9.81f / 4, kMass * 9.81f * 0.01f);
}

TEST_F(WheelTest, TriggersUnderTheWheelAreNotGround) {
    Build([](Scene& s) {
        SceneObject* zone = s.Create("Zone");
        // The zone fills y = 0 to 0.6 under the whole car. The mounts rest at about 0.64, so each
        // ray enters the zone before the ground and would report it if triggers counted.
        zone->transform.SetPosition({0, 0.3f, 0});
        auto* box = zone->AddComponent<BoxCollider>();
        box->SetSize({10, 0.6f, 10});
        box->SetTrigger(true);
    });
    Steps(100);
    WheelHit hit;
    ASSERT_TRUE(wheels[0]->GetGroundHit(hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "Ground");
}

TEST_F(WheelTest, NonFiniteTorquesDoNotReachTheBody) {
    Build();
    Steps(50);
    All([](WheelCollider& w) {
        // One NaN and one infinity, since a guard against the one need not catch the other.
        w.motorTorque = std::nanf("");
        w.brakeTorque = INFINITY;
    });
    Steps(20);
    EXPECT_TRUE(car->transform.Position().IsFinite());
    EXPECT_TRUE(std::isfinite(wheels[0]->rpm()));
}

// ---------------- joints ----------------

class JointTest : public ::testing::Test {
protected:
    // Makes a half-metre cube with its mass and hands it back, so that the caller can add a joint
    // or tie another body to it.
    SceneObject* BodyBox(Scene& s, const std::string& name, Vec3 pos, float mass) {
        SceneObject* o = s.Create(name);
        o->transform.SetPosition(pos);
        o->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        o->AddComponent<RigidBody>()->SetMass(mass);
        return o;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Step(Time::kFixedDelta);
    }
    Engine engine;
};

TEST_F(JointTest, BallJointToTheWorldMakesAPendulum) {
    SceneObject* bob = nullptr;
    Joint* joint = nullptr;
    // Captures by reference, which works because Start builds the scene while these locals are
    // alive.
    SceneManager::Register({43, "joint", {[&](Scene& s) {
                                bob = BodyBox(s, "Bob", {2, 5, 0}, 1);
                                joint = bob->AddComponent<Joint>();
                                joint->anchor = {-2, 0, 0};  // the pivot at (0, 5, 0)
                            }}});
    engine.Start(43);
    float lowest = 5;
    // Three seconds, much longer than the quarter swing from level to the bottom, with the length
    // checked after each step.
    for (int i = 0; i < 150; ++i) {
        Steps(1);
        // Bullet's position correction lets it stretch a few centimetres at full swing.
        EXPECT_NEAR(Distance(bob->transform.Position(), {0, 5, 0}), 2, 0.08f);
        lowest = std::min(lowest, bob->transform.Position().y);
    }
    // The bottom is 5 - 2 = 3, so 3.2 leaves room for a step that does not land exactly on it.
    EXPECT_LT(lowest, 3.2f) << "it swung down";
    EXPECT_EQ(joint->connectedBody(), nullptr);
}

TEST_F(JointTest, FixedJointCarriesTheConnectedBodyAndSurvivesItsRemoval) {
    SceneObject *a = nullptr, *b = nullptr;
    Joint* joint = nullptr;
    SceneManager::Register({44, "joint2", {[&](Scene& s) {
                                SceneObject* g = s.Create("Ground");
                                g->transform.SetPosition({0, -0.5f, 0});
                                g->AddComponent<BoxCollider>()->SetSize({50, 1, 50});
                                a = BodyBox(s, "A", {0, 3, 0}, 2);
                                b = BodyBox(s, "B", {1, 3, 0}, 1);
                                joint = a->AddComponent<Joint>();
                                joint->type = JointType::Fixed;
                                // Halfway between the centres at x = 0 and x = 1. The cubes reach
                                // only 0.25 from their centres, so just the joint holds them
                                // together.
                                joint->anchor = {0.5f, 0, 0};
                                // b needs its RigidBody by now, which is why both boxes are built
                                // before the joint.
                                joint->SetConnectedBody(b->GetComponent<RigidBody>());
                            }}});
    engine.Start(44);
    // Falling from 3 m takes under a second, so by now the pair has landed and the weld has taken
    // the impact.
    Steps(120);
    EXPECT_NEAR(Distance(a->transform.Position(), b->transform.Position()), 1, 0.02f);
    EXPECT_NEAR(a->transform.Position().y, b->transform.Position().y, 0.02f) << "welded side by side";
    EXPECT_LT(a->transform.Position().y, 1);
    // The connected body goes away between steps: the joint lets go, nothing dangles.
    b->SetActive(false);
    // The steps give the joint the chance to notice that its partner is inactive.
    Steps(5);
    EXPECT_FALSE(joint->WasActive());
    SceneObject::Destroy(b);
    Steps(5);
    // Must read as null after the destruction, not as a pointer to the body that is gone.
    EXPECT_EQ(joint->connectedBody(), nullptr);
}

TEST_F(JointTest, HingeTurnsOnlyAboutItsAxis) {
    SceneObject* door = nullptr;
    SceneManager::Register({45, "hinge", {[&](Scene& s) {
                                door = BodyBox(s, "Door", {1, 5, 0}, 1);
                                auto* j = door->AddComponent<Joint>();
                                j->type = JointType::Hinge;
                                // From the door's centre at x = 1 this puts the hinge line through
                                // (0, 5, 0).
                                j->anchor = {-1, 0, 0};
                                j->axis = {0, 0, 1};  // swings in the x-y plane
                            }}});
    engine.Start(45);
    Steps(100);
    Vec3 p = door->transform.Position();
    EXPECT_NEAR(p.z, 0, 0.02f);
    EXPECT_NEAR(Distance(p, {0, 5, 0}), 1, 0.03f);
    // At a radius of 1, a drop of 0.5 means that the door hangs at least 30 degrees below level,
    // so the hinge does turn.
    EXPECT_LT(p.y, 4.5f);
}

}  // namespace
