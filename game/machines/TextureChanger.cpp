/*
 * While ExcavatorDiging reports digging, each frame blends the stamp's alpha into the terrain's
 * layer weights around the hit point. OnStart has to come first: it caches the map's size, the
 * stamp's pixels and the snapshot that OnQuit puts back.
 */
#include "game/machines/TextureChanger.h"

#include "engine/core/Log.h"
#include "game/machines/ExcavatorDiging.h"

namespace pg {

void TextureChanger::OnStart() {
    Terrain* t = Terrain::ActiveTerrain();
    tData = t ? t->data : nullptr;
    if (!tData) {
        Log::Warn("TextureChanger on " + Owner().Name() + ": no active terrain to paint");
        return;
    }
    yRes = tData->AlphamapHeight();
    xRes = tData->AlphamapWidth();
    layers = tData->AlphamapLayers();
    if (tex) tex->GetPixels(craterData);
    saved = tData->SnapshotAlphamaps();
}

void TextureChanger::OnFrame() {
    if (!ExcavatorDiging::isdigg) return;
    if (!tData || !tex) return;
    int w = tex->Width(), h = tex->Height();
    if (craterData.size() < static_cast<size_t>(w) * h) return;  // the stamp could not be read
    BrushPatch b = PlaceBrush(ExcavatorDiging::hitPoint, tData->Size(), xRes, yRes, w, h, MapGrid::Cells);
    // Recorded even when the patch turns out empty.
    lastPatch = b;
    if (b.width <= 0 || b.height <= 0) return;
    WeightGrid weights;
    if (!tData->GetAlphamaps(b.x, b.y, b.width, b.height, weights)) return;
    for (int r = 0; r < b.height; ++r)
        for (int c = 0; c < b.width; ++c) {
            float a = craterData[static_cast<size_t>(r) * w + c].a;
            // With two layers at 0.6 and 0.4, a stamp alpha of 0.3 gives 0.3 and 0.7, so their sum
            // stays 1.
            for (int k = 0; k < layers; ++k) weights.At(r, c, k) += k == 1 ? a : -a;
        }
    tData->SetAlphamaps(b.x, b.y, weights);
}

void TextureChanger::OnQuit() {
    if (tData) tData->RestoreAlphamaps(saved);
}

}  // namespace pg
