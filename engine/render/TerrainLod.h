#pragma once
// Coarser ground where the detail cannot be seen: each chunk of the drawn terrain grid is drawn
// whole at a step of 8 of its vertices, or as four quarters each at a step of 1, 2 or 4: the
// coarsest whose surface strays from the full one by under a pixel. A quarter is the unit so that
// one steep bank keeps only its own quarter fine. Where two pieces of different steps meet, both
// draw the shared side at the finer step, so the ground has no cracks. No GL here: the backend
// uploads what this builds.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/render/SceneView.h"

namespace pg::terrain_lod {

constexpr int kChunkCells = 8;                   // cells along a full chunk's side
constexpr int kQuarterCells = kChunkCells / 2;   // along a quarter's
constexpr int kLevels = 4;                       // steps 1 << level; the last only for a whole chunk
constexpr int kQuarterLevels = kLevels - 1;

// The sides of a piece, in the order their levels are given.
enum Edge { kLowZ = 0, kHighX = 1, kHighZ = 2, kLowX = 3 };

using Errors = std::array<float, kLevels>;

// A piece of a chunk drawn at one step: cells [x, x + n) x [y, y + m) of the chunk, each side
// made of the vertices at its own level's step (at most `level`).
struct Patch {
    int x = 0, y = 0, n = 0, m = 0;
    int level = 0;
    std::array<int, 4> edges{};
};

// Appends the triangles of `p`, as indices into its chunk's vertices laid row by row (x fastest),
// `rowLength` to a row. n and m must be multiples of the step.
void AppendPatch(const Patch& p, int rowLength, std::vector<uint32_t>& idx);

// The most a grid's surface at each level strays vertically from the full one, in the heights'
// units; never less than the level below. `heights` holds (n + 1) x (m + 1) values row by row.
// A level the grid's size cannot be stepped by gets an infinite error.
Errors LevelErrors(const std::vector<float>& heights, int n, int m);

// A chunk is split when both its sides are whole quarters; one cut short otherwise by the map's
// edge is always drawn whole.
bool Splits(int n, int m);

// The cells of quarter q of a chunk of n x m cells, q = qx + 2 qy from the low corner. A chunk
// one quarter wide or deep gives its one quarter for the missing ones, so a neighbour finds the
// quarter along any side in the same place.
Patch Quarter(int q, int n, int m);

// A chunk's errors whole and for each quarter (when it splits).
struct ChunkErrors {
    Errors whole{};
    std::array<Errors, 4> quarters{};
};
ChunkErrors MeasureChunk(const std::vector<float>& heights, int n, int m);

// The levels a chunk is drawn at: every quarter's, the same in all four when it is drawn whole.
struct ChunkLevels {
    bool whole = true;
    std::array<int, 4> quarters{};
};
// Stands for the missing neighbour beyond the map's edge: it asks nothing of a side.
constexpr ChunkLevels kOpenSide{false, {kLevels - 1, kLevels - 1, kLevels - 1, kLevels - 1}};

// Pixels a metre covers at a distance from the camera, for a frame `frameHeight` pixels high: the
// camera's part is worked out once a frame, not once a chunk.
struct MetreScale {
    float atOneMetre = 0;
    float nearClip = 0;
    bool orthographic = false;  // the same at every distance
    static MetreScale Of(const CameraView& camera, float frameHeight);
    float At(float distance) const;
};

// The coarsest level whose error covers at most `maxPixels` at `pixelsPerMetre`.
int ChooseLevel(const Errors& errors, float pixelsPerMetre, float maxPixels);

// A chunk whole at the coarsest level when that keeps under the budget, else each quarter at its
// own, each at the pixels a metre covers there (`quarterPixels`, by quarter).
struct ChunkView {
    float wholePixels = 0;                  // per metre, at the chunk's nearest point
    std::array<float, 4> quarterPixels{};   // at each quarter's
    float maxPixels = 1;
};
ChunkLevels ChooseLevels(int n, int m, const ChunkErrors& errors, const ChunkView& view);
// Whether ChooseLevels reads the quarters' pixels: most of the ground is drawn whole, and its
// quarters need not be measured.
bool NeedsQuarters(int n, int m, const ChunkErrors& errors, float wholePixels, float maxPixels);

// What a chunk's triangles depend on: its size, its levels and those of the chunks beside it
// (kOpenSide beyond the map), by Edge.
struct ChunkAround {
    int n = kChunkCells, m = kChunkCells;
    ChunkLevels own;
    std::array<ChunkLevels, 4> beside{kOpenSide, kOpenSide, kOpenSide, kOpenSide};
};

// The pieces a chunk is drawn as: itself whole, or its quarters. Held in place, as every chunk
// drawn asks for its pieces every frame.
struct Pieces {
    std::array<Patch, 4> items{};
    int count = 0;
    void push_back(const Patch& p) { items[static_cast<size_t>(count++)] = p; }
    const Patch* begin() const { return items.data(); }
    const Patch* end() const { return items.data() + count; }
    size_t size() const { return static_cast<size_t>(count); }
};

// The pieces a chunk is drawn as, with the level of every side: a side shared with another piece
// takes the finer of the two, and a side along a whole chunk takes a single level for its length,
// from both sides of it.
Pieces ChunkPatches(const ChunkAround& around);

// A key for the index list of a chunk of n x m cells drawn as `patches` (from ChunkPatches).
uint64_t PatchesKey(int n, int m, const Pieces& patches);

// The triangles of a chunk drawn as `patches`, as indices into its (n + 1) x (m + 1) vertices.
std::vector<uint32_t> ChunkIndices(int n, const Pieces& patches);

}  // namespace pg::terrain_lod
