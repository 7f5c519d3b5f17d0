// The dumper truck's fixed step (vehicle model, wheel colliders and the Bullet step) against
// Bullet's own ray-cast vehicle with the same mass, wheel layout and sub-steps, in one run.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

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

// Our truck, driving a full-lock circle so it stays on its ground and awake.
void BM_TruckFixedStep(benchmark::State& state) {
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
    for (auto _ : state) engine.Step(pg::Time::kFixedDelta);
    state.counters["speed"] = car->speed;
}

// Bullet's vehicle on the same ground, with the same body shape, mass, centre of mass, wheels and
// springs, driving the same circle. `substeps` internal steps of Bullet per fixed step.
void BM_BulletRaycastVehicle(benchmark::State& state) {
    int substeps = static_cast<int>(state.range(0));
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
    world.addAction(&vehicle);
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
    float fixed = pg::Time::kFixedDelta;
    for (int i = 0; i < 200; ++i) {
        drive();
        world.stepSimulation(fixed, substeps, fixed / substeps);
    }
    for (auto _ : state) {
        drive();
        world.stepSimulation(fixed, substeps, fixed / substeps);
    }
    state.counters["speed"] = vehicle.getCurrentSpeedKmHour() / 3.6f;
    world.removeAction(&vehicle);
    world.removeRigidBody(&body);
    world.removeRigidBody(&ground);
}

BENCHMARK(BM_TruckFixedStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletRaycastVehicle)->Arg(1)->Arg(kSubsteps)->Unit(benchmark::kMicrosecond);

// Prints the usual table, then each Bullet run's time beside ours.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                perStep[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> perStep;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ours = reporter.perStep.find("BM_TruckFixedStep");
    if (ours != reporter.perStep.end()) {
        for (auto& [name, t] : reporter.perStep) {
            if (name == ours->first || t <= 0) continue;
            std::printf("truck fixed step %.2f us vs %s %.2f us: ratio %.2f\n", ours->second, name.c_str(), t,
                        ours->second / t);
        }
    }
    benchmark::Shutdown();
    return 0;
}
