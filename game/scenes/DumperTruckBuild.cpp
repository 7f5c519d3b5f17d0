// The dumper truck: a rigid 4x4 site dumper of the 6 t class (wheelbase 2.9 m, track 1.9 m,
// 0.53 m wheels), tuned against published truck figures: sprung-mass frequency under 2 Hz with
// about 40 % of critical damping, a 75 kW engine and a top speed near 40 km/h.
#include "engine/audio/AudioSource.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "game/machines/DumperToolWorking.h"
#include "game/machines/DumperTruckTasks.h"
#include "game/scenes/Build.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/GameSceneParts.h"
#include "game/scenes/DumperTruckTools.h"
#include "game/vehicle/CarController.h"
#include "game/vehicle/CentreOfMass.h"

namespace pg {

namespace {

constexpr float kMass = 6000.0f;
constexpr float kWheelRadius = 0.53f;
constexpr float kTravel = 0.25f;
constexpr float kSpring = 200000.0f;  // per wheel: 1.8 Hz at a quarter of the mass
constexpr float kDamper = 15000.0f;   // per wheel: 0.43 of critical
constexpr float kHalfTrack = 0.95f;
constexpr float kFrontAxle = 1.45f;
constexpr float kRearAxle = -1.45f;
// The root stands 1.05 m above the ground (the levels' spots are placed so); the wheel centres sit
// one radius up at the static sag.
constexpr float kRootHeight = 1.05f;
// The bed inside its walls, in the body's frame: the floor's top, the middle of its length and
// its inner size.
constexpr float kBedFloorY = 0.1f;
constexpr float kBedCentreZ = -1.85f;
constexpr Vec3 kBedSize{2.1f, 0.85f, 3.7f};
constexpr Vec3 kLoadSize{2.06f, 0.8f, 3.64f};
// A load of 0.07 on each axis before the first pour: each pour adds 0.31, so three fill the bed.
constexpr float kEmptyLoadScale = 0.07f;

WheelInfo MakeWheel(Scene& s, SceneObject* truck, const std::string& name, Vec3 axle) {
    float sag = kMass * 9.81f / 4.0f / kSpring;
    float mountY = axle.y + (kTravel - sag);
    SceneObject* w = Point(s, truck, name, {axle.x, mountY, axle.z});
    auto* wc = w->AddComponent<WheelCollider>();
    wc->radius = kWheelRadius;
    wc->suspensionDistance = kTravel;
    wc->suspensionSpring = {kSpring, kDamper};
    wc->mass = 150.0f;  // steel disc and tyre: about 21 kg·m²
    wc->forceAppPointDistance = 0.3f;
    wc->rollingResistance = 0.03f;  // a haul road
    SceneObject* visual = Point(s, truck, name + "Mesh", axle);
    SceneObject* tyre = Point(s, visual, "Tyre", {});
    tyre->AddComponent<MeshRenderer>(Mesh::Cylinder(kWheelRadius, 0.45f, 20, 0), MakeMaterial("Tyre", {0.08f, 0.08f, 0.08f}));
    SceneObject* hub = Point(s, visual, "Hub", {axle.x > 0 ? 0.02f : -0.02f, 0, 0});
    hub->AddComponent<MeshRenderer>(Mesh::Cylinder(0.28f, 0.46f, 12, 0), MakeMaterial("Hub", colors::kDumperYellow));
    WheelInfo info;
    info.collider = wc;
    info.visual = &visual->transform;
    return info;
}

}  // namespace

SceneObject* BuildDumperTruck(Scene& s, SceneObject* parent, Vec3 position) {
    SceneObject* m = Point(s, parent, "DumperTruck", position);
    auto* body = m->AddComponent<RigidBody>();
    body->SetMass(kMass);
    body->SetAngularDrag(0.5f);
    // Engine sound on the root, so whatever mutes the machine finds it.
    auto* engineSound = m->AddComponent<AudioSource>("engine", true);
    engineSound->playOnAwake = true;
    engineSound->volume = 0.3f;

    // Chassis and cab carry the colliders; everything stays 0.8 m clear of flat ground.
    Box(s, m, "Chassis", {0, -0.05f, 0}, {2.0f, 0.5f, 5.4f}, colors::kDarkGrey, true);
    Box(s, m, "Cab", {0, 0.95f, 1.9f}, {2.1f, 1.5f, 1.5f}, colors::kDumperYellow, true);
    Box(s, m, "Bumper", {0, -0.1f, 2.8f}, {2.3f, 0.35f, 0.25f}, colors::kDarkGrey, false);
    Box(s, m, "Windscreen", {0, 1.2f, 2.66f}, {1.8f, 0.7f, 0.03f}, {0.35f, 0.5f, 0.6f}, false);

    // The tipping body turns about its rear hinge (local x). Its frame faces backwards so that a
    // positive angle lifts the front of the bed; the bed itself lies along local -z.
    SceneObject* back = Point(s, m, "DumperBack", {0, 0.35f, -2.6f}, {0, 180, 0});
    Box(s, back, "Floor", {0, 0.05f, -1.9f}, {2.3f, 0.1f, 3.8f}, colors::kDumperYellow, false);
    Box(s, back, "WallLeft", {-1.1f, 0.5f, -1.9f}, {0.1f, 0.9f, 3.8f}, colors::kDumperYellow, false);
    Box(s, back, "WallRight", {1.1f, 0.5f, -1.9f}, {0.1f, 0.9f, 3.8f}, colors::kDumperYellow, false);
    Box(s, back, "WallFront", {0, 0.6f, -3.75f}, {2.3f, 1.1f, 0.1f}, colors::kDumperYellow, false);
    // The load stands on the floor (a hair above it, so a drained load never flickers into it)
    // and scales from there; at scale 1 it fills the bed, just clear of the walls.
    SceneObject* sand = Point(s, back, "DumperSand", {0, kBedFloorY + 0.01f, kBedCentreZ});
    Box(s, sand, "Load", {0, kLoadSize.y * 0.5f, 0}, kLoadSize, {0.76f, 0.62f, 0.38f}, false);
    sand->transform.SetLocalScale(Vec3::One() * kEmptyLoadScale);
    sand->SetActive(false);
    SceneObject* stones = Point(s, back, "DumperStones", {0, 0.3f, -1.9f});
    for (int i = 0; i < 5; ++i)
        Box(s, stones, "Stone" + std::to_string(i), {-0.7f + 0.35f * i, 0.1f * (i % 2), 1.0f - 0.5f * i},
            {0.6f, 0.45f, 0.55f}, {0.45f, 0.43f, 0.4f}, false);
    stones->SetActive(false);
    SceneObject* dust = Point(s, back, "DumperParticles", {0, 0.2f, 0.2f});
    auto* dustFx = dust->AddComponent<ParticleSystem>();
    dustFx->startColor = {0.7f, 0.6f, 0.45f, 0.6f};
    dustFx->startSpeed = 1.5f;
    dust->SetActive(false);
    // The ram: pivoted on the chassis, pinned under the bed 2.2 m ahead of the hinge.
    SceneObject* bar = Point(s, m, "DumperBackBar", {0, 0.15f, 0.6f});
    Box(s, bar, "Ram", {0, 0, -0.5f}, {0.18f, 0.18f, 1.0f}, {0.6f, 0.6f, 0.62f}, false);

    // Shown in levels 3 and 7, where stones drop in from above.
    SceneObject* upper = Point(s, m, "UperCollider", {0, 1.5f, -0.7f});
    upper->AddComponent<BoxCollider>()->SetSize({2.3f, 0.2f, 3.8f});
    upper->SetActive(false);
    // The pour zone the excavator's bucket looks for.
    SceneObject* pour = Point(s, m, "DumperTrigger", {0, 1.6f, -0.7f});
    pour->SetTag("dumpertrigger");
    auto* pourZone = pour->AddComponent<BoxCollider>();
    pourZone->SetSize({2.4f, 2.0f, 3.9f});
    pourZone->SetTrigger(true);

    auto* car = m->AddComponent<CarController>();
    float axleY = kWheelRadius - kRootHeight;
    AxleInfo front;
    front.leftWheel = MakeWheel(s, m, "WheelFL", {-kHalfTrack, axleY, kFrontAxle});
    front.rightWheel = MakeWheel(s, m, "WheelFR", {kHalfTrack, axleY, kFrontAxle});
    front.motor = true;
    front.steering = true;
    front.steerCoeff = 1.0f;
    AxleInfo rear;
    rear.leftWheel = MakeWheel(s, m, "WheelRL", {-kHalfTrack, axleY, kRearAxle});
    rear.rightWheel = MakeWheel(s, m, "WheelRR", {kHalfTrack, axleY, kRearAxle});
    rear.motor = true;
    car->axleInfos = {front, rear};
    // 75 kW at the top of the range; the gearing gives 11 m/s at 4200 rpm in the last gear.
    car->engine.powerArray = {0, 20, 38, 52, 62, 68, 66};
    car->engine.sound = engineSound;
    car->transmission.finalGearRatio = 8.0f;

    SceneObject* lightL = Point(s, m, "RearLightL", {-0.9f, 0.1f, -2.72f});
    car->lights.rearLeft = lightL->AddComponent<Light>(LightType::Point, Color{1, 0.1f, 0.05f}, 4.0f, 3.0f);
    lightL->AddComponent<MeshRenderer>(Mesh::Box({0.25f, 0.15f, 0.05f}), MakeMaterial("RearLight", {0.9f, 0.1f, 0.05f}));
    SceneObject* lightR = Point(s, m, "RearLightR", {0.9f, 0.1f, -2.72f});
    car->lights.rearRight = lightR->AddComponent<Light>(LightType::Point, Color{1, 0.1f, 0.05f}, 4.0f, 3.0f);
    lightR->AddComponent<MeshRenderer>(Mesh::Box({0.25f, 0.15f, 0.05f}), MakeMaterial("RearLight", {0.9f, 0.1f, 0.05f}));

    SceneObject* exhaust = Point(s, m, "Exhaust", {0.85f, 2.0f, 1.1f}, {-90, 0, 0});
    exhaust->AddComponent<MeshRenderer>(Mesh::Cylinder(0.06f, 0.9f, 8, 1), MakeMaterial("Pipe", colors::kDarkGrey));
    auto* smoke = exhaust->AddComponent<ParticleSystem>();
    smoke->startLifetime = 1.5f;
    smoke->startSize = 0.4f;
    smoke->emissionRate = 12.0f;
    car->smoke.exhaust = smoke;

    // Low and a little ahead (engine and cab): the truck leans into neither axle too much.
    auto* com = m->AddComponent<CentreOfMass>();
    com->com = {0, -0.1f, 0.25f};

    AddMachineViewPoints(s, m, 1.0f);
    AddDumperTruckTools(s, m);
    auto* tasks = m->GetComponent<DumperTruckTasks>();
    tasks->bedSize = kBedSize;
    tasks->loadSize = kLoadSize;
    auto* tipper = m->GetComponent<DumperToolWorking>();
    tipper->dumperBackBarPin = {0, 0, -2.2f};
    tipper->dumperBackBarLength = 1.0f;
    return m;
}

}  // namespace pg
