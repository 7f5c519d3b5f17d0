// The dumper truck's fixed step against Bullet's own ray-cast vehicle, in one run, like with like:
// - world steps: one Bullet world step a fixed step on both sides;
// - tyre work: our wheel colliders work out suspension and tyre forces 20 times a fixed step;
//   Bullet's vehicle is stepped the same 20 times (BM_BulletRaycastVehicle/20), and once, as it
//   is used out of the box (/1), for reference;
// - the same chassis (frame and cab boxes, mass, centre of mass), wheel layout, springs and
//   dampers, driving the same full-lock circle under full throttle.
// Our fixed step is a frame that runs two fixed steps less a frame that runs one: the frame's
// own work cancels out, leaving the vehicle model, the wheels and the world step.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/RigidBody.h"
#include "game/scenes/GameSceneParts.h"
#include "game/vehicle/CarController.h"

namespace {

constexpr float kMass = 6000;
constexpr float kRadius = 0.53f;
constexpr float kTravel = 0.25f;
constexpr float kSpring = 200000;
constexpr float kDamper = 15000;
constexpr int kSubsteps = 20;  // what the vehicle model asks of its wheels

// Our truck, driving a full-lock circle so it stays on its ground and awake; arg: fixed steps a
// frame.
void BM_TruckFrame(benchmark::State& state) {
    const int steps = static_cast<int>(state.range(0));
    pg::Log::SetEcho(false);
    pg::EngineConfig config;
    config.platform = pg::RuntimePlatform::Android;  // steered by the buttons' value
    pg::Engine engine(config);
    pg::SceneObject* truck = nullptr;
    pg::SceneManager::Register({90, "bench", {[&](pg::Scene& s) {
                                    pg::SceneObject* g = s.Create("Ground");
                                    g->transform.SetPosition({0, -0.5f, 0});
                                    g->AddComponent<pg::BoxCollider>()->SetSize({1200, 1, 1200});
                                    truck = pg::BuildDumperTruck(s, nullptr, {0, 1.05f, 0});
                                    truck->SetTag("Vehicle");
                                }}});
    engine.Start(90);
    auto* car = truck->GetComponent<pg::CarController>();
    car->inputs.yAxis = 1;
    car->inputs.xAxis = 1;
    engine.RunFrames(200, pg::Time::kFixedDelta);
    for (auto _ : state) {
        if (bench::Stopping(state)) break;
        engine.Step(pg::Time::kFixedDelta * steps + 1e-5);
    }
    state.counters["speed"] = car->speed;
}

// Bullet's vehicle on the same ground, with the same body shape, mass, centre of mass, wheels and
// springs, driving the same circle: one world step a fixed step, the vehicle's own update (rays,
// suspension, tyre friction) `tyreSteps` times in it.
void BM_BulletRaycastVehicle(benchmark::State& state) {
    const int tyreSteps = static_cast<int>(state.range(0));
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity({0, -9.81f, 0});

    btBoxShape groundShape({600, 0.5f, 600});
    btRigidBody ground(0, nullptr, &groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, -0.5f, 0}));
    world.addRigidBody(&ground);

    // The truck's chassis and cab, placed about the centre of mass the truck uses.
    const btVector3 com(0, -0.1f, 0.25f);
    btCompoundShape chassis;
    btBoxShape frame({1.0f, 0.25f, 2.7f});
    btBoxShape cab({1.05f, 0.75f, 0.75f});
    chassis.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.05f, 0) - com), &frame);
    chassis.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.95f, 1.9f) - com), &cab);
    btVector3 inertia;
    chassis.calculateLocalInertia(kMass, inertia);
    btDefaultMotionState motion(btTransform(btQuaternion::getIdentity(), btVector3(0, 1.05f, 0) + com));
    btRigidBody body(btRigidBody::btRigidBodyConstructionInfo(kMass, &motion, &chassis, inertia));
    body.setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(&body);

    btRaycastVehicle::btVehicleTuning tuning;
    btDefaultVehicleRaycaster raycaster(&world);
    btRaycastVehicle vehicle(tuning, &body, &raycaster);
    vehicle.setCoordinateSystem(0, 1, 2);
    float sag = kMass * 9.81f / 4 / kSpring;
    for (float z : {1.45f, -1.45f})
        for (float x : {-0.95f, 0.95f}) {
            btVector3 mount(x, kRadius - 1.05f + kTravel - sag, z);
            btWheelInfo& w = vehicle.addWheel(mount - com, {0, -1, 0}, {-1, 0, 0}, kTravel, kRadius, tuning, z > 0);
            w.m_suspensionStiffness = kSpring / kMass;  // Bullet scales by the chassis mass
            w.m_wheelsDampingCompression = kDamper / kMass;
            w.m_wheelsDampingRelaxation = kDamper / kMass;
            w.m_frictionSlip = 0.55f;
            w.m_maxSuspensionForce = 1e6f;
            w.m_maxSuspensionTravelCm = kTravel * 100;
            w.m_rollInfluence = 0.5f;
        }
    auto drive = [&] {
        for (int i = 0; i < 4; ++i) vehicle.applyEngineForce(8000.0f / 4, i);
        vehicle.setSteeringValue(btRadians(-35.0f), 0);  // Bullet's steering turns the other way round
        vehicle.setSteeringValue(btRadians(-35.0f), 1);
    };
    const float fixed = pg::Time::kFixedDelta;
    auto step = [&] {
        drive();
        for (int i = 0; i < tyreSteps; ++i) vehicle.updateVehicle(fixed / tyreSteps);
        world.stepSimulation(fixed, 1, fixed);
    };
    for (int i = 0; i < 200; ++i) step();
    for (auto _ : state) {
        if (bench::Stopping(state)) break;
        step();
    }
    state.counters["speed"] = vehicle.getCurrentSpeedKmHour() / 3.6f;
    world.removeRigidBody(&body);
    world.removeRigidBody(&ground);
}

BENCHMARK(BM_TruckFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletRaycastVehicle)->Arg(1)->Arg(kSubsteps)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    bench::InstallStopHandler();
    bench::TempDir dir("pitgrove-vehicle-bench");
    benchmark::Initialize(&argc, argv);
    bench::RememberingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_TruckFrame/2") - reporter.Time("BM_TruckFrame/1");
    const double same = reporter.Time("BM_BulletRaycastVehicle/20"), once = reporter.Time("BM_BulletRaycastVehicle/1");
    if (ours > 0 && same > 0 && once > 0) {
        std::printf("truck fixed step %.2f us (one world step, tyres 20 times) vs Bullet's ray-cast vehicle %.2f us "
                    "(one world step, tyres 20 times): ratio %.2f\n",
                    ours, same, ours / same);
        std::printf("  for reference, Bullet's vehicle with its tyres once a step: %.2f us, ratio %.2f\n", once, ours / once);
    }
    benchmark::Shutdown();
    return bench::StopRequested() ? 143 : 0;
}
