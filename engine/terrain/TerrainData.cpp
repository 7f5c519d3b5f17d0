/*
 * Keeps a terrain's heights and layer weights in shared arrays and guards the way in and out of
 * them. A write is checked in full first, then takes sole ownership of the arrays it touches,
 * copies the values in, grows the dirty rectangle and bumps a version; height writes also call the
 * listeners. Snapshots and copies only take references, so the share count decides when the next
 * write has to duplicate an array. Restores swap those references back in and are reported as a
 * write of the whole map.
 */
#include "engine/terrain/TerrainData.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace pg {

RectInt RectInt::Union(const RectInt& o) const {
    if (o.Empty()) return *this;
    if (Empty()) return o;
    // Works on far edges, not extents: {2, 3, 4, 1} with {5, 1, 2, 2} spans columns 2 to 7 and
    // rows 1 to 4, giving {2, 1, 5, 3}. Empty inputs must be gone by now, or a default rectangle
    // would drag the corner to 0, 0.
    int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    int x1 = std::max(x + width, o.x + o.width), y1 = std::max(y + height, o.y + o.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The initialisers run in the order the members are declared, so heightRes_ is already clamped
// when heights_ is sized from it.
TerrainData::TerrainData(int heightmapResolution, Vec3 size, int alphamapResolution, int layers)
    : heightRes_(std::max(2, heightmapResolution)),
      size_{},
      alphaRes_(std::max(1, alphamapResolution)),
      layers_(std::max(1, layers)),
      heights_(std::make_shared<std::vector<float>>(static_cast<size_t>(heightRes_) * heightRes_, 0.0f)) {
    for (int row = 0; row < alphaRes_; row += kAlphaBlockRows) {
        // The last block holds only the rows that remain: 40 rows make blocks of 16, 16 and 8.
        const int rows = std::min(kAlphaBlockRows, alphaRes_ - row);
        auto block = std::make_shared<std::vector<float>>(static_cast<size_t>(rows) * alphaRes_ * layers_, 0.0f);
        // Layer 0 is the first value of each texel, so stepping by layers_ gives it full weight
        // and leaves the others at 0.
        for (size_t i = 0; i < block->size(); i += layers_) (*block)[i] = 1.0f;
        alphaBlocks_.push_back(std::move(block));
    }
    // A refused size falls back to a unit cube, so size_ is finite from the start.
    if (!SetSize(size)) size_ = {1, 1, 1};
}

std::shared_ptr<TerrainData> TerrainData::Copy() const {
    // The smallest possible map is built as a shell, since its arrays are replaced by the shared
    // ones just below. Versions, dirty patches and listeners stay as the constructor made them.
    auto copy = std::make_shared<TerrainData>(2, size_, 1, 1);
    copy->heightRes_ = heightRes_;
    copy->alphaRes_ = alphaRes_;
    copy->layers_ = layers_;
    copy->heights_ = heights_;
    copy->alphaBlocks_ = alphaBlocks_;
    return copy;
}

// Each holder of the array counts as one reference, so a count above 1 means a copy or snapshot
// still needs the old values. Only `values` is pointed at the duplicate; the other holders keep
// the original.
std::vector<float>& TerrainData::Own(std::shared_ptr<std::vector<float>>& values) {
    if (values.use_count() > 1) values = std::make_shared<std::vector<float>>(*values);
    return *values;
}

bool TerrainData::SetSize(Vec3 size) {
    if (!size.IsFinite() || size.x < 0 || size.y < 0 || size.z < 0) {
        Log::Warn("terrain size refused: (" + std::to_string(size.x) + ", " + std::to_string(size.y) + ", " +
                  std::to_string(size.z) + ")");
        return false;
    }
    size_ = size;
    ++heightVersion_;
    return true;
}

Vec3 TerrainData::HeightmapScale() const {
    // Samples sit on the cell corners, so 5 samples span 4 cells: a size of 8 gives a step of 2.
    // The minimum resolution of 2 keeps this from being zero.
    float cells = static_cast<float>(heightRes_ - 1);
    return {size_.x / cells, size_.y, size_.z / cells};
}

float TerrainData::GetHeight(int column, int row) const {
    if (column < 0 || row < 0 || column >= heightRes_ || row >= heightRes_) return 0.0f;
    return (*heights_)[static_cast<size_t>(row) * heightRes_ + column];
}

float TerrainData::SampleHeight(float x, float z) const {
    Vec3 s = HeightmapScale();
    // A flat axis (size 0) has no step to divide by and reads from the first sample.
    float cx = s.x > 0 ? std::clamp(x / s.x, 0.0f, static_cast<float>(heightRes_ - 1)) : 0.0f;
    float cz = s.z > 0 ? std::clamp(z / s.z, 0.0f, static_cast<float>(heightRes_ - 1)) : 0.0f;
    // Stops one short of the last sample so that c + 1 exists. With 5 samples and x on the far
    // edge, cx is 4, c is 3 and fx is 1, which still lands on the last sample.
    int c = std::min(static_cast<int>(cx), heightRes_ - 2);
    int r = std::min(static_cast<int>(cz), heightRes_ - 2);
    float fx = cx - static_cast<float>(c), fz = cz - static_cast<float>(r);
    // With h00 = 0, h10 = 0.4, h01 = 0.2 and h11 = 1, the point fx = 0.5, fz = 0.25 lies in the
    // first triangle and gives 0.25; fx = fz = 0.75 lies in the second and gives 1 - 0.2 - 0.15 =
    // 0.65.
    float h00 = GetHeight(c, r), h10 = GetHeight(c + 1, r), h01 = GetHeight(c, r + 1), h11 = GetHeight(c + 1, r + 1);
    // The same diagonal as the collider's triangles: from (c + 1, r) to (c, r + 1).
    float h = fx + fz <= 1.0f ? h00 + (h10 - h00) * fx + (h01 - h00) * fz
                              : h11 + (h01 - h11) * (1.0f - fx) + (h10 - h11) * (1.0f - fz);
    return h * size_.y;
}

bool TerrainData::CheckRect(const char* what, int xBase, int yBase, int width, int height, int res) const {
    // Compares against res - width, because xBase + width could overflow. An empty rectangle may
    // sit right on the far edge.
    if (xBase >= 0 && yBase >= 0 && width >= 0 && height >= 0 && xBase <= res - width && yBase <= res - height)
        return true;
    Log::Warn(std::string("terrain ") + what + " refused: rectangle at (" + std::to_string(xBase) + ", " +
              std::to_string(yBase) + ") of " + std::to_string(width) + " x " + std::to_string(height) +
              " does not lie on the " + std::to_string(res) + " x " + std::to_string(res) + " map");
    return false;
}

bool TerrainData::GetHeights(int xBase, int yBase, int width, int height, HeightGrid& out) const {
    // Cleared before the check, so a refused read can't leave an earlier result in `out`.
    out = HeightGrid();
    if (!CheckRect("height read", xBase, yBase, width, height, heightRes_)) return false;
    out = HeightGrid(height, width);
    for (int r = 0; r < height; ++r)
        std::copy_n(heights_->begin() + static_cast<long>(yBase + r) * heightRes_ + xBase, width,
                    out.values.begin() + static_cast<long>(r) * width);
    return true;
}

HeightGrid TerrainData::GetHeights(int xBase, int yBase, int width, int height) const {
    HeightGrid g;
    GetHeights(xBase, yBase, width, height, g);
    return g;
}

bool TerrainData::SetHeights(int xBase, int yBase, const HeightGrid& in) {
    if (in.values.size() != static_cast<size_t>(in.rows) * in.cols) {
        Log::Warn("terrain height write refused: the grid's values do not match its rows and columns");
        return false;
    }
    if (!CheckRect("height write", xBase, yBase, in.cols, in.rows, heightRes_)) return false;
    // All values are checked before the first is stored, so a refused write leaves no half-changed
    // patch and copies no array.
    for (float v : in.values)
        if (!std::isfinite(v)) {
            Log::Warn("terrain height write refused: it holds a non-finite height");
            return false;
        }
    // Nothing to write counts as success, but leaves before the array is duplicated or a listener
    // is called.
    if (in.rows == 0 || in.cols == 0) return true;
    std::vector<float>& heights = Own(heights_);
    for (int r = 0; r < in.rows; ++r) {
        float* row = heights.data() + static_cast<size_t>(yBase + r) * heightRes_ + xBase;
        for (int c = 0; c < in.cols; ++c) row[c] = std::clamp(in.At(r, c), 0.0f, 1.0f);
    }
    HeightsWritten({xBase, yBase, in.cols, in.rows});
    return true;
}

// The dirty patch and version are updated before the calls, so a listener that asks for them sees
// this write included.
void TerrainData::HeightsWritten(const RectInt& patch) {
    dirtyHeights_ = dirtyHeights_.Union(patch);
    ++heightVersion_;
    // A snapshot: a listener may remove itself.
    auto listeners = listeners_;
    for (auto& [id, l] : listeners) l(patch);
}

bool TerrainData::GetAlphamaps(int xBase, int yBase, int width, int height, WeightGrid& out) const {
    out = WeightGrid();
    if (!CheckRect("weight read", xBase, yBase, width, height, alphaRes_)) return false;
    out = WeightGrid(height, width, layers_);
    size_t rowLen = static_cast<size_t>(width) * layers_;
    for (int r = 0; r < height; ++r)
        std::copy_n(AlphaRow(yBase + r) + static_cast<size_t>(xBase) * layers_, rowLen, out.values.begin() + static_cast<long>(r * rowLen));
    return true;
}

WeightGrid TerrainData::GetAlphamaps(int xBase, int yBase, int width, int height) const {
    WeightGrid g;
    GetAlphamaps(xBase, yBase, width, height, g);
    return g;
}

bool TerrainData::SetAlphamaps(int xBase, int yBase, const WeightGrid& in) {
    if (in.values.size() != static_cast<size_t>(in.rows) * in.cols * in.layers) {
        Log::Warn("terrain weight write refused: the block's values do not match its size");
        return false;
    }
    // A block without texels passes whatever its layer count, as there is nothing to misplace.
    if (in.layers != layers_ && in.rows * in.cols > 0) {
        Log::Warn("terrain weight write refused: the block has " + std::to_string(in.layers) +
                  " layers, the terrain " + std::to_string(layers_));
        return false;
    }
    if (!CheckRect("weight write", xBase, yBase, in.cols, in.rows, alphaRes_)) return false;
    for (float v : in.values)
        if (!std::isfinite(v)) {
            Log::Warn("terrain weight write refused: it holds a non-finite weight");
            return false;
        }
    if (in.rows == 0 || in.cols == 0) return true;
    size_t rowLen = static_cast<size_t>(in.cols) * layers_;
    for (int r = 0; r < in.rows; ++r) {
        const int row = yBase + r;
        // Asked for again on each row, but only the first row to reach a shared block copies it.
        // Rows 14 to 17 touch blocks 0 and 1; row 17 is row 1 of block 1.
        std::vector<float>& block = Own(alphaBlocks_[static_cast<size_t>(row / kAlphaBlockRows)]);
        std::copy_n(in.values.begin() + static_cast<long>(r * rowLen), rowLen,
                    block.begin() + (static_cast<long>(row % kAlphaBlockRows) * alphaRes_ + xBase) * layers_);
    }
    dirtyAlphas_ = dirtyAlphas_.Union({xBase, yBase, in.cols, in.rows});
    ++alphaVersion_;
    return true;
}

// Heights are one block of heightRes_ rows, so the snapshot's row lookup finds every row in block
// 0.
TerrainSnapshot TerrainData::SnapshotHeights() const { return {heightRes_, heightRes_, 1, heightRes_, {heights_}}; }

TerrainSnapshot TerrainData::SnapshotAlphamaps() const {
    return {alphaRes_, alphaRes_, layers_, kAlphaBlockRows, {alphaBlocks_.begin(), alphaBlocks_.end()}};
}

namespace {
// The snapshot's shape and every block's size as a map of `res` and `layers` keeps them in blocks
// of `blockRows`.
bool SnapshotFits(const char* what, const TerrainSnapshot& s, int res, int layers, int blockRows) {
    // The block count rounds up: 40 rows in blocks of 16 need (40 + 15) / 16 = 3. The size check
    // below then expects 8 rows in the last one.
    bool fits = s.rows == res && s.cols == res && s.layers == layers && s.blockRows == blockRows &&
                s.blocks.size() == static_cast<size_t>((res + blockRows - 1) / blockRows);
    for (size_t b = 0; fits && b < s.blocks.size(); ++b) {
        const int rows = std::min(blockRows, res - static_cast<int>(b) * blockRows);
        fits = s.blocks[b] && s.blocks[b]->size() == static_cast<size_t>(rows) * res * layers;
    }
    if (fits) return true;
    Log::Warn(std::string("terrain ") + what + " restore refused: the snapshot is " + std::to_string(s.cols) + " x " +
              std::to_string(s.rows) + " by " + std::to_string(s.layers) + ", the map " + std::to_string(res) + " x " +
              std::to_string(res) + " by " + std::to_string(layers));
    return false;
}
}  // namespace

bool TerrainData::RestoreHeights(const TerrainSnapshot& s) {
    if (s.Empty()) return true;
    if (!SnapshotFits("height", s, heightRes_, 1, heightRes_)) return false;
    // The snapshot's values came from a map, so they are finite and within 0..1 already.
    heights_ = std::const_pointer_cast<std::vector<float>>(s.blocks[0]);
    // The array has moved, so listeners that keep a pointer to it must be told even if the heights
    // are equal.
    HeightsWritten({0, 0, heightRes_, heightRes_});
    return true;
}

bool TerrainData::RestoreAlphamaps(const TerrainSnapshot& s) {
    if (s.Empty()) return true;
    if (!SnapshotFits("weight", s, alphaRes_, layers_, kAlphaBlockRows)) return false;
    // Blocks the map never wrote since the snapshot are the same arrays, so this changes nothing
    // for them.
    for (size_t b = 0; b < alphaBlocks_.size(); ++b) alphaBlocks_[b] = std::const_pointer_cast<std::vector<float>>(s.blocks[b]);
    dirtyAlphas_ = {0, 0, alphaRes_, alphaRes_};
    ++alphaVersion_;
    return true;
}

// Taking resets the patch, so two consumers would each miss what the other took.
RectInt TerrainData::TakeDirtyHeights() {
    RectInt r = dirtyHeights_;
    dirtyHeights_ = {};
    return r;
}

RectInt TerrainData::TakeDirtyAlphamaps() {
    RectInt r = dirtyAlphas_;
    dirtyAlphas_ = {};
    return r;
}

int TerrainData::AddHeightListener(HeightListener l) {
    // Ids count up from 1, which leaves 0 free for callers to mean "not listening".
    int id = nextListener_++;
    listeners_.emplace_back(id, std::move(l));
    return id;
}

void TerrainData::RemoveHeightListener(int id) {
    std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

}  // namespace pg
