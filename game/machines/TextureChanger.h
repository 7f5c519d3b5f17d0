#pragma once
// Paints the dug ground into texture layer 1 under the scoop; the weights go back at quit.
#include <memory>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/terrain/Terrain.h"
#include "game/machines/Digg.h"

namespace pg {

class TextureChanger : public Behaviour {
    PG_COMPONENT(TextureChanger)
public:
    std::shared_ptr<BrushTexture> tex;

    std::shared_ptr<TerrainData> tData;
    TerrainSnapshot saved;  // the weights at start, shared with the map until painted
    int xRes = 0, yRes = 0, layers = 0;
    std::vector<Color> craterData;
    BrushPatch lastPatch;

    void OnStart() override;
    void OnFrame() override;
    void OnQuit() override;
};

}  // namespace pg
