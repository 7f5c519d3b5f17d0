// Rigid bodies, colliders, triggers, contacts and ray casts on Bullet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

using namespace pg;

namespace {

// Builds small scenes on a real Engine, runs a counted number of fixed steps, then compares where
// bodies ended up, which callbacks fired and what queries found. Build registers a scene and
// starts it, and the build lambda fills the test's pointers to objects in that scene. Steps drives
// the world 0.02 s at a time; meanwhile ContactLog records contacts in order of arrival, and
// StepHook and FrameHook run test code before a step or after it. Queries are static Physics calls
// on the active scene's world, and they see a collider moved by code after a step or after
// SyncTransforms.
constexpr int kSceneIndex = 40;

// Records every contact callback as "<kind>.<phase>:<other collider's object>".
class ContactLog : public Component {
    PG_COMPONENT(ContactLog)
public:
    // Kept in order of arrival, so comparing the indexes from First and Last proves that one
    // callback came before another.
    std::vector<std::string> events;
    std::vector<Collision> collisions;  // enter events, as received
    // Optional hook for trigger events only. Trigger records the event before calling it, so the
    // entry is there even when the hook destroys or deactivates objects.
    std::function<void(const std::string& phase, Collider& other)> onTrigger;

    void OnTriggerEnter(Collider& o) override { Trigger("enter", o); }
    void OnTriggerStay(Collider& o) override { Trigger("stay", o); }
    void OnTriggerExit(Collider& o) override { Trigger("exit", o); }
    void OnCollisionEnter(const Collision& c) override {
        // Stored by value so that a test can read contacts, velocity and impulse after the steps
        // are done. The collider and body pointers in it are only good while those objects live.
        collisions.push_back(c);
        events.push_back("collision.enter:" + c.collider->Owner().Name());
    }
    void OnCollisionStay(const Collision& c) override { events.push_back("collision.stay:" + c.collider->Owner().Name()); }
    void OnCollisionExit(const Collision& c) override { events.push_back("collision.exit:" + c.collider->Owner().Name()); }

    int Count(const std::string& event) const {
        int n = 0;
        for (auto& e : events) n += e == event;
        return n;
    }
    int CountPrefix(const std::string& prefix) const {
        int n = 0;
        // rfind with position 0 can match only at the start of the string, so this tests for a
        // prefix without searching the rest.
        for (auto& e : events) n += e.rfind(prefix, 0) == 0;
        return n;
    }
    // Index of the first occurrence, or -1.
    int First(const std::string& event) const {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i] == event) return static_cast<int>(i);
        return -1;
    }
    int Last(const std::string& event) const {
        // The index is unsigned: testing it before the decrement lets the loop visit 0 and then
        // end without wrapping round. An empty list skips the loop and gives -1.
        for (size_t i = events.size(); i-- > 0;)
            if (events[i] == event) return static_cast<int>(i);
        return -1;
    }

private:
    void Trigger(const char* phase, Collider& o) {
        events.push_back(std::string("trigger.") + phase + ":" + o.Owner().Name());
        if (onTrigger) onTrigger(phase, o);
    }
};

// Runs a function in every OnPhysicsStep, before the world steps.
class StepHook : public Component {
    PG_COMPONENT(StepHook)
public:
    std::function<void()> fn;
    void OnPhysicsStep() override {
        if (fn) fn();
    }
};

// Runs a function once, in the next OnFrame (after that frame's physics steps).
class FrameHook : public Component {
    PG_COMPONENT(FrameHook)
public:
    std::function<void()> fn;
    void OnFrame() override {
        // The exchange empties fn before the call, so the function runs once. It also runs from a
        // local copy, which stays alive if the call replaces fn.
        if (auto f = std::exchange(fn, nullptr)) f();
    }
};

// Holds the engine and the helpers for making scenes. A test may call Build more than once: the
// same index is registered anew and started, so pointers into the earlier scene must not be used
// after that.
class PhysicsTest : public ::testing::Test {
protected:
    void Build(std::function<void(Scene&)> build) {
        SceneManager::Register({kSceneIndex, "physics", {std::move(build)}});
        engine.Start(kSceneIndex);
    }
    void Steps(int n) {
        // Each call passes exactly one fixed delta, so n calls are n physics steps and 50 of them
        // make one second.
        for (int i = 0; i < n; ++i) engine.Step(Time::kFixedDelta);
    }
    // Without a RigidBody the box is static. pos is the centre and size the full edge lengths, so
    // a ground of height 1 at y = 0 has its top at 0.5.
    static SceneObject* StaticBox(Scene& s, const std::string& name, Vec3 pos, Vec3 size) {
        SceneObject* o = s.Create(name);
        o->transform.SetPosition(pos);
        o->AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }
    // A unit cube by default. Placed at y = 1 over the usual ground it starts out exactly at rest:
    // 0.5 for the ground's top plus 0.5 for half its height.
    static SceneObject* BodyBox(Scene& s, const std::string& name, Vec3 pos, Vec3 size = {1, 1, 1}, float mass = 1) {
        SceneObject* o = s.Create(name);
        o->transform.SetPosition(pos);
        o->AddComponent<BoxCollider>()->SetSize(size);
        o->AddComponent<RigidBody>()->SetMass(mass);
        return o;
    }
    // Up().y is the cosine of the tilt, so 0.5 means 60 degrees. Rounding can push it just past 1,
    // where acos gives NaN, hence the clamp.
    static float TiltDegrees(const Transform& t) { return std::acos(std::clamp(t.Up().y, -1.0f, 1.0f)) * kRad2Deg; }

    Engine engine;
};

// ---------------- falling and resting ----------------

TEST_F(PhysicsTest, FreeFallFollowsGravity) {
    SceneObject* body = nullptr;
    Build([&](Scene& s) { body = BodyBox(s, "body", {0, 50, 0}); });
    Steps(50);  // 1 s
    float y = body->transform.Position().y;
    // The formula gives a drop of 4.905 m. Stepping updates the velocity before the position,
    // which adds up to 9.81 * 0.0004 * 1275 = 5.003 m, so the tolerance has to cover about 0.1 m.
    EXPECT_NEAR(y, 50 - 0.5f * 9.81f, 0.15f);
    EXPECT_NEAR(body->GetComponent<RigidBody>()->Velocity().y, -9.81f, 0.05f);
    EXPECT_NEAR(body->transform.Position().x, 0, 1e-5f);
}

TEST_F(PhysicsTest, GravityChangeReachesRestingBodies) {
    RigidBody* rb = nullptr;
    Build([&](Scene& s) {
        StaticBox(s, "ground", {0, 0, 0}, {20, 1, 20});
        rb = BodyBox(s, "body", {0, 1, 0})->GetComponent<RigidBody>();
    });
    // Three seconds without disturbance let the body fall asleep. A sleeping body is not
    // simulated, so the new gravity can only move it if the change also wakes it.
    Steps(150);
    ASSERT_TRUE(rb->IsSleeping());
    Physics::SetGravity({0, 2, 0});
    Steps(50);
    // At 2 m/s2 upwards for one second the body rises about 1 m, from y = 1 to about 2.
    EXPECT_GT(rb->Owner().transform.Position().y, 1.8f);
}

struct RestCase {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // Called before the RigidBody is added. It may also change the object's scale.
    std::function<void(SceneObject&)> addCollider;
    float restingCentreY;  // above a ground whose top is at y = 0.5
};

class PhysicsRestingHeight : public PhysicsTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(PhysicsRestingHeight, LandsAndRestsOnAStaticBox) {
    SceneObject* body = nullptr;
    Build([&](Scene& s) {
        StaticBox(s, "ground", {0, 0, 0}, {20, 1, 20});
        body = s.Create("body");
        body->transform.SetPosition({0, 4, 0});
        GetParam().addCollider(*body);
        body->AddComponent<RigidBody>();
    });
    Steps(200);
    Vec3 p = body->transform.Position();
    EXPECT_NEAR(p.y, GetParam().restingCentreY, 0.03f);
    // Round shapes may roll off a little; they must not bounce or sink.
    EXPECT_LT(std::hypot(p.x, p.z), 0.2f);
    // A speed near zero shows that the body is at rest at that height and was not caught in the
    // middle of a bounce.
    EXPECT_LT(std::fabs(body->GetComponent<RigidBody>()->Velocity().y), 0.05f);
}

