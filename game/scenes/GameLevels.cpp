// The ten level objects on the map: each with its start point, its goal zones and what its
// mission needs, and checkpoints along the routes.
#include <string>

#include "engine/physics/Colliders.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/LineRenderer.h"
#include "game/hud/SceneEffects.h"
#include "game/levelflow/LevelManager.h"
#include "game/scenes/Build.h"
#include "game/scenes/GameMapLayout.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/GameSceneParts.h"

namespace pg {

using namespace maplayout;

namespace {
// A machine's origin stands this far above the ground it rests on.
constexpr float kRestHeight = 1.05f;
// How far in front of the base's axis level 7's stones lie.
constexpr float kStoneReach = 4.6f;

SceneObject* Zone(Scene& s, SceneObject* parent, const std::string& name, const std::string& tag, Vec3 at, Vec3 size) {
    SceneObject* z = Point(s, parent, name, at);
    z->SetTag(tag);
    auto* c = z->AddComponent<BoxCollider>();
    c->SetSize(size);
    c->SetTrigger(true);
    return z;
}

// Beams of light rising from a goal, seen from far off through the interface's open top middle,
// and a spinning diamond over it. The rays belong to the zone, so they go out with it once it is
// used.
void GoalBeacon(Scene& s, SceneObject* zone, float groundY) {
    SceneObject* from = Point(s, zone, "BeamSource", {0, groundY, 0});
    SceneObject* to = Point(s, zone, "BeamTarget", {0, groundY + 30.0f, 0});
    auto* beams = zone->AddComponent<LightBeamsControlScript>();
    beams->SourceObject = from;
    beams->TargetObject = to;
    beams->RayPrefab = [zone](Scene& scene) {
        SceneObject* ray = Point(scene, zone, "Ray", {});
        ray->AddComponent<LineRenderer>();
        ray->AddComponent<RayBehavior>();
        ray->AddComponent<RayAlphaAnimation>();
        return ray;
    };
    beams->RayColor = colors::kGoalBeam;
    beams->PositionRange = {2.8f, 0, 3.3f};  // anywhere over the zone
    beams->RadiusA = beams->RadiusB = 1;     // straight up
    beams->WidthA = 1.6f;
    beams->WidthB = 0.6f;
    beams->FadeSpeed = 0.5f;
    beams->NumRays = 10;
    beams->TimeToSpawnAll = 2;
    SceneObject* spin = Point(s, zone, "Beacon", {0, groundY + 5.0f, 0});
    spin->AddComponent<RotateBehaviour>()->RotationAmount = {0, 90, 0};
    // A cube on its corner.
    Box(s, spin, "Diamond", {}, {1.2f, 1.2f, 1.2f}, colors::kGoalBeam, false)
        ->transform.SetLocalEulerAngles({45, 0, 35.26f});
}

// A goal zone: a marker on the ground with a trigger tall enough for either machine, starting a
// little above the ground like every zone over diggable ground.
SceneObject* Parking(Scene& s, SceneObject* level, Vec3 at) {
    SceneObject* p = Zone(s, level, "parking", "parking", at + Vec3{0, 1.15f, 0}, {7.0f, 1.7f, 8.0f});
    Box(s, p, "Marker", {0, -1.12f, 0}, {7.0f, 0.05f, 8.0f}, colors::kMarker, false);
    GoalBeacon(s, p, -1.1f);
    return p;
}

// Level 7's loading bench: the excavator stands on it, the stones lie on it in an arc in front,
// and from up here a level scoop clears the truck's top. The bench is not ground: the scoop can
// pass into it under a stone without its solid boxes turning into triggers, then lift the stone.
constexpr float kBenchHeight = 2.0f;

void Stones(Scene& s, SceneObject* level) {
    Box(s, level, "Bench", {-0.75f, kBenchHeight * 0.5f, 1.5f}, {8.5f, kBenchHeight, 10.0f}, Color{0.55f, 0.5f, 0.45f},
        true);
    SceneObject* heap = Point(s, level, "Stones", {0, kBenchHeight, 0});
    // Where the scoop's floor passes at each turn of the base (degrees to the truck's side); the
    // arm's plane runs 0.3 m right of the base's axis.
    const float turns[] = {20.0f, 0.0f, -20.0f, -40.0f, -60.0f};
    int i = 0;
    for (float turn : turns) {
        Vec3 at = Quat::Euler(0, turn, 0) * Vec3{0.3f, 0, kStoneReach};
        SceneObject* st = Box(s, heap, "Stone" + std::to_string(++i), at + Vec3{0, 0.26f, 0}, {0.5f, 0.5f, 0.5f},
                              Color{0.5f, 0.5f, 0.52f});
        st->SetTag("stone");
        st->AddComponent<RigidBody>()->SetMass(150.0f);
    }
}
}  // namespace

Vec3 LevelStartPoint(int level) {
    int i = (level - 1) % 5;
    float z = level <= 5 ? 30.0f : 150.0f;
    return {30.0f + 48.0f * static_cast<float>(i), kGroundY + kRestHeight, z};
}

void BuildLevels(Scene& s) {
    SceneObject* lm = s.Create("LevelManager");
    lm->AddComponent<LevelManager>();
    for (int level = 1; level <= 10; ++level) {
        Vec3 start = LevelStartPoint(level);
        Vec3 ground{start.x, kGroundY, start.z};
        SceneObject* lo = Point(s, lm, "Level" + std::to_string(level), ground);
        lo->SetActive(false);
        Point(s, lo, "vehiclepos", {0, kRestHeight + (level == 7 ? kBenchHeight : 0.0f), 0}, {0, 0, 0});
        // A checkpoint on the route, before it passes its pond; in the digging levels behind the
        // excavator, out of the dig area. Its trigger starts above the ground: a trigger resting
        // on the surface would catch the scoop's ray up to the ground before the ground does.
        Vec3 checkpoint = (level == 3 || level == 7) ? Vec3{0, 1.8f, -6.0f} : Vec3{0, 1.8f, 5.0f};
        Zone(s, lo, "Rescue", "Rescue", checkpoint, {6.0f, 3.0f, 1.5f});
        switch (level) {
            case 3:
            case 7:
                // The truck waits to the right, its back to the excavator; the ground in front of
                // the excavator is dug (3); the stones lie on the excavator's bench (7).
                Point(s, lo, "dumperpos", {7.5f, kRestHeight, 0.5f}, {0, 90, 0});
                if (level == 7) Stones(s, lo);
                break;
            case 4:
            case 8: {
                // The goal zone is the tipping site: reached, the truck stops there and tips.
                SceneObject* p = Parking(s, lo, {0, 0, 30.0f});
                Box(s, p, "TippingSite", {0, -1.12f, 6.5f}, {7.0f, 0.05f, 4.0f}, Color{0.6f, 0.45f, 0.25f}, false);
                break;
            }
            case 2:
            case 6:
            case 10:
                Parking(s, lo, {0, 0, 18.0f});
                break;
            default:
                Parking(s, lo, {0, 0, 60.0f});
                break;
        }
    }
}

}  // namespace pg
