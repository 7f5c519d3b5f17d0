// The excavator's arm joints, bucket, tracked drive and zones, on small scenes of their own.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualAxes.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Mesh.h"
#include "engine/terrain/Terrain.h"
#include "game/levelflow/EventManager.h"
#include "game/levelflow/LevelManager.h"
#include "game/machines/ExcavatorDiging.h"
#include "game/machines/ExcavatorScript.h"
#include "game/machines/ExcavatorTasks.h"
#include "game/machines/ExcavatorToolsWorking.h"
#include "game/machines/MachineAds.h"
#include "game/machines/WaterMovement.h"

using namespace pg;

namespace {

// With this step, 60 frames make one second, so the per-second rates below turn into frame counts
// directly.
constexpr double kFrame = 1.0 / 60.0;

// Counts the hub events the machines raise.
class HubCounter : public Behaviour {
    PG_COMPONENT(HubCounter)
public:
    int complete = 0, fill = 0, rescueOffers = 0, fail = 0;
    // Stays at -1 until a completion arrives; a later completion overwrites the time of an earlier
    // one.
    double completeAt = -1;
    // Each handler names this object, and the events belong to EventManager rather than to the
    // scene. OnDisable therefore has to unsubscribe the same four pairs, or an event raised after
    // the scene is gone would call into a destroyed component.
    void OnEnable() override {
        EventManager::GameCompleteEvent.Subscribe(Event<>::Handler::Of<&HubCounter::Complete>(this));
        EventManager::fillUpDumperSandEvent.Subscribe(Event<>::Handler::Of<&HubCounter::Fill>(this));
        EventManager::RescueEvent.Subscribe(Event<bool>::Handler::Of<&HubCounter::Rescue>(this));
        EventManager::GameFailEvent.Subscribe(Event<>::Handler::Of<&HubCounter::Fail>(this));
    }
    void OnDisable() override {
        EventManager::GameCompleteEvent.Unsubscribe(Event<>::Handler::Of<&HubCounter::Complete>(this));
        EventManager::fillUpDumperSandEvent.Unsubscribe(Event<>::Handler::Of<&HubCounter::Fill>(this));
        EventManager::RescueEvent.Unsubscribe(Event<bool>::Handler::Of<&HubCounter::Rescue>(this));
        EventManager::GameFailEvent.Unsubscribe(Event<>::Handler::Of<&HubCounter::Fail>(this));
    }
    void Complete() {
        ++complete;
        // The clock is read inside the handler, so a test can measure the delay between a counted
        // pour and the completion without watching each frame.
        completeAt = Time::Now();
    }
    void Fill() { ++fill; }
    // The event also carries false, which is not an offer and adds nothing.
    void Rescue(bool show) { rescueOffers += show ? 1 : 0; }
    void Fail() { ++fail; }
};

// An engine with one scene built by the test.
class MachineScene : public ::testing::Test {
protected:
    // Every fixture builds its scene through here. The order matters: the engine exists first, the
    // statics are put back, the scene is registered, and only then does Start run the builder that
    // fills in the fixture's pointers.
    void Build(std::function<void(Scene&)> build) {
        engine = std::make_unique<Engine>();
        // These counters and the three digging values below are static, so they would carry over
        // from one test to the next in the same process. Without the reset, a test that expects
        // one counted pour could start from an earlier test's total.
        LevelManager::dumperTasks = LevelManager::excavatorTasks = LevelManager::totalTasks = 0;
        ExcavatorToolsWorking::isShovelUp = false;
        ExcavatorDiging::isdigg = false;
        ExcavatorDiging::hitPoint = {};
        // The builder is copied into the registered lambda, since the scene is built later, during
        // Start. The hub is created before the test's own objects, so it is in the scene before
        // they are.
        SceneManager::Register({50, "Machines", {[this, build](Scene& s) {
                                    hub = s.Create("hub")->AddComponent<HubCounter>();
                                    build(s);
                                }}});
        engine->Start(50);
    }
    void TearDown() override { engine.reset(); }
    void Frames(int n) { engine->RunFrames(n, kFrame); }