// Each height is 0.5 for the ground's top plus the distance from the object's origin down to the
// shape's lowest point. The upright capsule's height of 3 includes its caps, giving 0.5 + 1.5; the
// lying one adds just its radius of 0.4. The scaled cube is 3 tall, again 0.5 + 1.5. The offset
// box hangs 1 m below its object, giving 0.5 + 0.5 + 1.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PhysicsRestingHeight,
    ::testing::Values(
        RestCase{"box", [](SceneObject& o) { o.AddComponent<BoxCollider>(); }, 1.0f},
        RestCase{"sphere", [](SceneObject& o) { o.AddComponent<SphereCollider>()->SetRadius(0.5f); }, 1.0f},
        RestCase{"capsule_upright",
                 [](SceneObject& o) {
                     auto* c = o.AddComponent<CapsuleCollider>();
                     c->SetRadius(0.5f);
                     c->SetHeight(3);
                 },
                 2.0f},
        RestCase{"capsule_lying_along_x",
                 [](SceneObject& o) {
                     auto* c = o.AddComponent<CapsuleCollider>();
                     c->SetRadius(0.4f);
                     c->SetHeight(3);
                     // Direction 0 is the x axis. A capsule stands along y unless told otherwise.
                     c->SetDirection(0);
                 },
                 0.9f},
        RestCase{"box_scaled_by_its_object",
                 [](SceneObject& o) {
                     o.transform.SetLocalScale({2, 3, 2});
                     o.AddComponent<BoxCollider>();
                 },
                 2.0f},
        RestCase{"box_with_centre_offset",
                 [](SceneObject& o) { o.AddComponent<BoxCollider>()->SetCenter({0, -1, 0}); }, 2.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ColliderOnAChildObjectIsPartOfTheParentsBody) {
    SceneObject *car = nullptr, *hull = nullptr;
    Build([&](Scene& s) {
        StaticBox(s, "ground", {0, 0, 0}, {20, 1, 20});
        car = s.Create("car");
        car->transform.SetPosition({0, 3, 0});
        car->AddComponent<RigidBody>()->SetMass(100);
        hull = s.Create("hull", car);
        hull->transform.SetLocalPosition({0, -0.5f, 0});
        // The hull has a collider but no body of its own. If it did not join the car's body, the
        // car would have no shape and would fall through the ground.
        hull->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
    });
    Steps(150);
    // The hull's bottom rests on the ground: car at 0.5 + 0.5 + 0.5.
    EXPECT_NEAR(car->transform.Position().y, 1.5f, 0.03f);
    // Physics moves the car's transform, and the child has to come along with its local offset
    // unchanged.
    EXPECT_NEAR(hull->transform.LocalPosition().y, -0.5f, 1e-5f);
    EXPECT_EQ(hull->GetComponent<BoxCollider>()->AttachedRigidbody(), car->GetComponent<RigidBody>());
}

// ---------------- constraints ----------------

TEST_F(PhysicsTest, FreezePositionYStopsTheFall) {
    RigidBody* rb = nullptr;
    Build([&](Scene& s) {
        rb = BodyBox(s, "body", {0, 5, 0})->GetComponent<RigidBody>();
        rb->SetConstraints(RigidbodyConstraints::FreezePositionY);
    });
    Steps(50);
    // Compared exactly: a frozen axis must not be nudged at all, so even a tiny drift counts as a
    // failure.
    EXPECT_EQ(rb->Owner().transform.Position().y, 5.0f);
    EXPECT_EQ(rb->Velocity().y, 0.0f);
    // Velocity set into a frozen axis is dropped too.
    rb->SetVelocity({1, 3, 0});
    EXPECT_EQ(rb->Velocity().y, 0.0f);
    EXPECT_EQ(rb->Velocity().x, 1.0f);
}

TEST_F(PhysicsTest, FrozenBodyDoesNotMoveOrTurnWhenHit) {
    SceneObject *target = nullptr, *ball = nullptr;
    Build([&](Scene& s) {
        target = BodyBox(s, "target", {0, 3, 0});
        target->GetComponent<RigidBody>()->SetConstraints(RigidbodyConstraints::FreezeAll);
        target->AddComponent<ContactLog>();
        ball = s.Create("ball");
        ball->transform.SetPosition({-3, 3.3f, 0.3f});  // off-centre, to push a turn as well
        ball->AddComponent<SphereCollider>()->SetRadius(0.3f);
        auto* rb = ball->AddComponent<RigidBody>();
        rb->SetMass(20);
        rb->SetUseGravity(false);
        // With gravity off the ball flies level at y = 3.3, inside the target's span of 2.5 to
        // 3.5. It touches when its centre is at x = -0.8, after 2.2 m or 0.22 s, well within the
        // 60 steps.
        rb->SetVelocity({10, 0, 0});
    });
    Steps(60);
    // The hit must be reported once even though the target cannot move. Without this check the
    // position tests below would also pass if the ball had missed.
    EXPECT_EQ(target->GetComponent<ContactLog>()->Count("collision.enter:ball"), 1);
    EXPECT_LT(ball->GetComponent<RigidBody>()->Velocity().x, 5.0f) << "the ball should have bounced off";
    Vec3 p = target->transform.Position();
    EXPECT_NEAR(p.x, 0, 1e-5f);
    EXPECT_NEAR(p.y, 3, 1e-5f);
    EXPECT_NEAR(p.z, 0, 1e-5f);
    EXPECT_LT(AngleBetween(target->transform.Rotation(), Quat::Identity()), 0.01f);
}

struct SlopeCase {
    const char* name;
    RigidbodyConstraints constraints;
    // Whether the ball is expected to travel along z; it picks the branch at the end of the test.
    bool slides;
};

class PhysicsSlopeFreeze : public PhysicsTest, public ::testing::WithParamInterface<SlopeCase> {};

// A ball dropped on a slope that falls away along +z.
TEST_P(PhysicsSlopeFreeze, FrozenZFallsButDoesNotSlide) {
    SceneObject* ball = nullptr;
    Build([&](Scene& s) {
        SceneObject* slope = StaticBox(s, "slope", {0, 0, 0}, {10, 1, 20});
        slope->transform.SetEulerAngles({20, 0, 0});
        ball = s.Create("ball");
        ball->transform.SetPosition({0, 3, 0});
        ball->AddComponent<SphereCollider>();
        ball->AddComponent<RigidBody>()->SetConstraints(GetParam().constraints);
    });
    Steps(100);
    Vec3 p = ball->transform.Position();
    // At rest at z = 0 the ball's centre is about (0.5 + 0.5) / cos 20° = 1.06 high, so a height
    // below 2 shows that freezing z did not hold up the fall.
    EXPECT_LT(p.y, 2.0f) << "it should have fallen onto the slope";
    if (GetParam().slides) {
        EXPECT_GT(std::fabs(p.z), 0.5f);
    } else {
        // The slope pushes towards +z at each contact, and that push must leave both position and
        // velocity at exactly zero.
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_EQ(ball->GetComponent<RigidBody>()->Velocity().z, 0.0f);
    }
}

// The free case is the control: it shows that this slope does move a ball, so the frozen cases
// prove something. Constraints are flags and can be combined.
INSTANTIATE_TEST_SUITE_P(Constraints, PhysicsSlopeFreeze,
                         ::testing::Values(SlopeCase{"free", RigidbodyConstraints::None, true},
                                           SlopeCase{"z_frozen", RigidbodyConstraints::FreezePositionZ, false},
                                           SlopeCase{"z_and_rotation_frozen",
                                                     RigidbodyConstraints::FreezePositionZ |
                                                         RigidbodyConstraints::FreezeRotation,
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------- kinematic ----------------

TEST_F(PhysicsTest, KinematicFlagCanBeToggledWhileRunning) {
    RigidBody* rb = nullptr;
    Build([&](Scene& s) {
        rb = BodyBox(s, "body", {0, 10, 0})->GetComponent<RigidBody>();
        rb->SetKinematic(true);
    });
    Steps(25);
    // Left to gravity, the body would have dropped more than a metre in these 25 steps.
    EXPECT_EQ(rb->Owner().transform.Position().y, 10.0f);

    // It follows its transform, and the world sees it there.
    rb->Owner().transform.SetPosition({5, 10, 0});
    Steps(1);
    RaycastHit hit;
    // The ray starts at y = 20 over the new place. It hits the top at 10 + 0.5 only if the step
    // carried the transform into the world.
    ASSERT_TRUE(Physics::Raycast({5, 20, 0}, Vec3::Down(), hit));
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_NEAR(hit.point.y, 10.5f, 1e-3f);

    rb->SetKinematic(false);
    // Half a second of free fall covers about 1.27 m, from 10 to about 8.7. The body must wake and
    // feel gravity again as soon as the flag is cleared.
    Steps(25);
    float y = rb->Owner().transform.Position().y;
    EXPECT_LT(y, 9.0f);

    rb->SetKinematic(true);
    Steps(25);
    // Turning the flag back on in mid-fall stops the body where it is; the speed it had gained may
    // not carry it on.
    EXPECT_EQ(rb->Owner().transform.Position().y, y);
}

TEST_F(PhysicsTest, MovingKinematicBodyPushesDynamicOnes) {
    SceneObject *pusher = nullptr, *crate = nullptr;
    Build([&](Scene& s) {
        StaticBox(s, "ground", {0, 0, 0}, {40, 1, 40});
        // The pusher's underside is at 0.6, just above the ground's top at 0.5, so it pushes the
        // crate without dragging along the ground.
        pusher = BodyBox(s, "pusher", {-3, 1.6f, 0}, {1, 2, 2});
        pusher->GetComponent<RigidBody>()->SetKinematic(true);
        // 0.05 m in each step of 0.02 s makes 2.5 m/s.
        pusher->AddComponent<StepHook>()->fn = [&] { pusher->transform.Translate({0.05f, 0, 0}, Space::World); };
        crate = BodyBox(s, "crate", {0, 1, 0});
        crate->AddComponent<ContactLog>();
    });
    Steps(100);  // the pusher travels 5 m
    EXPECT_EQ(crate->GetComponent<ContactLog>()->Count("collision.enter:pusher"), 1);
    EXPECT_NEAR(pusher->transform.Position().x, 2.0f, 1e-3f);
    // The pusher's front face ends at x = 2.5, so a crate still ahead of it has its centre at
    // about 3 or beyond.
    EXPECT_GT(crate->transform.Position().x, 2.4f) << "the crate should have been pushed ahead";
    // The test never sets this velocity: it has to be worked out from the movement of the
    // transform, 0.05 / 0.02 = 2.5.
    EXPECT_NEAR(pusher->GetComponent<RigidBody>()->Velocity().x, 2.5f, 0.01f);
}

// ---------------- triggers ----------------

TEST_F(PhysicsTest, TriggerEnterStayExitReachTheTriggerTheBodyAndTheChildCollider) {
    SceneObject *zone = nullptr, *car = nullptr, *hull = nullptr;
    Build([&](Scene& s) {
        zone = StaticBox(s, "zone", {0, 0, 0}, {4, 2, 4});
        zone->GetComponent<BoxCollider>()->SetTrigger(true);
        zone->AddComponent<ContactLog>();
        car = s.Create("car");
        car->transform.SetPosition({0, 3, 0});
        car->AddComponent<RigidBody>();
        car->AddComponent<ContactLog>();
        hull = s.Create("hull", car);
        hull->AddComponent<BoxCollider>();
        hull->AddComponent<ContactLog>();
    });
    // The unit cube touches the zone from y = 1.5 down to -1.5, about 20 steps of the fall, which
    // leaves plenty of room for stay events between enter and exit.
    Steps(100);  // falls through the zone and out below it
    ASSERT_LT(car->transform.Position().y, -3.0f);
    // The collider sits on the hull and the body on the car, and both objects must hear of the
    // zone. The zone in turn names the hull, the object that holds the collider.
    for (SceneObject* o : {car, hull}) {
        auto* log = o->GetComponent<ContactLog>();
        SCOPED_TRACE(o->Name());
        EXPECT_EQ(log->Count("trigger.enter:zone"), 1);
        EXPECT_EQ(log->Count("trigger.exit:zone"), 1);
        EXPECT_GT(log->Count("trigger.stay:zone"), 3);
        EXPECT_LT(log->First("trigger.enter:zone"), log->First("trigger.stay:zone"));
        EXPECT_LT(log->Last("trigger.stay:zone"), log->First("trigger.exit:zone"));
    }
    auto* zoneLog = zone->GetComponent<ContactLog>();
    EXPECT_EQ(zoneLog->Count("trigger.enter:hull"), 1);
    EXPECT_EQ(zoneLog->Count("trigger.exit:hull"), 1);
    // Both sides are told in the same steps, so the counts must match whatever the number is.
    EXPECT_EQ(zoneLog->Count("trigger.stay:hull"), car->GetComponent<ContactLog>()->Count("trigger.stay:zone"));
    EXPECT_EQ(zoneLog->CountPrefix("collision."), 0);
}

TEST_F(PhysicsTest, TriggersNeedABodyOnOneSide) {
    SceneObject *zone = nullptr, *wall = nullptr, *lift = nullptr;
    Build([&](Scene& s) {
        zone = StaticBox(s, "zone", {0, 0, 0}, {4, 4, 4});
        zone->GetComponent<BoxCollider>()->SetTrigger(true);
        zone->AddComponent<ContactLog>();
        // The wall lies fully inside the zone, but neither of the two has a body, so the overlap
        // goes unreported.
        wall = StaticBox(s, "wall", {0, 0, 0}, {1, 1, 1});
        wall->AddComponent<ContactLog>();
        // A kinematic body counts as a body.
        lift = BodyBox(s, "lift", {1, 0, 0}, {0.5f, 0.5f, 0.5f});
        lift->GetComponent<RigidBody>()->SetKinematic(true);
    });
    Steps(5);
    auto* zoneLog = zone->GetComponent<ContactLog>();
    EXPECT_EQ(zoneLog->CountPrefix("trigger.enter:wall"), 0);
    EXPECT_EQ(wall->GetComponent<ContactLog>()->CountPrefix("trigger."), 0);
    EXPECT_EQ(zoneLog->Count("trigger.enter:lift"), 1);
}

TEST_F(PhysicsTest, BodysOwnTriggerReportsOthersButNotItsOwnColliders) {
    SceneObject *car = nullptr, *sensor = nullptr, *wall = nullptr;
    Build([&](Scene& s) {
        car = s.Create("car");
        car->transform.SetPosition({0, 0, 0});
        auto* rb = car->AddComponent<RigidBody>();
        // There is no ground here, so without this the car would drop away instead of driving
        // level at the wall.
        rb->SetUseGravity(false);
        rb->SetVelocity({0, 0, 2});
        car->AddComponent<ContactLog>();
        car->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
        sensor = s.Create("sensor", car);
        sensor->transform.SetLocalPosition({0, 0, 2});  // overlaps the hull
        // The sensor covers z = 1 to 3 while the hull ends at 2. They overlap from the start,
        // which would be reported if parts of one body were checked against each other.
        auto* box = sensor->AddComponent<BoxCollider>();
        box->SetSize({1, 1, 2});
        box->SetTrigger(true);
        sensor->AddComponent<ContactLog>();
        wall = StaticBox(s, "wall", {0, 0, 5}, {6, 3, 0.5f});
        wall->AddComponent<ContactLog>();
    });
    Steps(5);
    EXPECT_TRUE(car->GetComponent<ContactLog>()->events.empty()) << "no reports between parts of one body";
    // The wall's near face is at z = 4.75. At 2 m/s the sensor, with its front at 3, gets there
    // after about 44 steps and the hull, with its front at 2, after about 69. The 85 steps in
    // total cover both.
    Steps(80);  // the sensor reaches the wall, then the hull hits it
    for (SceneObject* o : {car, sensor}) {
        SCOPED_TRACE(o->Name());
        // The car has no trigger of its own; it hears of the wall through the sensor, as the body
        // the sensor belongs to.
        EXPECT_EQ(o->GetComponent<ContactLog>()->Count("trigger.enter:wall"), 1);
        EXPECT_EQ(o->GetComponent<ContactLog>()->CountPrefix("trigger.enter:car"), 0);
        EXPECT_EQ(o->GetComponent<ContactLog>()->CountPrefix("trigger.enter:sensor"), 0);
    }
    EXPECT_EQ(wall->GetComponent<ContactLog>()->Count("trigger.enter:sensor"), 1);
    // One wall, two kinds of report: a trigger event for the sensor and a collision for the solid
    // hull.
    EXPECT_EQ(wall->GetComponent<ContactLog>()->Count("collision.enter:car"), 1);
}

TEST_F(PhysicsTest, ColliderJoinsABodyAddedOrParentedLater) {
    struct Case {
        const char* name;
        bool reparent;
    };
    for (Case c : {Case{"body added to the collider's object", false}, Case{"collider moved under a body", true}}) {
        SCOPED_TRACE(c.name);
        SceneObject *crate = nullptr, *holder = nullptr;
        Build([&](Scene& s) {
            crate = StaticBox(s, "crate", {0, 5, 0}, {1, 1, 1});
            holder = s.Create("holder");
            holder->transform.SetPosition({0, 6, 0});
        });
        Steps(10);
        // The crate has to start as a static collider in the world, so that what follows tests the
        // change from static to moving.
        ASSERT_EQ(crate->GetComponent<BoxCollider>()->AttachedRigidbody(), nullptr);
        ASSERT_EQ(crate->transform.Position().y, 5.0f);
        RigidBody* rb = nullptr;
        if (c.reparent) {
            rb = holder->AddComponent<RigidBody>();
            // The crate keeps its world position when it is moved under the holder. Were its old
            // coordinates read as local ones, it would jump to y = 11 and could not be below 4
            // after 25 steps.
            crate->transform.SetParent(&holder->transform);
        } else {
            rb = crate->AddComponent<RigidBody>();
        }
        Steps(25);
        EXPECT_EQ(crate->GetComponent<BoxCollider>()->AttachedRigidbody(), rb);
        EXPECT_LT(crate->transform.Position().y, 4.0f) << "it falls with its body";
        RaycastHit hit;
        // The ray starts 10 m above the crate, so a static shape left behind at y = 5 would lie in
        // its way and be hit first.
        ASSERT_TRUE(Physics::Raycast(crate->transform.Position() + Vec3{0, 10, 0}, Vec3::Down(), hit));
        EXPECT_EQ(hit.collider, crate->GetComponent<BoxCollider>());
        // In the second case this body is on the holder, not on the object that was hit.
        EXPECT_EQ(hit.rigidbody, rb);
    }
}

TEST_F(PhysicsTest, TriggerFlagCanChangeWhileRunning) {
    struct Case {
        const char* name;
        bool flipGround;
    };
    for (Case c : {Case{"ground becomes a trigger", true}, Case{"body becomes a trigger", false}}) {
        SCOPED_TRACE(c.name);
        SceneObject *ground = nullptr, *body = nullptr;
        Build([&](Scene& s) {
            ground = StaticBox(s, "ground", {0, 0, 0}, {20, 1, 20});
            // Starting at 1.2, the cube drops 0.2 m before it lands, so the landing gives a proper
            // enter event first.
            body = BodyBox(s, "body", {0, 1.2f, 0});
            body->AddComponent<ContactLog>();
        });
        Steps(50);
        auto* log = body->GetComponent<ContactLog>();
        ASSERT_NEAR(body->transform.Position().y, 1.0f, 0.03f);
        ASSERT_EQ(log->Count("collision.enter:ground"), 1);
        (c.flipGround ? static_cast<Collider*>(ground->GetComponent<BoxCollider>())
                      : body->GetComponent<BoxCollider>())
            ->SetTrigger(true);
        // In one second the body falls from y = 1 to about -4. It clears the ground's underside on
        // the way, so the trigger exit is due as well.
        Steps(50);
        EXPECT_LT(body->transform.Position().y, -2.0f) << "it should fall through";
        EXPECT_EQ(log->Count("collision.exit:ground"), 1);
        EXPECT_EQ(log->Count("trigger.enter:ground"), 1);
        EXPECT_EQ(log->Count("trigger.exit:ground"), 1);
        // The pair must be closed as a collision before it opens as a trigger, or a listener would
        // hold two kinds of contact with the same collider at once.
        EXPECT_LT(log->First("collision.exit:ground"), log->First("trigger.enter:ground"));
    }
}

// ---------------- collisions ----------------

TEST_F(PhysicsTest, CollisionEnterStayExitWithImpactDetails) {
    SceneObject *ground = nullptr, *body = nullptr;
    Build([&](Scene& s) {
        ground = StaticBox(s, "ground", {0, 0, 0}, {20, 1, 20});
        ground->AddComponent<ContactLog>();
        body = BodyBox(s, "body", {0, 5, 0});
        body->AddComponent<ContactLog>();
    });
    // The fall of 4 m takes about 0.9 s. The rest of the 2 s is spent lying on the ground, which
    // is where the stay events come from.
    Steps(100);
    auto* bodyLog = body->GetComponent<ContactLog>();
    auto* groundLog = ground->GetComponent<ContactLog>();
    ASSERT_EQ(bodyLog->Count("collision.enter:ground"), 1);
    ASSERT_EQ(groundLog->Count("collision.enter:body"), 1);
    EXPECT_GT(bodyLog->Count("collision.stay:ground"), 10);

    // Dropped 4 m: about 8.9 m/s at impact.
    const Collision& hitBody = bodyLog->collisions[0];
    EXPECT_EQ(hitBody.collider, ground->GetComponent<BoxCollider>());
    // The ground has no RigidBody, so the body field is null and gameObject falls back to the
    // collider's own object.
    EXPECT_EQ(hitBody.rigidbody, nullptr);
    EXPECT_EQ(hitBody.gameObject, ground);
    // The velocity is the other side's minus one's own: 0 - (-8.86) is positive for the falling
    // body, and the ground's report below has the opposite sign.
    EXPECT_NEAR(hitBody.relativeVelocity.y, 8.86f, 0.3f);
    ASSERT_FALSE(hitBody.contacts.empty());
    for (const ContactPoint& cp : hitBody.contacts) {
        EXPECT_NEAR(cp.normal.y, 1.0f, 1e-3f) << "from the ground towards the body";
        EXPECT_NEAR(cp.point.y, 0.5f, 0.05f);
        EXPECT_EQ(cp.thisCollider, body->GetComponent<BoxCollider>());
        EXPECT_EQ(cp.otherCollider, ground->GetComponent<BoxCollider>());
    }
    // The impulse is the one that acted on the receiver, so for the falling body it points up.
    EXPECT_GT(hitBody.impulse.y, 0.0f);

    // The same contact as the ground sees it: the roles of the colliders are swapped, and normal
    // and velocity are turned round.
    const Collision& hitGround = groundLog->collisions[0];
    EXPECT_EQ(hitGround.rigidbody, body->GetComponent<RigidBody>());
    EXPECT_EQ(hitGround.gameObject, body);
    EXPECT_NEAR(hitGround.relativeVelocity.y, -8.86f, 0.3f);
    ASSERT_FALSE(hitGround.contacts.empty());
    EXPECT_NEAR(hitGround.contacts[0].normal.y, -1.0f, 1e-3f);

    // At 10 m/s upwards the body is still rising after 0.2 s, so it has left the ground and cannot
    // have landed for a second time.
    body->GetComponent<RigidBody>()->SetVelocity({0, 10, 0});
    Steps(10);
    EXPECT_EQ(bodyLog->Count("collision.exit:ground"), 1);
    EXPECT_EQ(groundLog->Count("collision.exit:body"), 1);
}

TEST_F(PhysicsTest, DisablingOrDestroyingATouchingColliderSendsExits) {
    struct Case {
        const char* name;
        std::function<void(SceneObject& body)> end;
        // False for the destroyed object, as its pointer must not be used again after the case has
        // ended it.
        bool comesBack;
    };
    const Case cases[] = {
        {"collider disabled", [](SceneObject& b) { b.GetComponent<BoxCollider>()->SetEnabled(false); }, true},
        {"object deactivated", [](SceneObject& b) { b.SetActive(false); }, true},
        {"object destroyed", [](SceneObject& b) { SceneObject::Destroy(&b); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject *zone = nullptr, *body = nullptr;
        Build([&](Scene& s) {
            StaticBox(s, "ground", {0, 0, 0}, {20, 1, 20})->AddComponent<ContactLog>();
            zone = StaticBox(s, "zone", {0, 1, 0}, {3, 2, 3});
            zone->GetComponent<BoxCollider>()->SetTrigger(true);
            zone->AddComponent<ContactLog>();
            // At y = 1 the cube rests on the ground and sits inside the zone, so a single ending
            // has to close a collision and a trigger contact.
            body = BodyBox(s, "body", {0, 1, 0});
        });
        Steps(10);
        // The logs are fetched before the body is ended and belong to the objects that survive,
        // because those are the ones that must hear of the exit.
        auto* groundLog = engine.ActiveScene()->Find("ground")->GetComponent<ContactLog>();
        auto* zoneLog = zone->GetComponent<ContactLog>();
        ASSERT_EQ(groundLog->Count("collision.enter:body"), 1);
        ASSERT_EQ(zoneLog->Count("trigger.enter:body"), 1);
        c.end(*body);
        Steps(5);
        EXPECT_EQ(groundLog->Count("collision.exit:body"), 1);
        EXPECT_EQ(zoneLog->Count("trigger.exit:body"), 1);
        // The count is remembered rather than compared with a number, since only its standing
        // still over the next steps matters.
        int stays = zoneLog->Count("trigger.stay:body");
        Steps(5);
        EXPECT_EQ(zoneLog->Count("trigger.stay:body"), stays) << "no callbacks for a collider that left";
        if (c.comesBack) {
            // Both switches are turned on because the loop does not know which of them the case
            // turned off.
            body->SetActive(true);
            body->GetComponent<BoxCollider>()->SetEnabled(true);
            Steps(5);
            // Coming back is a new contact, so it starts with a second enter rather than going on
            // with stays.
            EXPECT_EQ(zoneLog->Count("trigger.enter:body"), 2);
        }
    }
}

TEST_F(PhysicsTest, UnloadingTheSceneSendsNoExits) {
    ContactLog* zoneLog = nullptr;
    int exits = -1;
    Build([&](Scene& s) {
        SceneObject* zone = StaticBox(s, "zone", {0, 0, 0}, {3, 3, 3});
        zone->GetComponent<BoxCollider>()->SetTrigger(true);
        zoneLog = zone->AddComponent<ContactLog>();
        // The count lives in the test because the ContactLog goes away with its scene and cannot
        // be asked afterwards.
        zoneLog->onTrigger = [&](const std::string& phase, Collider&) {
            if (phase == "exit") ++exits;
        };
        BodyBox(s, "body", {0, 0, 0})->GetComponent<RigidBody>()->SetUseGravity(false);
    });
    Steps(3);
    ASSERT_EQ(zoneLog->Count("trigger.enter:body"), 1);
    // Counting starts here, just before the load, with the body still inside the zone. Starting
    // the empty scene is what takes the zone and the body down.
    exits = 0;
    SceneManager::Register({kSceneIndex + 1, "empty", {[](Scene&) {}}});
    engine.Start(kSceneIndex + 1);
    EXPECT_EQ(exits, 0);
}

TEST_F(PhysicsTest, DestroyingOrDeactivatingObjectsInsideATriggerCallbackIsSafe) {
    std::vector<SceneObject*> bodies;
    ContactLog* zoneLog = nullptr;
    Build([&](Scene& s) {
        SceneObject* zone = StaticBox(s, "zone", {0, 0, 0}, {10, 2, 10});
        zone->GetComponent<BoxCollider>()->SetTrigger(true);
        zoneLog = zone->AddComponent<ContactLog>();
        for (int i = 0; i < 4; ++i) {
            SceneObject* root = s.Create("root" + std::to_string(i));
            // The bodies stand at x = -3, -1, 1 and 3, all at one height, so they reach the zone's
            // top in the same step.
            root->transform.SetPosition({i * 2.0f - 3, 2.0f, 0});
            root->AddComponent<RigidBody>();
            root->AddComponent<ContactLog>();
            SceneObject* child = s.Create("child" + std::to_string(i), root);
            child->AddComponent<SphereCollider>();
            bodies.push_back(root);
        }
        // Every body enters in the same step; the first callback wipes out the others.
        zoneLog->onTrigger = [&](const std::string& phase, Collider& other) {
            if (phase != "enter") return;
            for (SceneObject* b : bodies) {
                // The collider that entered is on the child, so its root has to be reached through
                // the attached body. That one is spared.
                if (b == &other.AttachedRigidbody()->Owner()) continue;
                // Two of the roots are marked for destruction and the other two for deactivation,
                // so both ways of leaving in the middle of a callback are covered, save for the
                // one that entered.
                if (b->Name() == "root1" || b->Name() == "root3")
                    SceneObject::Destroy(b);
                else
                    b->SetActive(false);
            }
        };
    });
    Steps(80);
    // One body entered; the rest were gone before their turn, and each one that had entered left.
    EXPECT_EQ(zoneLog->CountPrefix("trigger.enter:"), 1);
    // The survivor falls out of the zone within the 80 steps, which gives its exit. The others
    // never had an enter, so an exit for them would upset the balance.
    EXPECT_EQ(zoneLog->CountPrefix("trigger.exit:"), zoneLog->CountPrefix("trigger.enter:"));
    EXPECT_EQ(engine.ActiveScene()->Find("root1"), nullptr);
}

// ---------------- ray casts ----------------

TEST_F(PhysicsTest, RayHitsTheNearestColliderWithItsDetails) {
    SceneObject *near = nullptr, *car = nullptr, *hull = nullptr;
    Build([&](Scene& s) {
        // The far box is made before the near one, so an answer in order of creation would be
        // wrong.
        StaticBox(s, "far", {0, 0, 10}, {1, 1, 1});
        near = StaticBox(s, "near", {0, 0, 5}, {1, 1, 1});
        car = s.Create("car");
        car->transform.SetPosition({3, 0, 5});
        car->AddComponent<RigidBody>()->SetUseGravity(false);
        hull = s.Create("hull", car);
        hull->AddComponent<BoxCollider>();
    });
    RaycastHit hit;
    // The direction is 2 long, yet the distance below is 4.5 m, so the direction must be brought
    // to unit length first. No step has run since Build: queries work as soon as the scene has
    // started.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit));
    EXPECT_EQ(hit.collider, near->GetComponent<BoxCollider>());
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.transform, &near->transform);

    // The front face is 4.5 m away, so a limit of 4 m ends the ray before it.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vec3::Forward(), hit, 4.0f)) << "beyond the maximum distance";
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vec3::Back(), hit));

    // A body's child collider: the collider, the body, and the body's transform.
    ASSERT_TRUE(Physics::Raycast({3, 10, 5}, Vec3::Down(), hit));
    EXPECT_EQ(hit.collider, hull->GetComponent<BoxCollider>());
    EXPECT_EQ(hit.rigidbody, car->GetComponent<RigidBody>());
    EXPECT_EQ(hit.transform, &car->transform);
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);

    // The results come sorted by distance. The car is 3 m to the side and takes no part.
    std::vector<RaycastHit> all = Physics::RaycastAll({0, 0, 0}, Vec3::Forward());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider->Owner().Name(), "near");
    EXPECT_EQ(all[1].collider->Owner().Name(), "far");
}

TEST_F(PhysicsTest, RaysHitLargeShapesPrecisely) {
    Build([&](Scene& s) {
        StaticBox(s, "ground", {0, 0, 0}, {500, 1, 500});
        SceneObject* dome = s.Create("dome");
        dome->transform.SetPosition({1000, 0, 0});
        dome->AddComponent<SphereCollider>()->SetRadius(100);
    });
    float worstBox = 0, worstSphere = 0;
    for (int i = 0; i < 100; ++i) {
        // Uneven strides spread the rays over the ground without a regular pattern. x runs from
        // -240 to about 232 and z from 200 to about -187, inside the half-width of 250.
        float x = -240 + i * 4.77f, z = 200 - i * 3.91f;
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({x, 1.3f, z}, Vec3::Down(), hit));
        worstBox = std::max(worstBox, std::fabs(hit.point.y - 0.5f));
        // Scaled by 0.3, the offsets stay within 94 m of the axis, so each ray meets the sphere of
        // radius 100.
        ASSERT_TRUE(Physics::Raycast({1000 + x * 0.3f, 150, z * 0.3f}, Vec3::Down(), hit));
        // Any point on the surface must be 100 m from the centre, which checks hits on slanted
        // parts as well as at the top.
        worstSphere = std::max(worstSphere, std::fabs(Distance(hit.point, {1000, 0, 0}) - 100));
    }
    EXPECT_LT(worstBox, 1e-4f);
    EXPECT_LT(worstSphere, 5e-3f);
}

