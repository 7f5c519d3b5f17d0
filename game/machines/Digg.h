#pragma once
// Lowers the terrain under the scoop, and puts the ground back as it was when the scene is left.
#include <memory>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/terrain/Terrain.h"

namespace pg {

// How a map's values sit on the terrain: heights on the corners of the grid (xRes samples span
// the size), layer weights in the middles of its cells (xRes texels cover it).
enum class MapGrid { Samples, Cells };

// Where a brush of w × h lands on a map of xRes × yRes for a dig point: the nearest value to the
// point, and the patch's corner chosen so that the brush's middle falls on the point (within half
// a value). The corner is clamped so the patch stays on the map, and a brush larger than the map
// keeps only what is on it; the brush's texel (c, r) goes to (x + c, y + r).
struct BrushPatch {
    int column = 0, row = 0;  // the value nearest the dig point
    int x = 0, y = 0;         // corner
    int width = 0, height = 0;
};
BrushPatch PlaceBrush(Vec3 hitPoint, Vec3 terrainSize, int xRes, int yRes, int w, int h, MapGrid grid);

// How much of the ground has been dug against the ground of the first run.
struct DigExtent {
    float depth = 0;  // deepest lowering, world units
    float area = 0;   // square world units lowered by more than `threshold`
};

class Digg : public Behaviour {
    PG_COMPONENT(Digg)
public:
    float DepthofDigg = 0;  // normalised height taken per frame under a texel of alpha 1
    // The deepest a crater goes under a texel of alpha 1, normalised, below the ground of the
    // first run: a bucket cuts no deeper than itself. 1, the whole height range, sets no limit.
    float DiggLimit = 1;
    std::shared_ptr<BrushTexture> DiggTexture;

    std::shared_ptr<TerrainData> tData;
    TerrainSnapshot saved;  // the ground at start, shared with the map until it is dug
    int xRes = 0, yRes = 0;
    std::vector<Color> craterData;

    void OnStart() override;
    void OnFrame() override;
    void OnDisable() override;
    void OnQuit() override;

    DigExtent Extent(float threshold) const;

    // The patch of the last dig, for the benchmark and the tests.
    BrushPatch lastPatch;

private:
    void Restore();
};

}  // namespace pg
