#pragma once
// Lowers the terrain under the scoop, and puts the ground back as it was when the scene is left.
#include <memory>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/terrain/Terrain.h"

namespace pg {

// Where a brush of w × h lands on a map of xRes × yRes for a dig point: the patch's corner and
// the part of it that lies on the map. A brush of odd size or one larger than the map is kept
// on the map by clamping the corner; the brush's texel (c, r) goes to (x + c, y + r).
struct BrushPatch {
    int column = 0, row = 0;  // the dig point's sample
    int x = 0, y = 0;         // corner
    int width = 0, height = 0;
};
BrushPatch PlaceBrush(Vec3 hitPoint, Vec3 terrainSize, int xRes, int yRes, int w, int h);

class Digg : public Behaviour {
    PG_COMPONENT(Digg)
public:
    float DepthofDigg = 0;  // normalised height taken per frame under a texel of alpha 1
    std::shared_ptr<BrushTexture> DiggTexture;

    std::shared_ptr<TerrainData> tData;
    HeightGrid saved;
    int xRes = 0, yRes = 0;
    std::vector<Color> craterData;

    void OnStart() override;
    void OnFrame() override;
    void OnDisable() override;
    void OnQuit() override;

    // The patch of the last dig, for the benchmark and the tests.
    BrushPatch lastPatch;

private:
    void Restore();
};

}  // namespace pg