TEST_F(PhysicsTest, RayLayerMasksAndTriggers) {
    SceneObject *near = nullptr, *mid = nullptr, *far = nullptr;
    Build([&](Scene& s) {
        near = StaticBox(s, "near", {0, 0, 3}, {1, 1, 1});
        mid = StaticBox(s, "mid", {0, 0, 6}, {1, 1, 1});
        far = StaticBox(s, "far", {0, 0, 9}, {1, 1, 1});
    });
    // Turns a query into the name of what it hit, or "none", so that each mask can be checked in a
    // line.
    auto first = [](int mask, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) -> std::string {
        RaycastHit hit;
        if (!Physics::Raycast({0, 0, 0}, Vec3::Forward(), hit, kInfinity, mask, q)) return "none";
        return hit.collider->Owner().Name();
    };
    // No step or sync follows the changes in this test: layer, trigger flag and active state must
    // count in the very next query.
    near->SetLayer(8);
    EXPECT_EQ(first(kDefaultRaycastLayers), "near");
    // The inverted mask drops layer 8 alone, so the ray passes through the near box.
    EXPECT_EQ(first(~(1 << 8)), "mid");
    EXPECT_EQ(first(1 << 8), "near");
    EXPECT_EQ(first(0), "none");

    near->SetLayer(kIgnoreRaycastLayer);
    EXPECT_EQ(first(kDefaultRaycastLayers), "mid") << "layer 2 is out of the default mask";
    EXPECT_EQ(first(kAllLayers), "near");
    near->SetLayer(0);

    mid->GetComponent<BoxCollider>()->SetTrigger(true);
    // With the near box switched off, the trigger is the first thing on the ray.
    near->SetActive(false);
    EXPECT_EQ(first(kDefaultRaycastLayers), "mid") << "triggers are hit by default";
    EXPECT_EQ(first(kDefaultRaycastLayers, QueryTriggerInteraction::Ignore), "far");
    Physics::SetQueriesHitTriggers(false);
    EXPECT_EQ(first(kDefaultRaycastLayers), "far");
    // An explicit choice in the query wins over the global setting; only UseGlobal follows it.
    EXPECT_EQ(first(kDefaultRaycastLayers, QueryTriggerInteraction::Collide), "mid");
    // Put back because the setting is static and does not belong to this scene.
    Physics::SetQueriesHitTriggers(true);
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, Vec3::Forward(), kInfinity, kDefaultRaycastLayers,
                                  QueryTriggerInteraction::Ignore)
                  .size(),
              1u);
}

