#pragma once
// A terrain's data: a square heightmap of normalised heights (0 bottom, 1 top of the height
// range) and a splat map of texture-layer weights. Rectangles are rows along z by columns along
// x, with their corner given as (column, row). The terrain's corner sits at its object's origin
// and it extends along +x and +z.
//
// A write marks only its patch dirty and tells the listeners (the collider refreshes its contacts
// at once; a renderer can upload just that patch).
//
// Copies and snapshots share the heights and weights they came from until one side writes: the
// writer then copies away first what it writes into (copy on write), so a level's copy of a map
// that is never dug costs nothing, and the untouched ground a digger keeps to put back is the
// map's own. Heights copy whole (the collider reads them as one array); weights are kept in
// blocks of rows and a paint stroke copies only the blocks it touches.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace pg {

struct RectInt {
    int x = 0, y = 0;           // column, row
    int width = 0, height = 0;  // columns, rows
    bool Empty() const { return width <= 0 || height <= 0; }
    // The smallest rectangle holding both; an empty one adds nothing.
    RectInt Union(const RectInt& o) const;
    constexpr bool operator==(const RectInt&) const = default;
};

// Rows by columns of floats, row-major.
struct HeightGrid {
    int rows = 0, cols = 0;
    std::vector<float> values;
    HeightGrid() = default;
    HeightGrid(int r, int c, float fill = 0.0f) : rows(r), cols(c), values(static_cast<size_t>(r) * c, fill) {}
    float& At(int r, int c) { return values[static_cast<size_t>(r) * cols + c]; }
    float At(int r, int c) const { return values[static_cast<size_t>(r) * cols + c]; }
};

// Rows by columns by layers of floats.
struct WeightGrid {
    int rows = 0, cols = 0, layers = 0;
    std::vector<float> values;
    WeightGrid() = default;
    WeightGrid(int r, int c, int l, float fill = 0.0f)
        : rows(r), cols(c), layers(l), values(static_cast<size_t>(r) * c * l, fill) {}
    float& At(int r, int c, int k) { return values[(static_cast<size_t>(r) * cols + c) * layers + k]; }
    float At(int r, int c, int k) const { return values[(static_cast<size_t>(r) * cols + c) * layers + k]; }
};

// A whole map's heights or weights as they stood when taken, shared with the map (see above):
// blocks of `blockRows` rows each (the last may hold fewer), row-major within a block.
struct TerrainSnapshot {
    int rows = 0, cols = 0, layers = 1;
    int blockRows = 0;
    std::vector<std::shared_ptr<const std::vector<float>>> blocks;
    bool Empty() const { return blocks.empty(); }
    // Row r's cols * layers values.
    const float* Row(int r) const {
        return blocks[static_cast<size_t>(r / blockRows)]->data() + static_cast<size_t>(r % blockRows) * cols * layers;
    }
    float At(int r, int c, int k = 0) const { return Row(r)[static_cast<size_t>(c) * layers + k]; }
};

class TerrainData {
public:
    // `size` is the extent in world units: x, the height range (y) and z. Resolutions are
    // clamped to at least 2 (heights) and 1 (weights); layers to at least 1. Every sample starts
    // at height 0, every texel fully in layer 0.
    TerrainData(int heightmapResolution, Vec3 size, int alphamapResolution = 1, int layers = 2);
    TerrainData(const TerrainData&) = delete;
    TerrainData& operator=(const TerrainData&) = delete;
    // A new terrain with the same size, heights and weights: nothing dirty, no listeners. It
    // shares this one's arrays until either writes.
    std::shared_ptr<TerrainData> Copy() const;

    int HeightmapResolution() const { return heightRes_; }
    int HeightmapWidth() const { return heightRes_; }
    int HeightmapHeight() const { return heightRes_; }
    Vec3 Size() const { return size_; }
    // Finite, non-negative sizes only; anything else is refused with a log line.
    bool SetSize(Vec3 size);
    // World units between two samples along x and z.
    Vec3 HeightmapScale() const;