    std::unique_ptr<Engine> engine;
    // Points into the running scene, so it is only good until TearDown destroys the engine.
    HubCounter* hub = nullptr;
};

// ---------------- arm joints ----------------

class ArmJoints : public MachineScene {
protected:
    void SetUp() override {
        Build([this](Scene& s) {
            root = s.Create("Excavator");
            root->SetTag("Vehicle");
            base = s.Create("Base", root);
            // Tipping the base by -90 about x makes its local z point straight up. A turn about
            // local z is then a turn about the world's vertical, which the base test checks at its
            // end.
            base->transform.SetLocalEulerAngles({-90, 0, 0});
            big = s.Create("BigArm", base);
            small = s.Create("SmallArm", big);
            scoop = s.Create("Scoop", small);
            tools = root->AddComponent<ExcavatorToolsWorking>();
            tools->baseRotate = base;
            tools->bigArm = big;
            tools->smallArm = small;
            tools->scoopTool = scoop;
        });
    }
    // Reads the angle as the transform reports it, in 0..360, so a joint set to -2 comes back as
    // 358.
    static float Z(SceneObject* o) { return o->transform.LocalEulerAngles().z; }
    SceneObject *root = nullptr, *base = nullptr, *big = nullptr, *small = nullptr, *scoop = nullptr;
    ExcavatorToolsWorking* tools = nullptr;
};

TEST_F(ArmJoints, EachStickMovesItsJointBeyondTheDeadZoneInProportionWithinItsLimits) {
    struct Case {
        const char* axis;
        float start, value, seconds, want;
    };
    const Case cases[] = {
        {"Vertical1", 10, 0.49f, 1, 10},    // dead zone
        {"Vertical1", 10, 0.5f, 1, 22.5f},  // half speed
        {"Vertical1", 30, -1, 0.4f, 20},    // full speed back
        {"Vertical1", 55, 1, 1, 55},        // upper limit
        {"Vertical1", 0, -1, 1, 0},         // lower limit
        {"Vertical1", 40, 1.2f, 1, 40},     // beyond full deflection moves nothing
        {"Vertical", 100, 1, 2, 118},
        {"Vertical", 5, -0.5f, 1, 0},
        {"Horizontal", 120, 1, 1, 125},
        {"Horizontal", 60, -0.75f, 1, 41.25f},
        // A joint placed just below 0 reads back just under 360: its first move sets the upper limit.
        {"Vertical1", -2, -1, kFrame, 55},
        {"Horizontal", -0.5f, 0.6f, kFrame, 125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.axis) + " from " + std::to_string(c.start) + " at " + std::to_string(c.value));
        // Vertical1 drives the big arm, Vertical the small arm and Horizontal the scoop. Only the
        // joint under test is given a start angle; the others keep what earlier cases left.
        SceneObject* joint = std::string(c.axis) == "Vertical1" ? big : std::string(c.axis) == "Vertical" ? small : scoop;
        joint->transform.SetLocalEulerAngles({0, 0, c.start});
        VirtualAxes::Hold(c.axis, c.value);
        // Rounding rather than truncating keeps a quotient that lands just under a whole number
        // from costing a frame. The kFrame cases come out as exactly one frame, which is all the
        // jump to the upper limit needs.
        Frames(static_cast<int>(std::lround(c.seconds / kFrame)));
        // A held axis keeps its value until released, so without this the next case would also
        // move this joint.
        VirtualAxes::Release(c.axis);
        EXPECT_NEAR(Z(joint), c.want, 0.02f);
        // Local x and y are always written as 0.
        EXPECT_NEAR(joint->transform.LocalEulerAngles().x, 0, 1e-3f);
    }
}

TEST_F(ArmJoints, TheBaseTurnsFreelyAboutItsVerticalAxis) {
    Quat before = base->transform.Rotation();
    VirtualAxes::Hold("Horizontal1", 1);
    Frames(60 * 20);  // 500 degrees
    VirtualAxes::Release("Horizontal1");
    // 20 s at 25 degrees a second is 500, one full turn plus 140. Unlike the arm joints the base
    // has no limit, and the comparison sees only the 140 left over. The half degree of tolerance
    // covers rounding over 1200 steps.
    EXPECT_NEAR(AngleBetween(base->transform.Rotation(), before), 140.0f, 0.5f);
    // It turned about the world's vertical: its local z still points up.
    EXPECT_NEAR((base->transform.Rotation() * Vec3::Forward()).y, 1.0f, 1e-4f);
}

TEST_F(ArmJoints, TheShovelIsUpFromZeroToEightyDegrees) {
    struct Case {
        float angle;
        bool up;
    };
    // The upper bound is inclusive: 80 still counts as up and 80.5 does not. No stick is held, so
    // the one frame only recomputes the flag from the angle just set.
    for (Case c : {Case{0, true}, Case{45, true}, Case{80, true}, Case{80.5f, false}, Case{81, false}, Case{125, false}}) {
        SCOPED_TRACE(c.angle);
        scoop->transform.SetLocalEulerAngles({0, 0, c.angle});
        Frames(1);
        EXPECT_EQ(ExcavatorToolsWorking::isShovelUp, c.up);
    }
}