struct InsideCase {
    const char* name;
    std::function<void(SceneObject&)> addCollider;
};

class PhysicsRayFromInside : public PhysicsTest, public ::testing::WithParamInterface<InsideCase> {};

TEST_P(PhysicsRayFromInside, DoesNotHitTheColliderItStartsIn) {
    Build([&](Scene& s) {
        SceneObject* shell = s.Create("shell");
        // The offset and the turn put the ray's origin away from the shell's centre but still
        // inside it: about 0.37 m off, while the thinnest shape reaches 1.5 m.
        shell->transform.SetPosition({0.2f, 0.1f, 0.3f});
        shell->transform.SetEulerAngles({10, 30, 0});
        GetParam().addCollider(*shell);
        StaticBox(s, "beyond", {0, 0, 8}, {1, 1, 1});
    });
    for (Vec3 dir : {Vec3::Forward(), Vec3::Up(), Vec3{1, -1, 0.5f}}) {
        // RaycastAll is used because it would also reveal a hit on the far wall on the way out,
        // which a nearest-hit query could hide.
        std::vector<RaycastHit> hits = Physics::RaycastAll({0, 0, 0}, dir);
        for (const RaycastHit& h : hits) EXPECT_NE(h.collider->Owner().Name(), "shell");
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vec3::Forward(), hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "beyond");
    // From outside, the same collider is hit.
    ASSERT_TRUE(Physics::Raycast({0, 0, -10}, Vec3::Forward(), hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "shell");
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PhysicsRayFromInside,
    ::testing::Values(InsideCase{"box", [](SceneObject& o) { o.AddComponent<BoxCollider>()->SetSize({3, 3, 3}); }},
                      InsideCase{"sphere", [](SceneObject& o) { o.AddComponent<SphereCollider>()->SetRadius(2); }},
                      InsideCase{"capsule",
                                 [](SceneObject& o) {
                                     auto* c = o.AddComponent<CapsuleCollider>();
                                     c->SetRadius(1.5f);
                                     c->SetHeight(5);
                                 }},
                      InsideCase{"body_child",
                                 [](SceneObject& o) {
                                     // Here the collider belongs to a body, and the same rule must
                                     // hold.
                                     o.AddComponent<RigidBody>()->SetKinematic(true);
                                     o.AddComponent<BoxCollider>()->SetSize({3, 3, 3});
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, BadRaysAreRefusedWithALogLine) {
    Build([&](Scene& s) { StaticBox(s, "box", {0, 0, 3}, {1, 1, 1}); });
    LogCapture log;
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({std::nanf(""), 0, 0}, Vec3::Forward(), hit));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, kInfinity}, hit));
    EXPECT_EQ(log.Count("ray cast refused"), 2u);
    // Made after the lines were counted: a zero direction must miss, and the test leaves open
    // whether it is logged.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vec3::Zero(), hit));
}