    int AlphamapWidth() const { return alphaRes_; }
    int AlphamapHeight() const { return alphaRes_; }
    int AlphamapLayers() const { return layers_; }

    // One sample, normalised; 0 outside the map.
    float GetHeight(int column, int row) const;
    // Height in world units (above the terrain's own origin) at a local x, z, from the two
    // triangles of the cell as the collider sees them; clamped to the map's edge.
    float SampleHeight(float x, float z) const;

    // A rectangle that does not lie wholly on the map is refused with a log line: reads return
    // false and leave `out` empty, writes change nothing. Written values are clamped to 0..1;
    // a write holding a non-finite value is refused whole.
    bool GetHeights(int xBase, int yBase, int width, int height, HeightGrid& out) const;
    HeightGrid GetHeights(int xBase, int yBase, int width, int height) const;
    bool SetHeights(int xBase, int yBase, const HeightGrid& heights);
    // The same, for blocks of layer weights. Weights are kept as written (no clamp, no
    // normalising); a block whose layer count differs from the map's is refused.
    bool GetAlphamaps(int xBase, int yBase, int width, int height, WeightGrid& out) const;
    WeightGrid GetAlphamaps(int xBase, int yBase, int width, int height) const;
    bool SetAlphamaps(int xBase, int yBase, const WeightGrid& weights);

    // Every height or weight as it stands now, copying nothing.
    TerrainSnapshot SnapshotHeights() const;
    TerrainSnapshot SnapshotAlphamaps() const;
    // Puts a snapshot back whole, like a write of the whole map (dirty, listeners told). One taken
    // from a map of another resolution or layer count is refused with a log line; an empty one
    // changes nothing.
    bool RestoreHeights(const TerrainSnapshot& snapshot);
    bool RestoreAlphamaps(const TerrainSnapshot& snapshot);

    // The heights as stored, row-major, resolution × resolution; the collider reads it in place.
    // A write may move it (copy on write): it stays valid until the next write, and a height
    // listener sees the new place.
    const float* HeightArray() const { return heights_->data(); }
    // Row `row`'s weights as stored: AlphamapWidth() texels of AlphamapLayers() each. Valid until
    // the next weight write.
    const float* AlphaRow(int row) const {
        return alphaBlocks_[static_cast<size_t>(row / kAlphaBlockRows)]->data() +
               static_cast<size_t>(row % kAlphaBlockRows) * alphaRes_ * layers_;
    }
    // Rows of weights a block holds: what a paint stroke on a shared map copies at the least.
    static constexpr int kAlphaBlockRows = 16;

    // Patches changed since the last take, as one covering rectangle each; taking clears it.
    RectInt TakeDirtyHeights();
    RectInt TakeDirtyAlphamaps();
    RectInt PeekDirtyHeights() const { return dirtyHeights_; }
    unsigned long HeightVersion() const { return heightVersion_; }
    unsigned long AlphaVersion() const { return alphaVersion_; }

    // Called after each height write with the written patch (samples).
    using HeightListener = std::function<void(const RectInt&)>;
    int AddHeightListener(HeightListener l);
    void RemoveHeightListener(int id);

private:
    bool CheckRect(const char* what, int xBase, int yBase, int width, int height, int res) const;
    // The array to write into, copied away first while a copy or a snapshot shares it.
    static std::vector<float>& Own(std::shared_ptr<std::vector<float>>& values);
    void HeightsWritten(const RectInt& patch);

    int heightRes_;
    Vec3 size_;
    int alphaRes_;
    int layers_;
    std::shared_ptr<std::vector<float>> heights_;
    std::vector<std::shared_ptr<std::vector<float>>> alphaBlocks_;
    RectInt dirtyHeights_, dirtyAlphas_;
    unsigned long heightVersion_ = 1, alphaVersion_ = 1;
    std::vector<std::pair<int, HeightListener>> listeners_;
    int nextListener_ = 1;
};

}  // namespace pg