// The conditions are lifted one at a time while both sticks stay held, so each stage shows a
// single condition stopping the joints on its own.
TEST_F(ArmJoints, NothingMovesUnlessTaggedPlayingWithAFingerAndUnpaused) {
    scoop->transform.SetLocalEulerAngles({0, 0, 100});
    big->transform.SetLocalEulerAngles({0, 0, 20});
    VirtualAxes::Hold("Vertical1", 1);
    VirtualAxes::Hold("Horizontal", -1);

    // Not the active machine: no joint moves and the flag keeps its value.
    root->SetTag("Untagged");
    // With the scoop at 100 the computed flag would be false. Setting it to true first means that
    // finding it still true proves it was not worked out at all.
    ExcavatorToolsWorking::isShovelUp = true;
    Frames(30);
    EXPECT_NEAR(Z(big), 20, 1e-3f);
    EXPECT_NEAR(Z(scoop), 100, 1e-3f);
    EXPECT_TRUE(ExcavatorToolsWorking::isShovelUp);

    // A phone with no finger down: nothing moves, the flag is still worked out.
    root->SetTag("Vehicle");
    Application::SetPlatform(RuntimePlatform::Android);
    Frames(30);
    EXPECT_NEAR(Z(big), 20, 1e-3f);
    EXPECT_FALSE(ExcavatorToolsWorking::isShovelUp);
    Application::SetPlatform(RuntimePlatform::IPhonePlayer);
    // The finger is what lets the held sticks through on a phone. Six frames are 0.1 s, so the big
    // arm gains 2.5 degrees, from 20 to 22.5.
    InputFeed::SetFinger(1, {100, 100}, true);
    Frames(6);
    EXPECT_NEAR(Z(big), 22.5f, 0.05f);

    // Paused: the step is zero.
    Time::SetTimeScale(0);
    // The sticks and the finger are still down here; the joints hold still only because a time
    // scale of 0 makes every step 0 long.
    Frames(30);
    EXPECT_NEAR(Z(big), 22.5f, 0.05f);
}

// ---------------- bucket ----------------

// A flat terrain with its surface at y = 5, an excavator-like body holding a scoop, and a pour
// zone off to the side.
class Bucket : public MachineScene {
protected:
    void SetUp() override {
        Build([this](Scene& s) {
            SceneObject* g = s.Create("Ground");
            g->SetTag("terrain");
            auto data = std::make_shared<TerrainData>(33, Vec3{32, 20, 32}, 8, 2);
            // Heights are fractions of the terrain's 20-unit height: 0.25 × 20 puts the surface at
            // y = 5. The 33 samples span 32 units, one per unit.
            data->SetHeights(0, 0, HeightGrid(33, 33, 0.25f));
            g->AddComponent<Terrain>()->data = data;
            g->AddComponent<TerrainCollider>()->SetTerrainData(data);

            zone = s.Create("PourZone");
            zone->transform.SetPosition({24, 8, 16});
            zone->SetTag("dumpertrigger");
            auto* z = zone->AddComponent<BoxCollider>();
            z->SetSize({3, 3, 3});
            z->SetTrigger(true);

            machine = s.Create("Excavator");
            machine->SetTag("Vehicle");
            // Starts 25 units above the surface and well clear of the pour zone, so nothing is dug
            // or entered before a test moves the machine.
            machine->transform.SetPosition({10, 30, 16});
            auto* body = machine->AddComponent<RigidBody>();
            // A kinematic body does not fall, so the machine stays exactly where ScoopAt puts it.
            body->SetKinematic(true);
            scoop = s.Create("Scoop", machine);
            scoop->SetLayer(kIgnoreRaycastLayer);
            // Nothing is assigned to the digging component, so it has to find the dust, the tool
            // boxes and the sand through the scoop's children. Keep these names and their order
            // when changing the scene.
            dust = s.Create("Dust", scoop);
            dust->SetActive(false);
            SceneObject* tools = s.Create("ToolColliders", scoop);
            for (const char* n : {"Floor", "Back"}) {
                SceneObject* t = s.Create(n, tools);
                t->SetLayer(kIgnoreRaycastLayer);
                toolBoxes.push_back(t->AddComponent<BoxCollider>());
                toolBoxes.back()->SetSize({0.8f, 0.1f, 0.8f});
            }
            sand = s.Create("Sand", scoop);
            sand->SetActive(false);
            auto* trigger = scoop->AddComponent<BoxCollider>();
            trigger->SetTrigger(true);
            digging = scoop->AddComponent<ExcavatorDiging>();
            // Only the scoop joint is set. This component is here to work out isShovelUp from the
            // scoop's angle, which decides between filling and pouring.
            tools2 = machine->AddComponent<ExcavatorToolsWorking>();
            tools2->scoopTool = scoop;
        });
    }
    // Puts the scoop (and the machine carrying it) at a world point.
    void ScoopAt(Vec3 p) {
        // The scoop sits at the machine's origin, so moving the machine there puts the scoop at
        // the same point. The frame lets the triggers and scripts see the new place.
        machine->transform.SetPosition(p);
        Frames(1);
    }
    // Runs no frame, so the angle takes effect together with whatever the next frame brings, such
    // as a move made by ScoopAt.
    void ScoopAngle(float deg) { scoop->transform.SetLocalEulerAngles({0, 0, deg}); }

    SceneObject *machine = nullptr, *scoop = nullptr, *dust = nullptr, *sand = nullptr, *zone = nullptr;
    std::vector<BoxCollider*> toolBoxes;
    ExcavatorDiging* digging = nullptr;
    ExcavatorToolsWorking* tools2 = nullptr;
};

