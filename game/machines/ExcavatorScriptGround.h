#pragma once
// What carries a tracked machine and what stops it: the ground under its tracks (the terrain and
// the props standing on it) and the solid things its boxes would run into.
#include <optional>
#include <vector>

#include "engine/core/SceneObject.h"

namespace pg {

class BoxCollider;
class Collider;

struct Pose {
    Vec3 position;
    Quat rotation;
};

// The two tracks, in the machine root's frame.
struct TrackLayout {
    float leftX = -1.2f, rightX = 1.2f;
    float bottomY = -1.0f;  // the shoes' underside
    float length = 3.65f;   // on the ground
    float climb = 0.4f;     // the highest step the tracks climb onto
    int samplesPerTrack = 7;
};

// Height of what stands under a world x, z no higher than `fromY`: the terrain or a solid prop,
// never a collider of `self`. Empty where there is nothing.
std::optional<float> GroundUnder(Vec3 at, float fromY, const SceneObject& self);

// Keeps the pose's place and heading and lays both tracks on the ground: the machine rests on the
// highest points under the front and the back of each track, as a rigid undercarriage does, so it
// bridges a hole shorter than its tracks and tips into a longer one. False, and the pose left as it
// is, when there is no ground under it at all.
bool RestOnGround(const TrackLayout& tracks, const SceneObject& self, Pose& pose);

// The smallest clearance between the tracks' underside and the ground along both tracks.
std::optional<float> TrackClearance(const TrackLayout& tracks, const SceneObject& self, const Pose& pose);
// The four corners of the tracks' underside, in the world.
std::vector<Vec3> ShoeCorners(const TrackLayout& tracks, const Pose& pose);

// The enabled box colliders of `part` and everything under it.
std::vector<BoxCollider*> BoxesUnder(const SceneObject& part);

// Solid colliders, outside `self` and other than the terrain, that `boxes` would overlap with
// `self` moved from where it stands to `pose`. Each box grows by `margin`; those on `self`'s own
// object lose their lowest `climb` metres, the height the tracks climb onto.
std::vector<Collider*> ObstaclesAt(const std::vector<BoxCollider*>& boxes, const SceneObject& self,
                                   const Pose& pose, float climb, float margin);

}  // namespace pg
