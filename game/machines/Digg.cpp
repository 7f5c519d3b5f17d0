/*
 * Lowers the terrain's heightmap under the brush while the scoop is in the ground, and writes the
 * starting ground back when the component is disabled or the game quits. OnStart takes the
 * snapshot that the depth limit, the measurement and the restore all depend on. OnFrame reads the
 * dig flag and hit point that ExcavatorDiging publishes as statics, places the brush there and
 * subtracts its alpha from the heights. Without an active terrain tData stays null and the other
 * methods do nothing.
 */
#include "game/machines/Digg.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "game/machines/ExcavatorDiging.h"

namespace pg {

namespace {

// The nearest value and the brush's corner along one axis, at fraction t of the terrain.
void PlaceAxis(float t, int res, int w, MapGrid grid, int& nearest, int& corner, int& extent) {
    // In value units: where the point falls between the values' own positions.
    float f = grid == MapGrid::Samples ? t * static_cast<float>(res - 1) : t * static_cast<float>(res) - 0.5f;
    // Adding a half before the floor rounds to the nearest value. At t = 0.5, 513 samples give f =
    // 256 and so value 256.
    nearest = std::clamp(static_cast<int>(std::floor(f + 0.5f)), 0, std::max(0, res - 1));
    // The brush's middle lies (w - 1) / 2 past its corner.
    int c = static_cast<int>(std::floor(f - static_cast<float>(w - 1) * 0.5f + 0.5f));
    // Near an edge the brush slides inward: w = 5 at f = 1 gives c = -1, which becomes 0. The
    // inner max keeps the upper bound from falling below the lower one, which std::clamp requires,
    // when the brush is larger than the map.
    corner = std::clamp(c, 0, std::max(0, res - w));
    extent = std::min(w, res - corner);
}

}  // namespace

BrushPatch PlaceBrush(Vec3 p, Vec3 size, int xRes, int yRes, int w, int h, MapGrid grid) {
    BrushPatch b;
    // A zero size gives fraction 0 instead of a division by zero, and a point past the edge counts
    // as on the edge.
    float tx = size.x != 0 ? std::clamp(p.x / size.x, 0.0f, 1.0f) : 0.0f;
    float tz = size.z != 0 ? std::clamp(p.z / size.z, 0.0f, 1.0f) : 0.0f;
    PlaceAxis(tx, xRes, w, grid, b.column, b.x, b.width);
    PlaceAxis(tz, yRes, h, grid, b.row, b.y, b.height);
    return b;
}

void Digg::OnStart() {
    Terrain* t = Terrain::ActiveTerrain();
    tData = t ? t->data : nullptr;
    if (!tData) {
        Log::Warn("Digg on " + Owner().Name() + ": no active terrain to dig");
        return;
    }
    xRes = tData->HeightmapWidth();
    yRes = tData->HeightmapHeight();
    saved = tData->SnapshotHeights();
    // With no texture craterData stays empty, and OnFrame then digs nothing.
    if (DiggTexture) DiggTexture->GetPixels(craterData);
}

void Digg::OnFrame() {
    if (!ExcavatorDiging::isdigg) return;
    Log::Info("isdig : True");
    if (!tData || !DiggTexture) return;
    int w = DiggTexture->Width(), h = DiggTexture->Height();
    if (craterData.size() < static_cast<size_t>(w) * h) return;  // the brush could not be read
    BrushPatch b = PlaceBrush(ExcavatorDiging::hitPoint, tData->Size(), xRes, yRes, w, h, MapGrid::Samples);
    lastPatch = b;
    if (b.width <= 0 || b.height <= 0) return;
    HeightGrid heights;
    if (!tData->GetHeights(b.x, b.y, b.width, b.height, heights)) return;
    for (int r = 0; r < b.height; ++r)
        for (int c = 0; c < b.width; ++c) {
            // Rows are w texels apart even when the patch was clipped to b.width, so the stride
            // must stay w.
            float a = craterData[static_cast<size_t>(r) * w + c].a;
            float& h0 = heights.At(r, c);
            float dug = h0 - a * DepthofDigg;
            // The crater's floor follows the brush: its middle stops a whole limit down, its rim less.
            float floor = saved.At(b.y + r, b.x + c) - a * DiggLimit;
            // Ground already below the floor stays where it is, so digging never raises it. With
            // floor 0.49, a height of 0.491 and dug 0.489 end at 0.49, while a height of 0.48
            // stays 0.48.
            h0 = dug < floor ? std::min(h0, floor) : dug;
        }
    tData->SetHeights(b.x, b.y, heights);
}

DigExtent Digg::Extent(float threshold) const {
    DigExtent e;
    // Fewer than two samples on an axis have no spacing, and the division below would be by zero.
    if (!tData || saved.rows != yRes || saved.cols != xRes || xRes < 2 || yRes < 2) return e;
    Vec3 size = tData->Size();
    float cell = size.x / static_cast<float>(xRes - 1) * (size.z / static_cast<float>(yRes - 1));
    const float* now = tData->HeightArray();
    int lowered = 0;
    for (int r = 0; r < yRes; ++r)
        for (int c = 0; c < xRes; ++c) {
            // Heights are normalised, so size.y turns the difference into world units. Raised
            // ground gives a negative d and leaves the depth alone.
            float d = (saved.At(r, c) - now[static_cast<size_t>(r) * xRes + c]) * size.y;
            e.depth = std::max(e.depth, d);
            lowered += d > threshold;
        }
    e.area = static_cast<float>(lowered) * cell;
    return e;
}

void Digg::Restore() {
    if (!tData) {
        Log::Info("ni set hua");
        return;
    }
    tData->RestoreHeights(saved);
}

void Digg::OnDisable() { Restore(); }
void Digg::OnQuit() { Restore(); }

}  // namespace pg