TEST_F(Bucket, TheDigPointIsTheSurfaceAboveTheScoopAndIsKeptWhenTheScoopComesOut) {
    ScoopAngle(30);
    ScoopAt({12, 4.2f, 14});
    EXPECT_TRUE(ExcavatorDiging::isdigg);
    EXPECT_NEAR(ExcavatorDiging::hitPoint.x, 12, 1e-3f);
    // The scoop is 0.8 under the surface, and the point lies straight above it: same x and z, with
    // y on the surface at 5.
    EXPECT_NEAR(ExcavatorDiging::hitPoint.y, 5, 1e-3f);
    EXPECT_NEAR(ExcavatorDiging::hitPoint.z, 14, 1e-3f);
    ScoopAt({3, 6, 3});
    EXPECT_FALSE(ExcavatorDiging::isdigg);
    // The flag drops as soon as the scoop is out, but the last point stays until the next dig, so
    // hitPoint by itself does not tell whether digging is going on.
    EXPECT_NEAR(ExcavatorDiging::hitPoint.x, 12, 1e-3f);
    // In the ground the solid tool boxes pass through it; out of it they are solid again.
    ScoopAt({12, 4.6f, 14});
    // The boxes may take a few frames to change over, so both checks wait before reading them.
    Frames(2);
    for (BoxCollider* b : toolBoxes) EXPECT_TRUE(b->IsTrigger());
    ScoopAt({12, 8, 14});
    Frames(30);
    for (BoxCollider* b : toolBoxes) EXPECT_FALSE(b->IsTrigger());
}

TEST_F(Bucket, ItFillsBelowTheGroundAtEightyDegreesButNotAtEightyOne) {
    // The angle is set before the scoop goes down; the other way round, the frame run inside
    // ScoopAt would fill it at angle 0.
    ScoopAngle(81);
    ScoopAt({12, 4.5f, 14});
    Frames(5);
    EXPECT_FALSE(sand->ActiveSelf());
    ScoopAngle(80);
    // The scoop is already below the ground, so dropping to 80 alone is enough; it need not come
    // out and go in again.
    Frames(1);
    EXPECT_TRUE(sand->ActiveSelf());
    EXPECT_FALSE(dust->ActiveSelf());
    // Tipped past 80 with a load: the pour starts and empties the bucket 2 s later.
    ScoopAt({12, 7, 14});
    ScoopAngle(81);
    Frames(1);
    EXPECT_TRUE(dust->ActiveSelf());
    EXPECT_TRUE(sand->ActiveSelf());
    // One frame has passed since the tip, so this ends at about 1.92 s, just short of the 2 s, and
    // the next 0.2 s carries it past to about 2.12 s.
    engine->RunSeconds(1.9);
    EXPECT_TRUE(sand->ActiveSelf());
    engine->RunSeconds(0.2);
    EXPECT_FALSE(sand->ActiveSelf());
    EXPECT_FALSE(dust->ActiveSelf());
    EXPECT_EQ(hub->fill, 0);  // poured outside the zone: lost
    EXPECT_EQ(LevelManager::excavatorTasks, 0);
}

TEST_F(Bucket, APourInTheZoneCountsOnceAndTheThirdCompletesLevelThreeThreeSecondsLater) {
    LevelManager::totalTasks = 3;
    double countedAt = 0;
    // The request counter is static and not reset by Build, so it is compared by difference.
    int adsBefore = MachineAds::interstitialRequests;
    for (int load = 1; load <= 3; ++load) {
        SCOPED_TRACE(load);
        // Levelling the scoop before it goes down is what lets it fill again after the last tip.
        ScoopAngle(40);
        ScoopAt({12, 4.5f, 14});
        ASSERT_TRUE(sand->ActiveSelf());
        ScoopAt({24, 8, 16});  // inside the pour zone
        Frames(10);
        EXPECT_EQ(LevelManager::excavatorTasks, load - 1) << "a held load is not a pour";
        ScoopAngle(100);
        // Steps one frame at a time until the count rises, so countedAt is within a frame of the
        // real moment. The cap of 30 keeps a pour that is never counted from looping for ever; the
        // check below then fails.
        for (int f = 0; f < 30 && LevelManager::excavatorTasks < load; ++f) Frames(1);
        countedAt = Time::Now();
        Frames(60);  // long in the zone: still one count
        EXPECT_EQ(LevelManager::excavatorTasks, load);
        EXPECT_EQ(hub->fill, load);
        EXPECT_TRUE(digging->fillingSand);
        // The bucket empties 2 s after the tip; the calls of the later frames keep coming.
        engine->RunSeconds(1.5);
        EXPECT_FALSE(sand->ActiveSelf());
        EXPECT_FALSE(digging->fillingSand);
        ScoopAt({3, 8, 3});
        // Carries the third load about 5 s past its count, beyond the 3 s delay. The same wait
        // after the first two loads shows that they do not complete the level, since only one
        // completion is expected in all.
        engine->RunSeconds(2.5);
    }
    EXPECT_EQ(hub->complete, 1);
    // The 0.05 s tolerance is three frames, enough for the polling above and for the frame in
    // which the delay runs out.
    EXPECT_NEAR(hub->completeAt - countedAt, 3.0, 0.05);
    EXPECT_EQ(MachineAds::interstitialRequests, adsBefore + 1);
    EXPECT_FLOAT_EQ(MachineAds::lastDelay, 0.5f);
}

