// The map: a terrain of flat plain with ponds sunk into it and hills at the rim behind a wall, the
// digging and painting under the scoop, and the water with its triggers.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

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

namespace {

// The plain with its hills along the rim, kept well away from the routes.
float RimHeight(float x, float z) {
    float h = kGroundLevel;
    float edge = std::min({x, z, kSize - x, kSize - z});
    if (edge < 14.0f) {
        float t = (14.0f - edge) / 14.0f;
        h += 0.2f * t * t * (0.75f + 0.25f * std::sin(x * 0.11f) * std::cos(z * 0.07f));
    }
    return h;
}

// A pond sunk into height `h` at x, z: a flat floor and a one-metre bank.
float SinkPond(float h, const Pond& p, float x, float z) {
    float d = std::max(std::fabs(x - p.centre.x), std::fabs(z - p.centre.z)) - p.size * 0.5f;
    float floor = kGroundLevel - kPondDepth / kHeightRange;
    if (d < 0) return std::min(h, floor);
    if (d < 1.0f) return std::min(h, floor + (kGroundLevel - floor) * d);
    return h;
}

}  // namespace

float MapHeight(float x, float z) {
    float h = RimHeight(x, z);
    for (const Pond& p : MapPonds()) h = SinkPond(h, p, x, z);
    return std::clamp(h, 0.0f, 1.0f);
}

namespace {

// The plain with its rim hills, then each pond sunk into its own patch: the same heights as
// MapHeight gives, without testing every pond at every sample.
HeightGrid MapHeights() {
    const float step = kSize / static_cast<float>(kHeightmapResolution - 1);
    HeightGrid heights(kHeightmapResolution, kHeightmapResolution);
    for (int r = 0; r < kHeightmapResolution; ++r)
        for (int c = 0; c < kHeightmapResolution; ++c)
            heights.At(r, c) = RimHeight(static_cast<float>(c) * step, static_cast<float>(r) * step);
    auto samples = [&](float from, float to, int& lo, int& hi) {
        lo = std::max(0, static_cast<int>(std::floor(from / step)));
        hi = std::min(kHeightmapResolution - 1, static_cast<int>(std::ceil(to / step)));
    };
    for (const Pond& p : MapPonds()) {
        const float reach = p.size * 0.5f + 1.0f;  // the bank ends a metre out
        int c0, c1, r0, r1;
        samples(p.centre.x - reach, p.centre.x + reach, c0, c1);
        samples(p.centre.z - reach, p.centre.z + reach, r0, r1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                float& h = heights.At(r, c);
                h = SinkPond(h, p, static_cast<float>(c) * step, static_cast<float>(r) * step);
            }
    }
    return heights;
}

// Grass everywhere, a track from each start to its goal, painted level by level.
WeightGrid MapWeights() {
    const float texel = kSize / static_cast<float>(kAlphamapResolution);
    WeightGrid weights(kAlphamapResolution, kAlphamapResolution, kLayers);
    std::vector<uint8_t> track(static_cast<size_t>(kAlphamapResolution) * kAlphamapResolution, 0);
    auto centre = [texel](int i) { return (static_cast<float>(i) + 0.5f) * texel; };
    auto texels = [&](float from, float to, int& lo, int& hi) {
        lo = std::max(0, static_cast<int>(std::floor(from / texel)) - 1);
        hi = std::min(kAlphamapResolution - 1, static_cast<int>(std::ceil(to / texel)) + 1);
    };
    for (int level = 1; level <= 10; ++level) {
        const Vec3 s = LevelStartPoint(level);
        int c0, c1, r0, r1;
        texels(s.x - 2.5f, s.x + 2.5f, c0, c1);
        texels(s.z - 3.0f, s.z + 64.0f, r0, r1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const float x = centre(c), z = centre(r);
                if (std::fabs(x - s.x) < 2.5f && z > s.z - 3.0f && z < s.z + 64.0f)
                    track[static_cast<size_t>(r) * kAlphamapResolution + c] = 1;
            }
    }
    for (int r = 0; r < kAlphamapResolution; ++r)
        for (int c = 0; c < kAlphamapResolution; ++c)
            weights.At(r, c, track[static_cast<size_t>(r) * kAlphamapResolution + c] ? 2 : 0) = 1.0f;
    return weights;
}

// The untouched map is the same at every load: made once, and each load digs in a copy of it.
const TerrainData& UntouchedMap() {
    static const std::shared_ptr<TerrainData> map = [] {
        auto data = std::make_shared<TerrainData>(kHeightmapResolution, Vec3{kSize, kHeightRange, kSize},
                                                  kAlphamapResolution, kLayers);
        data->SetHeights(0, 0, MapHeights());
        data->SetAlphamaps(0, 0, MapWeights());
        return data;
    }();
    return *map;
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
    // A fresh copy at every load: each level starts on untouched ground, unpainted.
    SceneObject* ground = s.Create("Terrain");
    ground->SetTag("terrain");
    auto* terrain = ground->AddComponent<Terrain>();
    terrain->data = UntouchedMap().Copy();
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