TEST_F(PhysicsTest, ColliderMovedByCodeIsSeenByRaysAndBodies) {
    SceneObject *ground = nullptr, *body = nullptr;
    Build([&](Scene& s) {
        ground = StaticBox(s, "ground", {0, 0, 0}, {4, 1, 4});
        body = BodyBox(s, "body", {0, 1, 0});
    });
    Steps(150);
    RigidBody* rb = body->GetComponent<RigidBody>();
    ASSERT_NEAR(body->transform.Position().y, 1.0f, 0.02f);
    ASSERT_TRUE(rb->IsSleeping()) << "the test needs a body at rest";

    ground->transform.SetPosition({20, -3, 0});
    RaycastHit hit;
    auto groundSeenAt = [&](Vec3 from) {
        // Asks for a hit and for the right collider, since the body could be hit instead.
        return Physics::Raycast(from, Vec3::Down(), hit) && hit.collider == ground->GetComponent<BoxCollider>();
    };
    // Queries see it after the next step, or at once after an explicit sync.
    Physics::SyncTransforms();
    // z = 1.5 is over the ground, which reaches to 2, but beside the body, which ends at 0.5, so
    // the body cannot get in the way.
    ASSERT_TRUE(groundSeenAt({20, 10, 1.5f}));
    EXPECT_NEAR(hit.point.y, -2.5f, 1e-3f);
    EXPECT_FALSE(groundSeenAt({0, 10, 1.5f}));
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vec3::Down(), hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "body") << "the body is still where it was";

    ground->transform.SetPosition({-20, -3, 0});
    // This time there is no explicit sync: one step has to carry the move into the world by
    // itself.
    Steps(1);
    EXPECT_TRUE(groundSeenAt({-20, 10, 1.5f}));
    EXPECT_FALSE(groundSeenAt({20, 10, 1.5f}));

    // The sleeping body lost its support and falls.
    Steps(25);
    EXPECT_LT(body->transform.Position().y, 0.0f);
}