TEST_F(Bucket, ALoadTippedOutsideAndCarriedInStillTippedCountsOnEntering) {
    // A total of 10 keeps the single pour here from completing the level.
    LevelManager::totalTasks = 10;
    ScoopAngle(40);
    ScoopAt({12, 4.5f, 14});
    ScoopAngle(110);
    ScoopAt({12, 8, 14});
    // About a third of a second, well inside the 2 s before the bucket empties, so there is still
    // sand in it when it reaches the zone.
    Frames(20);
    EXPECT_EQ(LevelManager::excavatorTasks, 0);
    ScoopAt({24, 8, 16});
    Frames(5);
    EXPECT_EQ(LevelManager::excavatorTasks, 1);
}

TEST_F(Bucket, EveryTriggerEntryLogsItsTag) {
    // Capture has to begin before the scoop is moved, because each line is logged at the moment of
    // entry.
    LogCapture log;
    ScoopAt({24, 8, 16});
    Frames(2);
    ScoopAt({12, 4.5f, 14});
    Frames(2);
    EXPECT_TRUE(log.Contains("Excavator trigger with : dumpertrigger"));
    EXPECT_TRUE(log.Contains("Excavator trigger with : terrain"));
}

// ---------------- tracked drive ----------------

class Tracks : public MachineScene {
protected:
    void SetUp() override {
        Build([this](Scene& s) {
            root = s.Create("Excavator");
            root->transform.SetPosition({10, 0, 10});
            treadsL = s.Create("TreadsL", root);
            treadsL->AddComponent<MeshRenderer>(Mesh::Box({1, 1, 1}), MakeMaterial("tracks", {}));
            treadsR = s.Create("TreadsR", root);
            // Both treads deliberately start with the same mesh and material. Only then does
            // finding two different materials after the first frame show that the drive made its
            // own for each side.
            treadsR->AddComponent<MeshRenderer>(treadsL->GetComponent<MeshRenderer>()->mesh,
                                                treadsL->GetComponent<MeshRenderer>()->material);
            SceneObject* l = s.Create("leftTread", root);
            // The two treads are 3 units apart and serve as the pivots for turning, so this
            // spacing sets how far the machine advances per frame.
            l->transform.SetLocalPosition({-1.5f, 0, 0});
            SceneObject* r = s.Create("rightTread", root);
            r->transform.SetLocalPosition({1.5f, 0, 0});
            auto wheel = [&](const char* n) {
                SceneObject* w = s.Create(n, root);
                return w;
            };
            drive = root->AddComponent<ExcavatorScript>();
            drive->TreadsL = treadsL;
            drive->TreadsR = treadsR;
            drive->leftTread = l;
            drive->rightTread = r;
            drive->WheelFrontLeft = wheel("WFL");
            drive->WheelFrontRight = wheel("WFR");
            drive->WheelBackLeft = wheel("WBL");
            drive->WheelBackRight = wheel("WBR");
            auto c = std::make_shared<AnimatorController>();
            c->parameters = {{"BigArmSpeed", AnimatorParameterType::Float, 0},
                             {"DoorOpen", AnimatorParameterType::Bool, 0},
                             {"BigArmPosition", AnimatorParameterType::Int, 0},
                             {"BigArmSpeed", AnimatorParameterType::Float, 0}};
            c->layers = {{"Base", {{"Idle", 1, 1}, {"BigOpen", 2, 1}}, {}}};
            anim = root->AddComponent<Animator>(c);
            drive->anim = anim;
            auto* body = root->AddComponent<RigidBody>();
            // Kinematic, so neither gravity nor contacts add to the movement that the drive writes
            // to the transform.
            body->SetKinematic(true);
            chain = MakeMaterial("chain", {});
            root->AddComponent<Excavatorchain>()->chainMaterial = chain;
            reset = root->AddComponent<ResetSpeed>();
            reset->excav = drive;
        });
    }
    float WheelZ(SceneObject* w) const { return w->transform.LocalEulerAngles().z; }
    SceneObject *root = nullptr, *treadsL = nullptr, *treadsR = nullptr;
    ExcavatorScript* drive = nullptr;
    Animator* anim = nullptr;
    ResetSpeed* reset = nullptr;
    std::shared_ptr<Material> chain;
};

