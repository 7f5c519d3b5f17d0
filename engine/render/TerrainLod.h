#pragma once
// Coarser ground where the detail cannot be seen: each chunk of the drawn terrain grid is drawn at
// a step of 1, 2, 4, 8 or 16 of its vertices, the coarsest whose surface strays from the full one
// by under a pixel. Where two chunks of different steps meet, both draw the shared edge at the
// finer step, so the ground has no cracks. No GL here: the backend uploads what this builds.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/render/SceneView.h"

namespace pg::terrain_lod {

constexpr int kLevels = 5;  // steps 1 << level

// The edges of a chunk, in the order the edge levels are given.
enum Edge { kLowZ = 0, kHighX = 1, kHighZ = 2, kLowX = 3 };

// Triangles over a chunk of n x m cells, its (n + 1) x (m + 1) vertices row by row (x fastest),
// at step 1 << level; each edge at its own level (at most `level`), made of the vertices at that
// step. n and m must be multiples of the step.
std::vector<uint32_t> ChunkIndices(int n, int m, int level, const std::array<int, 4>& edges);

// The most a chunk's surface at each level strays vertically from the full grid, in the heights'
// units; never less than the level below. `heights` holds (n + 1) x (m + 1) values row by row.
// A level the chunk's size cannot be stepped by gets an infinite error.
std::array<float, kLevels> LevelErrors(const std::vector<float>& heights, int n, int m);

// Pixels a metre covers at `distance` from the camera, for a frame `frameHeight` pixels high.
float PixelsPerMetre(const CameraView& camera, float frameHeight, float distance);

// The coarsest level whose error covers at most `maxPixels` at `pixelsPerMetre`.
int ChooseLevel(const std::array<float, kLevels>& errors, float pixelsPerMetre, float maxPixels);

}  // namespace pg::terrain_lod
