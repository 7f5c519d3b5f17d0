#pragma once
// The ground's colour baked from its splat layers: each layer's texture times its colour, blended
// by the splat weights, into one image per drawn chunk of the terrain. Drawing then samples one
// texture a pixel instead of one per layer plus the splat map; a paint stroke re-bakes only the
// texels it can reach. No GL here: the renderer uploads what this fills.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/terrain/TerrainData.h"

namespace pg {

struct TerrainBakeLayout {
    float chunkExtentX = 16, chunkExtentZ = 16;  // local units one chunk's image covers
    int texels = 128;                            // along each side of a chunk's image
    float layerTile = 8;                         // world units one layer texture covers
    float originX = 0, originZ = 0;              // world x, z of the terrain's corner
};

class TerrainColourBake {
public:
    static constexpr int kMaxLayers = 4;

    // `layers[k]` is the look of splat layer k (nullptr: bare ground for layer 0, nothing after).
    TerrainColourBake(const TerrainBakeLayout& layout, const std::vector<std::shared_ptr<Material>>& layers);

    // What the bake depends on besides the splat map: the layers' colours and textures.
    static std::string LayerKey(const std::vector<std::shared_ptr<Material>>& layers);

    // Fills `out` with the RGBA texels `rect` of chunk (ci, cj), rows along +z, columns along +x.
    void Bake(const TerrainData& d, int ci, int cj, RectInt rect, std::vector<uint8_t>& out) const;
    // The texels of chunk (ci, cj) whose colour a write to the splat map's `patch` can change (the
    // splat is filtered between neighbouring texels); empty when it reaches none of them.
    RectInt TexelsTouched(const TerrainData& d, int ci, int cj, RectInt patch) const;

    const TerrainBakeLayout& Layout() const { return layout_; }

private:
    struct Layer {
        int size = 1;
        std::vector<float> rgb;  // size * size texels, the material's colour applied
        std::vector<uint8_t> bytes;  // the same as bytes, for texels wholly in this layer
    };
    TerrainBakeLayout layout_;
    std::vector<Layer> layers_;
};

}  // namespace pg
