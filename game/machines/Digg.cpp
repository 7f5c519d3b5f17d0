#include "game/machines/Digg.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/machines/ExcavatorDiging.h"

namespace pg {

BrushPatch PlaceBrush(Vec3 p, Vec3 size, int xRes, int yRes, int w, int h) {
    BrushPatch b;
    float tx = size.x != 0 ? std::clamp(p.x / size.x, 0.0f, 1.0f) : 0.0f;
    float tz = size.z != 0 ? std::clamp(p.z / size.z, 0.0f, 1.0f) : 0.0f;
    b.column = static_cast<int>(static_cast<float>(xRes) * tx);
    b.row = static_cast<int>(static_cast<float>(yRes) * tz);
    int hw = w / 2, hh = h / 2;
    int cx = b.column < hw ? hw : (b.column > xRes - hw ? xRes - hw : b.column);
    int cy = b.row < hh ? hh : (b.row > yRes - hh ? yRes - hh : b.row);
    // The centre clamp alone lets an odd brush reach one sample past the far edge, and a brush
    // wider than the map start before it: clamp the corner too, and keep only what is on the map.
    b.x = std::clamp(cx - hw, 0, std::max(0, xRes - w));
    b.y = std::clamp(cy - hh, 0, std::max(0, yRes - h));
    b.width = std::min(w, xRes - b.x);
    b.height = std::min(h, yRes - b.y);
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
    saved = tData->GetHeights(0, 0, xRes, yRes);
    if (DiggTexture) DiggTexture->GetPixels(craterData);
}

void Digg::OnFrame() {
    if (!ExcavatorDiging::isdigg) return;
    Log::Info("isdig : True");
    if (!tData || !DiggTexture) return;
    int w = DiggTexture->Width(), h = DiggTexture->Height();
    if (craterData.size() < static_cast<size_t>(w) * h) return;  // the brush could not be read
    BrushPatch b = PlaceBrush(ExcavatorDiging::hitPoint, tData->Size(), xRes, yRes, w, h);
    lastPatch = b;
    if (b.width <= 0 || b.height <= 0) return;
    HeightGrid heights;
    if (!tData->GetHeights(b.x, b.y, b.width, b.height, heights)) return;
    for (int r = 0; r < b.height; ++r)
        for (int c = 0; c < b.width; ++c)
            heights.At(r, c) = heights.At(r, c) - craterData[static_cast<size_t>(r) * w + c].a * DepthofDigg;
    tData->SetHeights(b.x, b.y, heights);
}

void Digg::Restore() {
    if (!tData) {
        Log::Info("ni set hua");
        return;
    }
    tData->SetHeights(0, 0, saved);
}

void Digg::OnDisable() { Restore(); }
void Digg::OnQuit() { Restore(); }

}  // namespace pg