TEST_F(PhysicsTest, BodyMovedByCodeIsTeleportedAndKeepsItsVelocity) {
    RigidBody* rb = nullptr;
    Build([&](Scene& s) {
        rb = BodyBox(s, "body", {0, 0, 0})->GetComponent<RigidBody>();
        rb->SetUseGravity(false);
        rb->SetVelocity({1, 0, 0});
    });
    Steps(10);
    EXPECT_NEAR(rb->Owner().transform.Position().x, 0.2f, 1e-4f);
    // If the jump of about 9.8 m were taken for motion within one step, it would come out as some
    // 490 m/s. The velocity must stay at 1, which adds another 0.2 m in ten steps.
    rb->Owner().transform.SetPosition({10, 5, 0});
    Steps(10);
    Vec3 p = rb->Owner().transform.Position();
    EXPECT_NEAR(p.x, 10.2f, 1e-4f);
    EXPECT_NEAR(p.y, 5.0f, 1e-5f);
    EXPECT_NEAR(rb->Velocity().x, 1.0f, 1e-5f);
}

TEST_F(PhysicsTest, BoundsAndClosestPointFollowTheTransform) {
    BoxCollider* box = nullptr;
    SphereCollider* ball = nullptr;
    CapsuleCollider* pill = nullptr;
    Build([&](Scene& s) {
        SceneObject* o = s.Create("box");
        o->transform.SetPosition({10, 0, 0});
        o->transform.SetLocalScale({2, 1, 1});
        o->transform.SetEulerAngles({0, 90, 0});
        box = o->AddComponent<BoxCollider>();
        box->SetSize({1, 2, 3});
        box->SetCenter({0.5f, 0, 0});
        ball = s.Create("ball")->AddComponent<SphereCollider>();
        pill = s.Create("pill")->AddComponent<CapsuleCollider>();
        // Direction 2 is the z axis. The pill has its default height of 2 and radius of 0.5, so it
        // ends at z = 1 and its straight part runs from -0.5 to 0.5.
        pill->SetDirection(2);
    });
    // Scaled to 2 x 2 x 3, turned so its x runs along world -z, centre offset 1 m that way.
    Bounds b = box->GetBounds();
    EXPECT_NEAR(b.center.x, 10, 1e-4f);
    // The centre offset is scaled as well: 0.5 * 2 = 1 m along the box's own x, which now points
    // to world -z.
    EXPECT_NEAR(b.center.z, -1, 1e-4f);
    // The box's z edge of 3 now lies along world x, so its half, 1.5, is found here. It also puts
    // the face at x = 11.5, used in the cases below.
    EXPECT_NEAR(b.extents.x, 1.5f, 1e-3f);
    EXPECT_NEAR(b.extents.y, 1.0f, 1e-3f);
    EXPECT_NEAR(b.extents.z, 1.0f, 1e-3f);

    struct Case {
        Collider* collider;
        Vec3 query, expected;
    };
    const Case cases[] = {
        {box, {10, 0, -1}, {10, 0, -1}},       // inside: the point itself
        {box, {20, 0.5f, -1}, {11.5f, 0.5f, -1}},
        {ball, {0, 3, 0}, {0, 0.5f, 0}},
        {ball, {0.1f, 0.1f, 0}, {0.1f, 0.1f, 0}},
        {pill, {0, 0, 5}, {0, 0, 1}},           // past the cap along its axis
        {pill, {3, 0, 0.2f}, {0.5f, 0, 0.2f}},  // beside the straight part
    };
    for (const Case& c : cases) {
        Vec3 p = c.collider->ClosestPoint(c.query);
        EXPECT_NEAR(Distance(p, c.expected), 0.0f, 1e-4f) << c.collider->Owner().Name() << " " << c.query.x << ","
                                                          << c.query.y << "," << c.query.z;
    }
}

TEST_F(PhysicsTest, ObjectKeptAcrossLoadsKeepsBeingSimulated) {
    struct Case {
        const char* name;
        bool sameFrame;  // kept and loaded after the frame's physics: the old world never sees it move
    };
    for (Case c : {Case{"steps in between", false}, Case{"same frame", true}}) {
        SCOPED_TRACE(c.name);
        SceneObject* kept = nullptr;
        Build([&](Scene& s) {
            kept = BodyBox(s, "kept", {0, 50, 0});
            StaticBox(s, "ground", {0, 0, 0}, {20, 1, 20});
        });
        SceneManager::Register({kSceneIndex + 1, "next", {[](Scene&) {}}});
        Steps(2);
        if (c.sameFrame) {
            // The hook runs in the coming frame after its physics, so marking the object as kept
            // and asking for the load happen with no step in between.
            kept->AddComponent<FrameHook>()->fn = [&] {
                SceneManager::DontDestroyOnLoad(kept);
                SceneManager::LoadScene(kSceneIndex + 1);
            };
        } else {
            SceneManager::DontDestroyOnLoad(kept);
            // These steps let the object move over to the scene for kept objects, and be simulated
            // there, before the load takes the old scene away.
            Steps(5);
            SceneManager::LoadScene(kSceneIndex + 1);
        }
        // LoadScene only asks for the load. This frame carries it out, and in the second case it
        // is also the one that runs the hook.
        Steps(1);
        ASSERT_EQ(SceneManager::ActiveSceneName(), "next");
        PhysicsWorld* keptWorld = PhysicsWorld::Find(kept->GetScene());
        ASSERT_NE(keptWorld, nullptr);
        // Collider and body must both have moved to the world of the object's present scene. A
        // pointer to the old world would dangle once that scene is gone.
        EXPECT_EQ(kept->GetComponent<BoxCollider>()->World(), keptWorld);
        EXPECT_EQ(kept->GetComponent<RigidBody>()->World(), keptWorld);
        float y = kept->transform.Position().y;
        Steps(10);
        // Even from rest, ten steps make a fall of about 0.216 m, so 0.2 is the least to expect.
        EXPECT_LT(kept->transform.Position().y, y - 0.2f) << "still falling";
        RaycastHit hit;
        // The kept object has a scene and a world of its own, and ray casts ask only the active
        // scene's world.
        EXPECT_FALSE(Physics::Raycast({0, 100, 0}, Vec3::Down(), hit)) << "the active scene's world has nothing";
        // The object outlives scene loads, so it has to be destroyed by hand or it would still be
        // there in the next case.
        SceneObject::Destroy(kept);
        Steps(1);
    }
}

// ---------------- box overlaps ----------------