TEST_F(Tracks, FirstRunTakesOwnTrackMaterialsAndStartsTheAnimator) {
    // The materials and the animator values are set up in the first run, not when the component is
    // added, so they can be read only after a frame.
    Frames(1);
    ASSERT_TRUE(drive->matL && drive->matR);
    EXPECT_NE(drive->matL, drive->matR);
    EXPECT_EQ(treadsL->GetComponent<MeshRenderer>()->material, drive->matL);
    EXPECT_FLOAT_EQ(anim->GetFloat("BigArmSpeed"), 10);
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).name, "BigOpen");
    // The call stores the position and also sets BigArmSpeed from 10 to 0.
    reset->BigArmPosition(3);
    EXPECT_EQ(anim->GetInteger("BigArmPosition"), 3);
    EXPECT_FLOAT_EQ(anim->GetFloat("BigArmSpeed"), 0);
}

TEST_F(Tracks, DriveForOneSecondMovesStraightAheadAndSpinsTheWheels) {
    // Gets the first run out of the way, so that the 60 frames measured below are all driving
    // frames.
    Frames(1);
    Vec3 start = root->transform.Position();
    drive->DriveForward(true);
    Frames(60);
    drive->DriveForward(false);
    Vec3 moved = root->transform.Position() - start;
    // 60 pairs of half-degree pivots 3 units apart: 60 × 3 × sin(0.5°) ahead, no net turn.
    EXPECT_NEAR(moved.z, 60 * 3 * std::sin(0.5f * kDeg2Rad), 1e-3f);
    EXPECT_GT(moved.z, 1.5f);
    // Each pair of pivots also slips sideways by 3 × (1 - cos 0.5°), about 0.00011. Over 60 pairs
    // that makes nearly 0.007, hence the looser tolerance than for z.
    EXPECT_NEAR(moved.x, 0, 0.02f);
    EXPECT_NEAR(AngleBetween(root->transform.Rotation(), Quat::Identity()), 0, 0.01f);
    // The right wheels by +120, the left by -120 (read back in 0..360).
    EXPECT_NEAR(WheelZ(drive->WheelFrontRight.Get()), 120, 0.05f);
    EXPECT_NEAR(WheelZ(drive->WheelBackRight.Get()), 120, 0.05f);
    EXPECT_NEAR(WheelZ(drive->WheelFrontLeft.Get()), 240, 0.05f);
    EXPECT_NEAR(WheelZ(drive->WheelBackLeft.Get()), 240, 0.05f);
    // The texture offsets follow the clock: t × 0.5, wrapped.
    float t = static_cast<float>(Time::Now());
    EXPECT_NEAR(drive->offsetL, std::fmod(t * 0.5f, 1.0f), 0.01f);
    // The offset goes into the second component and the first is 0, which is how V places it; with
    // U alone it goes into the first.
    EXPECT_EQ(drive->matL->MainTextureOffset(), (Vec2{0, drive->offsetL}));
}

