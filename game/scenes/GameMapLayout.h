#pragma once
// Where things lie on the game map, shared by the map (ground, ponds) and the levels placed on it.
#include <vector>

#include "engine/core/Math.h"

namespace pg {

namespace maplayout {
constexpr int kHeightmapResolution = 513;
constexpr int kAlphamapResolution = 512;
constexpr float kSize = 256.0f;        // x and z, world units
constexpr float kHeightRange = 20.0f;  // y
constexpr float kGroundLevel = 0.25f;  // normalised height of the plain
constexpr float kGroundY = kGroundLevel * kHeightRange;
constexpr float kPondDepth = 3.0f;
// The scoop's bucket: 1.05 m wide, and 1.1 m from its hinge to its lip, the deepest it cuts.
constexpr float kBucketWidth = 1.05f;
constexpr float kBucketDepth = 1.1f;
// Samples (and texels) are 0.5 m apart: the brush spans the bucket's width, three of them, at full
// strength but for its corners, so the crater's floor is as wide as the bucket.
constexpr float kSampleSpacing = kSize / static_cast<float>(kHeightmapResolution - 1);
constexpr int kBrushSize = static_cast<int>(kBucketWidth / kSampleSpacing) + 1;
constexpr float kBrushHardness = 0.7f;
constexpr float kDigDepth = 0.0008f;    // normalised, per frame under a full texel
constexpr int kLayers = 3;              // 0 grass, 1 dug earth, 2 track
constexpr float kRimInset = 6.0f;       // the wall round the map, in from each edge
constexpr float kRimThickness = 2.0f;
}  // namespace maplayout

struct Pond {
    Vec3 centre;  // on the plain
    float size;   // square, world units across the water
};

// The ponds of the map, one beside each level's route and one in the middle for free drives.
const std::vector<Pond>& MapPonds();
// A pond beside level 1..10, relative to the level's start point.
Vec3 PondOffset(int level);
// Height of the untouched map at a world x, z, normalised.
float MapHeight(float x, float z);

}  // namespace pg
