// The map: a terrain of flat plain with ponds sunk into it and hills at the rim behind a wall, the
// digging and painting under the scoop, and the water with its triggers.
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/physics/Colliders.h"
#include "engine/render/Mesh.h"
#include "engine/terrain/Terrain.h"
#include "game/machines/Digg.h"
#include "game/machines/TextureChanger.h"
#include "game/machines/WaterMovement.h"
#include "game/scenes/Build.h"
#include "game/scenes/GameMapLayout.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/GameSceneParts.h"

namespace pg {

using namespace maplayout;

Vec3 PondOffset(int level) {
    // Levels 3 and 7 park the truck to the right of the start: their pond lies to the left.
    return (level == 3 || level == 7) ? Vec3{-13.0f, 0, 8.0f} : Vec3{12.0f, 0, 9.0f};
}

const std::vector<Pond>& MapPonds() {
    static const std::vector<Pond> ponds = [] {
        std::vector<Pond> p;
        for (int level = 1; level <= 10; ++level) {
            Vec3 at = LevelStartPoint(level) + PondOffset(level);
            p.push_back({{at.x, kGroundY, at.z}, 8.0f});
        }
        p.push_back({{128.0f, kGroundY, 100.0f + 18.0f}, 14.0f});
        return p;
    }();
    return ponds;
}

float MapHeight(float x, float z) {
    float h = kGroundLevel;
    // Hills along the rim, kept well away from the routes.
    float edge = std::min({x, z, kSize - x, kSize - z});
    if (edge < 14.0f) {
        float t = (14.0f - edge) / 14.0f;
        h += 0.2f * t * t * (0.75f + 0.25f * std::sin(x * 0.11f) * std::cos(z * 0.07f));
    }
    // Each pond: a flat floor and a one-metre bank.
    for (const Pond& p : MapPonds()) {
        float d = std::max(std::fabs(x - p.centre.x), std::fabs(z - p.centre.z)) - p.size * 0.5f;
        float floor = kGroundLevel - kPondDepth / kHeightRange;
        if (d < 0)
            h = std::min(h, floor);
        else if (d < 1.0f)
            h = std::min(h, floor + (kGroundLevel - floor) * d);
    }
    return std::clamp(h, 0.0f, 1.0f);
}

namespace {

std::shared_ptr<TerrainData> MakeTerrainData() {
    auto data = std::make_shared<TerrainData>(kHeightmapResolution, Vec3{kSize, kHeightRange, kSize},
                                              kAlphamapResolution, kLayers);
    float step = kSize / static_cast<float>(kHeightmapResolution - 1);
    HeightGrid heights(kHeightmapResolution, kHeightmapResolution);
    for (int r = 0; r < kHeightmapResolution; ++r)
        for (int c = 0; c < kHeightmapResolution; ++c)
            heights.At(r, c) = MapHeight(static_cast<float>(c) * step, static_cast<float>(r) * step);
    data->SetHeights(0, 0, heights);
    // Grass everywhere, a track from each start to its goal.
    float texel = kSize / static_cast<float>(kAlphamapResolution);
    WeightGrid weights(kAlphamapResolution, kAlphamapResolution, kLayers);
    for (int r = 0; r < kAlphamapResolution; ++r)
        for (int c = 0; c < kAlphamapResolution; ++c) {
            float x = (static_cast<float>(c) + 0.5f) * texel, z = (static_cast<float>(r) + 0.5f) * texel;
            bool track = false;
            for (int level = 1; level <= 10 && !track; ++level) {
                Vec3 s = LevelStartPoint(level);
                track = std::fabs(x - s.x) < 2.5f && z > s.z - 3.0f && z < s.z + 64.0f;
            }
            weights.At(r, c, track ? 2 : 0) = 1.0f;
        }
    data->SetAlphamaps(0, 0, weights);
    data->TakeDirtyHeights();
    data->TakeDirtyAlphamaps();
    return data;
}

// A wall all round, inside the rim hills: nothing drives up them and off the edge of the map.
void BuildRim(Scene& s) {
    SceneObject* rim = s.Create("Rim");
    const float bottom = kGroundY - 3.0f, top = kGroundY + 4.0f;
    const float y = (bottom + top) * 0.5f, h = top - bottom, mid = kSize * 0.5f;
    const float near = kRimInset, far = kSize - kRimInset, length = far - near + kRimThickness;
    const Color concrete{0.62f, 0.62f, 0.6f};
    Box(s, rim, "South", {mid, y, near}, {length, h, kRimThickness}, concrete);
    Box(s, rim, "North", {mid, y, far}, {length, h, kRimThickness}, concrete);
    Box(s, rim, "West", {near, y, mid}, {kRimThickness, h, length}, concrete);
    Box(s, rim, "East", {far, y, mid}, {kRimThickness, h, length}, concrete);
}

}  // namespace

void BuildMap(Scene& s) {
    // Made anew at every load: each level starts on untouched ground, unpainted.
    SceneObject* ground = s.Create("Terrain");
    ground->SetTag("terrain");
    auto* terrain = ground->AddComponent<Terrain>();
    terrain->data = MakeTerrainData();
    terrain->layerMaterials = {MakeMaterial("Grass", {0.36f, 0.55f, 0.22f}, "grass"),
                               MakeMaterial("DugEarth", {0.45f, 0.34f, 0.2f}, "dirt"),
                               MakeMaterial("Track", {0.55f, 0.5f, 0.42f}, "road")};
    ground->AddComponent<TerrainCollider>()->SetTerrainData(terrain->data);
    auto brush = BrushTexture::Crater(kBrushSize, kBrushSize, kBrushHardness);
    auto* digg = ground->AddComponent<Digg>();
    digg->DepthofDigg = kDigDepth;
    digg->DiggLimit = kBucketDepth / kHeightRange;
    digg->DiggTexture = brush;
    ground->AddComponent<TextureChanger>()->tex = brush;

    BuildRim(s);

    SceneObject* waters = s.Create("Water");
    const float waterY = kGroundY - 0.6f;
    const float floorY = kGroundY - kPondDepth;
    int i = 0;
    for (const Pond& p : MapPonds()) {
        SceneObject* w = Point(s, waters, "Pond" + std::to_string(++i), {p.centre.x, waterY, p.centre.z});
        // Its own material: each scroll moves only its own surface.
        auto waterMat = MakeMaterial("Water", {0.2f, 0.45f, 0.7f, 0.8f}, "water");
        w->AddComponent<MeshRenderer>(Mesh::Plane(p.size + 1.0f, p.size + 1.0f), waterMat);
        w->AddComponent<WaterMovement>()->water = waterMat;
        // The trigger fills the pond below the surface: a machine must actually go in.
        SceneObject* zone = Point(s, w, "WaterZone", {0, (floorY - waterY) * 0.5f, 0});
        zone->SetTag("water");
        auto* c = zone->AddComponent<BoxCollider>();
        c->SetSize({p.size - 0.5f, waterY - floorY, p.size - 0.5f});
        c->SetTrigger(true);
    }
}

}  // namespace pg