TEST_F(Tracks, TurnsPivotAboutOneTrackAndOppositeFlagsCancel) {
    struct Case {
        const char* what;
        bool drive, reverse, left, right;  // DriveForward, DriveReverse, LeftTurn, RightTurn
        float heading;                     // degrees after 1 s, clockwise from above
        Vec3 pivot;                        // local point that stays put
    };
    const Case cases[] = {
        {"LeftTurn turns left about the left track", false, false, true, false, -30, {-1.5f, 0, 0}},
        {"RightTurn turns right about the right track", false, false, false, true, 30, {1.5f, 0, 0}},
        {"Drive and Reverse cancel", true, true, false, false, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same pose, because the heading and the pivot are both measured
        // from it.
        root->transform.SetPosition({10, 0, 10});
        root->transform.SetRotation(Quat::Identity());
        Vec3 pivotBefore = root->transform.TransformPoint(c.pivot);
        drive->DriveForward(c.drive);
        drive->DriveReverse(c.reverse);
        drive->LeftTurn(c.left);
        drive->RightTurn(c.right);
        // One track pivots half a degree per frame, which makes 30 degrees in 60 frames.
        Frames(60);
        // The flags stay on until they are cleared, so one left set would add its movement to the
        // next case.
        drive->DriveForward(false);
        drive->DriveReverse(false);
        drive->LeftTurn(false);
        drive->RightTurn(false);
        // Brings the 0..360 reading to a signed one, so a left turn of 330 compares as -30.
        float heading = mathf::DeltaAngle(0, root->transform.EulerAngles().y);
        EXPECT_NEAR(heading, c.heading, 0.05f);
        EXPECT_NEAR(Distance(root->transform.TransformPoint(c.pivot), pivotBefore), 0, 1e-3f);
    }
    // Both flags together: both offsets end on the backward value.
    drive->DriveForward(true);
    drive->DriveReverse(true);
    Frames(1);
    float t = static_cast<float>(Time::Now());
    // fmod keeps the sign of its first argument, so the wrapped value is negative: at t = 3, -1.5
    // becomes -0.5. Adding 1 to bring it into 0..1 would break these checks.
    EXPECT_NEAR(drive->offsetL, std::fmod(-t * 0.5f, 1.0f), 1e-4f);
    EXPECT_NEAR(drive->offsetR, std::fmod(-t * 0.5f, 1.0f), 1e-4f);
    EXPECT_LT(drive->offsetL, 0);
}

TEST_F(Tracks, OutOfDriveModeTheFlagsWaitButTexturesAndTheDoorStillWork) {
    Frames(1);
    drive->DriveForward(true);
    Frames(10);
    // Leaves drive mode without clearing the forward flag, which is still set when the second
    // toggle comes.
    drive->DriveTogle();
    Frames(1);
    float offset = drive->offsetL;
    // Wiping the material shows that the offset is written again while parked: it must come back,
    // and with the old value, because the offset itself no longer advances.
    drive->matL->SetMainTextureOffset({0, 0});
    Vec3 at = root->transform.Position();
    Frames(30);
    EXPECT_FALSE(drive->InDriveMode);
    EXPECT_EQ(root->transform.Position(), at);
    EXPECT_EQ(drive->matL->MainTextureOffset(), (Vec2{0, offset}));
    drive->DriveTogle();
    Frames(1);
    // No new DriveForward call was made; the flag that had been waiting moves the machine in the
    // first frame back in drive mode.
    EXPECT_NE(root->transform.Position(), at);

    // The first toggle opens the door and the second closes it, and the animator's DoorOpen
    // follows opened each time.
    for (bool want : {true, false}) {
        drive->ToggleDoor();
        Frames(1);
        EXPECT_EQ(drive->opened, want);
        EXPECT_EQ(anim->GetBool("DoorOpen"), want);
    }

    // With neither axis chosen the track textures never move.
    drive->U = drive->V = false;
    // A marker the drive would not produce by itself, with both components non-zero. Any write by
    // the drive, even of zeros, would show.
    drive->matR->SetMainTextureOffset({0.25f, 0.25f});
    Frames(20);
    EXPECT_EQ(drive->matR->MainTextureOffset(), (Vec2{0.25f, 0.25f}));
    drive->U = true;
    Frames(1);
    // U puts the offset in the first component and writes 0 to the second, so the marker is gone
    // from both.
    EXPECT_EQ(drive->matR->MainTextureOffset(), (Vec2{drive->offsetR, 0}));
}

TEST_F(Tracks, TheChainOffsetIsTheBodysSpeed) {
    Frames(2);
    // The body is kinematic and nothing moves it here, so its speed is 0 and the chain stands
    // still.
    EXPECT_EQ(chain->MainTextureOffset(), (Vec2{0, 0}));
}

// ---------------- zones and revive ----------------

class Zones : public MachineScene {
protected:
    void SetUp() override {
        Build([this](Scene& s) {
            SceneObject* floor = s.Create("Floor");
            // The box is 1 thick and centred at -0.5, so its top is at y = 0. The machine, 2 high
            // and centred at 1.05, starts 0.05 above it.
            floor->transform.SetPosition({0, -0.5f, 0});
            floor->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
            auto zone = [&](const char* name, const char* tag, Vec3 at) {
                SceneObject* z = s.Create(name);
                z->SetTag(tag);
                z->transform.SetPosition(at);
                auto* c = z->AddComponent<BoxCollider>();
                c->SetSize({4, 4, 4});
                c->SetTrigger(true);
                return z;
            };
            parkingA = zone("ParkingA", "parking", {20, 1, 0});
            parkingB = zone("ParkingB", "parking", {40, 1, 0});
            water = zone("Water", "water", {0, 1, 30});
            checkpoint = zone("Checkpoint", "Rescue", {0, 1, -20});
            SceneObject* parent = s.Create("VehicleManager");
            // The offset parent makes local and world positions differ by 50 in z, so a mix-up of
            // the two shows up in the revive tests.
            parent->transform.SetPosition({0, 0, -50});
            machine = s.Create("Excavator", parent);
            machine->transform.SetPosition({0, 1.05f, 0});
            body = machine->AddComponent<RigidBody>();
            machine->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
            camera = s.Create("Camera");
            camera->transform.SetPosition({0, 5, -10});
            tasks = machine->AddComponent<ExcavatorTasks>();
            tasks->carPosition = machine;
            tasks->camPosition = camera;
        });
        // The tasks component takes the machine's starting place when it first runs, so these
        // frames must come before any test moves the machine.
        Frames(5);
    }
    void MoveTo(Vec3 p) {
        // The machine jumps and does not pass through the zones between the two places. The three
        // frames after it give the trigger entry time to be handled.
        machine->transform.SetPosition(p);
        Frames(3);
    }
    SceneObject *parkingA = nullptr, *parkingB = nullptr, *water = nullptr, *checkpoint = nullptr;
    SceneObject *machine = nullptr, *camera = nullptr;
    RigidBody* body = nullptr;
    ExcavatorTasks* tasks = nullptr;
};

TEST_F(Zones, EachGoalZoneCompletesOnceAndHidesItselfWithoutCountingTasks) {
    LevelManager::totalTasks = 5;
    int ads = MachineAds::interstitialRequests;
    MoveTo({20, 1.05f, 0});
    EXPECT_EQ(hub->complete, 1);
    EXPECT_FALSE(parkingA->ActiveSelf());
    EXPECT_EQ(LevelManager::excavatorTasks + LevelManager::dumperTasks, 0);
    EXPECT_EQ(MachineAds::interstitialRequests, ads + 1);
    MoveTo({0, 1.05f, 0});
    // Coming back does nothing, as the zone was switched off on the first entry. ParkingB is a
    // zone of its own and still completes.
    MoveTo({20, 1.05f, 0});
    EXPECT_EQ(hub->complete, 1);
    MoveTo({40, 1.05f, 0});
    EXPECT_EQ(hub->complete, 2);
}

TEST_F(Zones, WaterFreezesAndMutesAndACheckpointIsWhereTheMachineWasOnEntering) {
    AudioListener::SetVolume(1);
    // The zone reaches from z = -22 to -18 and the machine from -18.5 to -16.5, so they overlap by
    // half a unit. The recorded place must be the machine's own, not the zone's centre.
    MoveTo({0, 1.05f, -17.5f});  // touches the checkpoint's edge
    Vec3 recorded = tasks->rescuePosition;
    EXPECT_NEAR(Distance(machine->transform.LocalPosition(), recorded), 0, 0.05f);
    // World z of -17.5 less the parent's -50 gives 32.5.
    EXPECT_NEAR(tasks->rescuePosition.z, 32.5f, 1e-3f);  // local to the parent at z -50
    EXPECT_EQ(tasks->RecordCamPosition, camera->transform.LocalPosition());
    // Turns the machine and moves the camera away from what was recorded, so that the revive has
    // something to put back.
    machine->transform.SetEulerAngles({0, 45, 0});
    camera->transform.SetPosition({3, 3, 3});
    MoveTo({0, 1.05f, 28});
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 0);
    EXPECT_EQ(hub->rescueOffers, 1);
    // Leaves the water and goes back in, which must offer a rescue a second time: unlike a parking
    // zone, the water stays active.
    MoveTo({0, 1.05f, 20});
    MoveTo({0, 1.05f, 28});
    EXPECT_EQ(hub->rescueOffers, 2);
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 0);

    // The revive is done inside this call; the checks below run without a frame in between.
    EventManager::ReviveEvent2.Raise();
    EXPECT_EQ(machine->transform.LocalPosition(), recorded);
    EXPECT_NEAR(AngleBetween(machine->transform.LocalRotation(), Quat::Identity()), 0, 1e-3f);
    EXPECT_EQ(camera->transform.LocalPosition(), (Vec3{0, 5, -10}));
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 0);  // the interface gives the sound back
    // Puts the listener's volume back up, since the revive leaves it at 0.
    AudioListener::SetVolume(1);
}