TEST_F(PhysicsTest, BoxOverlapFindsWhatItOverlapsButNotWhatItTouches) {
    SceneObject *wall = nullptr, *car = nullptr, *cab = nullptr, *zone = nullptr, *ghost = nullptr;
    Build([&](Scene& s) {
        wall = StaticBox(s, "wall", {0, 0, 0}, {1, 4, 4});
        car = BodyBox(s, "car", {6, 0, 0}, {2, 1, 4}, 6000);
        car->GetComponent<RigidBody>()->SetKinematic(true);
        cab = s.Create("cab", car);
        cab->transform.SetLocalPosition({0, 1, 1});
        cab->AddComponent<BoxCollider>()->SetSize({2, 1, 1});
        zone = StaticBox(s, "zone", {0, 0, 10}, {4, 4, 4});
        zone->GetComponent<BoxCollider>()->SetTrigger(true);
        ghost = StaticBox(s, "ghost", {0, 0, -10}, {4, 4, 4});
        ghost->SetLayer(kIgnoreRaycastLayer);
    });
    Steps(1);
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> n;
        for (Collider* c : cs) n.push_back(c->Owner().Name());
        // Sorted so that the comparison does not depend on the order in which colliders are found.
        std::sort(n.begin(), n.end());
        return n;
    };
    using Names = std::vector<std::string>;
    struct Case {
        const char* what;
        // Half extents, unlike SetSize, which takes full edge lengths.
        Vec3 centre, half;
        Quat rotation;
        Names want;
    };
    // The wall's face is at x = 0.5. The first box starts at 1.0 - 0.6 = 0.4, so it overlaps; the
    // second starts at 1.5 - 1.0 = 0.5 and only touches. The turned one reaches 1.6 * cos 30° +
    // 0.2 * sin 30° = 1.49, down to x = 0.41. The cab sits on the car's roof at y = 0.5, so a thin
    // box around y = 1.4 finds just the cab.
    const Case cases[] = {
        {"into the wall", {1.0f, 0, 0}, {0.6f, 0.5f, 0.5f}, Quat::Identity(), {"wall"}},
        {"face to face with it", {1.5f, 0, 0}, {1.0f, 0.5f, 0.5f}, Quat::Identity(), {}},
        {"turned into it", {1.9f, 0, 0}, {1.6f, 0.2f, 0.2f}, Quat::Euler(0, 30, 0), {"wall"}},
        {"a body's own and child colliders", {6, 1, 1}, {0.5f, 1.0f, 0.5f}, Quat::Identity(), {"cab", "car"}},
        {"only the child", {6, 1.4f, 1}, {0.3f, 0.05f, 0.3f}, Quat::Identity(), {"cab"}},
        {"a trigger is passed over", {0, 0, 10}, {1, 1, 1}, Quat::Identity(), {}},
        {"an ignored layer is passed over", {0, 0, -10}, {1, 1, 1}, Quat::Identity(), {}},
        {"everything at once, each once", {3, 0.5f, 0}, {3.5f, 0.5f, 1}, Quat::Identity(), {"cab", "car", "wall"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(names(Physics::OverlapBox(c.centre, c.half, c.rotation, kDefaultRaycastLayers,
                                            QueryTriggerInteraction::Ignore)),
                  c.want);
    }
    // The same box found nothing in the list above. Finding the zone now shows that the trigger
    // setting, not a wrong place, was what left it out.
    EXPECT_EQ(names(Physics::OverlapBox({0, 0, 10}, {1, 1, 1}, Quat::Identity(), kAllLayers,
                                        QueryTriggerInteraction::Collide)),
              (Names{"zone"}));
    EXPECT_EQ(names(Physics::OverlapBox({0, 0, -10}, {1, 1, 1}, Quat::Identity(), kAllLayers)), (Names{"ghost"}));
    // A box moved by code is found where it now is once the world is synced.
    wall->transform.SetPosition({0, 0, 30});
    Physics::SyncTransforms();
    EXPECT_TRUE(Physics::OverlapBox({0, 0, 30}, {0.2f, 0.2f, 0.2f}).size() == 1);
    // The first box of the list, which used to overlap the wall: no shape may be left behind at
    // the old place.
    EXPECT_TRUE(Physics::OverlapBox({1.0f, 0, 0}, {0.6f, 0.5f, 0.5f}).empty());
    LogCapture log;
    EXPECT_TRUE(Physics::OverlapBox({NAN, 0, 0}, {1, 1, 1}).empty());
    EXPECT_TRUE(log.Contains("box overlap refused"));
}

TEST_F(PhysicsTest, QueriesLeaveOutWhatTheirFilterIgnores) {
    Build([&](Scene& s) {
        StaticBox(s, "wall", {0, 0, 0}, {1, 4, 4});
        StaticBox(s, "far", {0, 0, 6}, {1, 4, 4});
        SceneObject* car = BodyBox(s, "car", {6, 0, 0}, {2, 1, 4}, 6000);
        car->GetComponent<RigidBody>()->SetKinematic(true);
        SceneObject* cab = s.Create("cab", car);
        cab->transform.SetLocalPosition({0, 1, 1});
        cab->AddComponent<BoxCollider>()->SetSize({2, 1, 1});
    });
    Steps(1);
    auto ignoring = [](std::vector<std::string> names) -> ColliderFilter {
        // True means leave the collider out. The names are captured by value, so the filter can be
        // kept in a query after the argument is gone.
        return [names](const Collider& c) {
            return std::find(names.begin(), names.end(), c.Owner().Name()) != names.end();
        };
    };
    auto overlap = [](const ColliderFilter& ignore) {
        std::vector<std::string> n;
        for (Collider* c : Physics::OverlapBox(BoxQuery{{3, 0.5f, 0}, {3.5f, 0.5f, 1}, Quat::Identity(),
                                                        kDefaultRaycastLayers, false, ignore}))
            n.push_back(c->Owner().Name());
        std::sort(n.begin(), n.end());
        return n;
    };
    using Names = std::vector<std::string>;
    // An empty filter leaves nothing out.
    EXPECT_EQ(overlap({}), (Names{"cab", "car", "wall"}));
    EXPECT_EQ(overlap(ignoring({"wall"})), (Names{"cab", "car"}));
    EXPECT_EQ(overlap(ignoring({"cab"})), (Names{"car", "wall"})) << "the body's other collider is still found";
    EXPECT_EQ(overlap(ignoring({"cab", "car"})), (Names{"wall"}));

    RayQuery ray{{0, 0, -5}, Vec3::Forward(), kInfinity, kDefaultRaycastLayers, false, nullptr, ignoring({"wall"})};
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "far");
    // The far box is 4 deep and centred at z = 6, so its front face is at 4.
    EXPECT_NEAR(hit.point.z, 4.0f, 1e-3f);
    ASSERT_EQ(Physics::RaycastAll(ray).size(), 1u);
    // The filter is an ordinary field of the query, so it can be swapped and the same query used
    // again.
    ray.ignore = ignoring({"wall", "far"});
    EXPECT_FALSE(Physics::Raycast(ray, hit));
    // Down through the car: the cab left out, the car's own box is hit below it.
    RayQuery down{{6, 10, 1}, Vec3::Down(), kInfinity, kDefaultRaycastLayers, false, nullptr, ignoring({"cab"})};
    ASSERT_TRUE(Physics::Raycast(down, hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "car");
    // The car's roof is at 0.5. Had the cab counted, the hit would have been on its top at 1.5.
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
}

// ---------------- forces ----------------

struct ForceCase {
    ForceMode mode;
    // Force and Acceleration act over time and are applied in each step; Impulse and
    // VelocityChange take full effect at once and are applied a single time.
    bool everyStep;
    float expectedVx;  // after 1 s, mass 2, value 10
};

TEST_F(PhysicsTest, ForceModes) {
    // Force gives 10 / 2 * 1 s = 5 and Impulse 10 / 2 = 5, as both are divided by the mass.
    // Acceleration and VelocityChange take no notice of it and give 10.
    const ForceCase cases[] = {
        {ForceMode::Force, true, 5.0f},
        {ForceMode::Acceleration, true, 10.0f},
        {ForceMode::Impulse, false, 5.0f},
        {ForceMode::VelocityChange, false, 10.0f},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        RigidBody* rb = nullptr;
        Build([&](Scene& s) {
            SceneObject* o = BodyBox(s, "body", {0, 0, 0}, {1, 1, 1}, 2);
            rb = o->GetComponent<RigidBody>();
            rb->SetUseGravity(false);
            // The flag is the lambda's own state, hence mutable. It refers to the loop's c and rb,
            // so it may run only during the steps of this round; the next Build replaces the scene
            // and the hook with it.
            o->AddComponent<StepHook>()->fn = [&, first = true]() mutable {
                if (c.everyStep || first) rb->AddForce({10, 0, 0}, c.mode);
                first = false;
            };
        });
        Steps(50);
        EXPECT_NEAR(rb->Velocity().x, c.expectedVx, 0.01f);
        // A force without a point acts at the centre of mass, so it must not cause a spin.
        EXPECT_NEAR(rb->AngularVelocity().Length(), 0.0f, 1e-5f);
    }
}

TEST_F(PhysicsTest, ForceAtAPointTurnsTheBodyAndFrozenRotationHoldsIt) {
    RigidBody *spun = nullptr, *held = nullptr;
    Build([&](Scene& s) {
        spun = BodyBox(s, "spun", {0, 0, 0})->GetComponent<RigidBody>();
        held = BodyBox(s, "held", {5, 0, 0})->GetComponent<RigidBody>();
        held->SetConstraints(RigidbodyConstraints::FreezeRotation);
        for (RigidBody* rb : {spun, held}) {
            rb->SetUseGravity(false);
            // Drag would slow the spin over the five steps and spoil the exact rate checked below.
            rb->SetAngularDrag(0);
        }
    });
    // A push along +z on the +x side turns the body about -y.
    spun->AddForceAtPosition({0, 0, 1}, spun->WorldCenterOfMass() + Vec3{0.5f, 0, 0}, ForceMode::Impulse);
    held->AddForceAtPosition({0, 0, 1}, held->WorldCenterOfMass() + Vec3{0.5f, 0, 0}, ForceMode::Impulse);
    // A pure torque besides the off-centre push, so both ways of turning the body are tried
    // against the frozen rotation.
    held->AddTorque({0, 50, 0}, ForceMode::Force);
    Steps(5);
    // Unit cube of mass 1: I = 1/6, so w = 0.5 / (1/6) = 3 rad/s.
    EXPECT_NEAR(spun->AngularVelocity().y, -3.0f, 1e-3f);
    EXPECT_NEAR(spun->Velocity().z, 1.0f, 1e-4f);
    // The point is taken along the body's own right side, because by now it has turned about 3 *
    // 0.1 = 0.3 rad.
    Vec3 pv = spun->GetPointVelocity(spun->WorldCenterOfMass() + spun->Owner().transform.Right() * 0.5f);
    EXPECT_NEAR(Dot(pv - spun->Velocity(), spun->Owner().transform.Right()), 0.0f, 1e-4f);
    // Speed from rotation is rate times arm, 3 * 0.5 = 1.5 m/s, and the check above puts it at a
    // right angle to the arm.
    EXPECT_NEAR((pv - spun->Velocity()).Length(), 1.5f, 1e-3f);

    EXPECT_EQ(held->AngularVelocity().Length(), 0.0f);
    EXPECT_LT(AngleBetween(held->Owner().transform.Rotation(), Quat::Identity()), 1e-3f);
    // Only turning is frozen: the push still gives the full 1 m/s along z.
    EXPECT_NEAR(held->Velocity().z, 1.0f, 1e-4f);
}

TEST_F(PhysicsTest, RelativeForceFollowsTheBodysRotation) {
    RigidBody* rb = nullptr;
    Build([&](Scene& s) {
        SceneObject* o = BodyBox(s, "body", {0, 0, 0});
        o->transform.SetEulerAngles({0, 90, 0});  // forward is now +x
        rb = o->GetComponent<RigidBody>();
        rb->SetUseGravity(false);
    });
    // The object was turned after its body was added and no step has run, so the force must use
    // the transform's present rotation. The velocity can be read at once as well.
    rb->AddRelativeForce({0, 0, 2}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb->Velocity().x, 2.0f, 1e-4f);
    EXPECT_NEAR(rb->Velocity().z, 0.0f, 1e-4f);
}

TEST_F(PhysicsTest, NonFiniteInputIsRefusedWithALogLine) {
    RigidBody* rb = nullptr;
    BoxCollider* box = nullptr;
    Build([&](Scene& s) {
        SceneObject* o = BodyBox(s, "body", {0, 0, 0});
        rb = o->GetComponent<RigidBody>();
        box = o->GetComponent<BoxCollider>();
        rb->SetUseGravity(false);
    });
    // A valid velocity is set first, so that the checks at the end can show the refused calls left
    // it alone.
    rb->SetVelocity({1, 0, 0});
    LogCapture log;
    float nan = std::nanf("");
    rb->SetVelocity({nan, 0, 0});
    rb->SetAngularVelocity({0, kInfinity, 0});
    rb->AddForce({nan, 0, 0});
    rb->AddForceAtPosition({1, 0, 0}, {0, nan, 0});
    rb->AddTorque({0, 0, nan}, ForceMode::Impulse);
    rb->SetMass(nan);
    rb->SetMass(-1);
    box->SetSize({1, nan, 1});
    // One line for each of the eight calls above, the negative mass included.
    EXPECT_EQ(log.Count("refused"), 8u);
    // A NaN that had got into the body would spread to its position during these steps.
    Steps(10);
    EXPECT_NEAR(rb->Velocity().x, 1.0f, 1e-5f);
    EXPECT_TRUE(rb->Owner().transform.Position().IsFinite());
    EXPECT_EQ(rb->Mass(), 1.0f);
    EXPECT_EQ(box->Size(), Vec3(1, 1, 1));
}

// ---------------- mass properties ----------------

TEST_F(PhysicsTest, MassPropertiesFollowTheColliders) {
    SceneObject* car = nullptr;
    RigidBody* rb = nullptr;
    Build([&](Scene& s) {
        car = s.Create("car");
        rb = car->AddComponent<RigidBody>();
        rb->SetUseGravity(false);
        rb->SetMass(4);
        car->AddComponent<BoxCollider>();
    });
    // Mass properties are read after a step, which is when a change to the colliders has been
    // taken in.
    Steps(1);
    // For a cube with edges of 1 m the inertia is m * (1 + 1) / 12 = 4 / 6 about each axis.
    EXPECT_NEAR(rb->InertiaTensor().x, 4.0f / 6.0f, 1e-4f);
    EXPECT_EQ(rb->CenterOfMass(), Vec3::Zero());

    // A second box of three times the volume, 2 m to the side.
    SceneObject* bed = engine.ActiveScene()->Create("bed", car);
    bed->transform.SetLocalPosition({2, 0, 0});
    bed->AddComponent<BoxCollider>()->SetSize({3, 1, 1});
    Steps(1);
    // Mass is shared out by volume: 1 for the cube at x = 0 and 3 for the bed at x = 2, so the
    // centre is (0 * 1 + 2 * 3) / 4 = 1.5.
    EXPECT_NEAR(rb->CenterOfMass().x, 1.5f, 1e-4f);
    EXPECT_NEAR(rb->WorldCenterOfMass().x, 1.5f, 1e-4f);
    // The cube adds 1/6 + 1 * 1.5² and the bed 2.5 + 3 * 0.5², about 5.67 together.
    EXPECT_GT(rb->InertiaTensor().y, 4.0f) << "mass out to the side resists turning about y";
    EXPECT_EQ(car->transform.Position(), Vec3::Zero()) << "moving the centre of mass does not move the object";

    // Disabling the bed must take its share away: the whole mass of 4 goes back to the cube.
    bed->GetComponent<BoxCollider>()->SetEnabled(false);
    Steps(1);
    EXPECT_NEAR(rb->CenterOfMass().x, 0.0f, 1e-5f);
    EXPECT_NEAR(rb->InertiaTensor().y, 4.0f / 6.0f, 1e-4f);
}

struct TipCase {
    const char* name;
    bool lowCentreOfMass;
    bool staysUp;
};

class PhysicsTipping : public PhysicsTest, public ::testing::WithParamInterface<TipCase> {};

// A tall block tilted 30° on its edge: it falls over unless its mass sits low enough.
TEST_P(PhysicsTipping, CentreOfMassDecidesWhetherATiltedBlockFalls) {
    SceneObject* block = nullptr;
    Build([&](Scene& s) {
        StaticBox(s, "ground", {0, 0, 0}, {20, 1, 20});
        block = s.Create("block");
        block->transform.SetEulerAngles({0, 0, 30});
        // Tilted by 30°, the lowest corner is 1.5 * cos 30° + 0.5 * sin 30° = 1.549 below the
        // centre, so 1.55 sets the block down about a millimetre above the ground.
        block->transform.SetPosition({0, 0.5f + 1.55f, 0});
        block->AddComponent<BoxCollider>()->SetSize({1, 3, 1});
        auto* rb = block->AddComponent<RigidBody>();
        // A block tips over once its centre of mass passes the edge it stands on. Centred, that
        // happens at atan(0.5 / 1.5), about 18°, so 30° is too far. With the mass 0.1 above the
        // base it takes atan(0.5 / 0.1), about 79°, so the block swings back.
        if (GetParam().lowCentreOfMass) rb->SetCenterOfMass({0, -1.4f, 0});
    });
    Steps(250);
    float tilt = TiltDegrees(block->transform);
    // Fallen over, the block lies on its side at about 90°; upright again, it is near 0. After 5 s
    // it should have settled in one or the other.
    if (GetParam().staysUp)
        EXPECT_LT(tilt, 3.0f);
    else
        EXPECT_GT(tilt, 80.0f);
}

INSTANTIATE_TEST_SUITE_P(CentreOfMass, PhysicsTipping,
                         ::testing::Values(TipCase{"centred", false, false}, TipCase{"low", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------- sleep ----------------

TEST_F(PhysicsTest, SleepAndWakeUp) {
    RigidBody* rb = nullptr;
    Build([&](Scene& s) {
        StaticBox(s, "ground", {0, 0, 0}, {20, 1, 20});
        rb = BodyBox(s, "body", {0, 1, 0})->GetComponent<RigidBody>();
    });
    // Two steps are too few for the body to fall asleep by itself, so it is the call to Sleep that
    // puts it there.
    Steps(2);
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
    rb->Sleep();
    rb->AddForce({0, 500, 0});
    // Checked before any step runs: the force must wake the body at once, or it would be lost on a
    // sleeping one.
    EXPECT_FALSE(rb->IsSleeping()) << "a force wakes it";
    Steps(5);
    // 500 N on 1 kg for one step gives nearly 10 m/s, so five steps lift the body by almost a
    // metre.
    EXPECT_GT(rb->Owner().transform.Position().y, 1.05f);
}

}  // namespace