TEST_F(Zones, AReviveBeforeAnyCheckpointGoesBackToTheStartNotToTheParentsOrigin) {
    // Goes to a spot that is neither the start nor a checkpoint, so a revive that used the last
    // dry place would be caught.
    MoveTo({5, 1.05f, 10});
    MoveTo({0, 1.05f, 28});
    ASSERT_TRUE(body->IsKinematic());
    EventManager::ReviveEvent2.Raise();
    // Where the machine stood when it first ran (no level in this scene).
    EXPECT_NEAR(Distance(machine->transform.Position(), {0, 1.05f, 0}), 0, 1e-3f);
    // The parent's origin is where an unset local position of zero would put the machine, 50 units
    // from the start.
    EXPECT_GT(Distance(machine->transform.Position(), {0, 0, -50}), 10);
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_EQ(camera->transform.Position(), (Vec3{0, 5, -10}));
}

// ---------------- water ----------------

TEST_F(MachineScene, WaterScrollsOneHundredthEveryThirtiethOfASecondAndStandsStillWhilePaused) {
    std::shared_ptr<Material> mat = MakeMaterial("water", {});
    // A non-zero y shows that the scroll changes x alone and keeps the rest of the offset.
    mat->SetMainTextureOffset({0, 0.3f});
    Build([&](Scene& s) { s.Create("Pond")->AddComponent<WaterMovement>()->water = mat; });
    engine->Step(kFrame);
    EXPECT_FLOAT_EQ(mat->MainTextureOffset().x, 0.01f);  // at once on the first run
    engine->RunSeconds(0.3, 0.01);
    // 0.3 s holds nine intervals of a thirtieth, so about 0.09 is added to the first 0.01. The
    // tolerance leaves room for one step more or less, depending on how the frames fall.
    EXPECT_NEAR(mat->MainTextureOffset().x, 0.11f, 0.011f);
    EXPECT_FLOAT_EQ(mat->MainTextureOffset().y, 0.3f);
    Time::SetTimeScale(0);
    float x = mat->MainTextureOffset().x;
    // A whole second would be 30 steps if the scroll ran on unpaused time.
    engine->RunSeconds(1.0);
    EXPECT_FLOAT_EQ(mat->MainTextureOffset().x, x);
}

}  // namespace
