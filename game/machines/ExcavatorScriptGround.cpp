/*
 * Works out how a tracked machine lies on the ground at a given pose and what its boxes would run
 * into there. RestOnGround and TrackClearance both sample points along the two tracks and ask
 * GroundUnder for the height at each. RestOnGround then fits one line per track and turns the two
 * lines into pitch, roll and height. ObstaclesAt tests boxes, such as those BoxesUnder gathers, as
 * if they had moved with the machine. No scene object is moved here: RestOnGround writes only the
 * pose it is given.
 */
#include "game/machines/ExcavatorScriptGround.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/terrain/Terrain.h"

namespace pg {

namespace {

// Minus infinity loses every max and every > test, so points without ground drop out by
// themselves. Check for it before doing arithmetic.
constexpr float kNoGround = -std::numeric_limits<float>::infinity();

bool IsTerrain(const Collider& c) {
    return dynamic_cast<const TerrainCollider*>(&c) != nullptr;
}
bool IsPartOf(const Collider& c, const SceneObject& self) {
    return c.GetTransform().IsChildOf(self.transform);
}

// Heading of a rotation, as the level frame it turns: forward and right along the ground.
void LevelFrame(Quat rotation, Vec3& forward, Vec3& right) {
    Vec3 f = rotation * Vec3::Forward();
    f.y = 0;
    // Pointing straight up or down leaves no heading once y is dropped, so world forward stands
    // in.
    forward = f.Length() < 1e-4f ? Vec3::Forward() : f.Normalized();
    right = Cross(Vec3::Up(), forward);
}

// The sample points along each track, z from the back to the front.
std::vector<float> SampleZs(const TrackLayout& t) {
    std::vector<float> zs;
    // At least two points, or n - 1 would be zero below. Seven over 3.65 m lie about 0.61 m apart,
    // from -1.825 to 1.825.
    int n = std::max(2, t.samplesPerTrack);
    for (int i = 0; i < n; ++i)
        zs.push_back(t.length * (static_cast<float>(i) / static_cast<float>(n - 1) - 0.5f));
    return zs;
}

// One track's line of support: through the highest point under its back half and the highest
// under its front half. Returns the line's height at z = 0 and its slope along z.
bool TrackLine(const std::vector<float>& zs, const std::vector<float>& g, float& mid, float& slope) {
    float zB = 0, gB = kNoGround, zF = 0, gF = kNoGround;
    for (size_t i = 0; i < zs.size(); ++i) {
        // A point at exactly z = 0 belongs to neither half, which keeps zF - zB above zero for the
        // slope.
        if (zs[i] < 0 && g[i] > gB) gB = g[i], zB = zs[i];
        if (zs[i] > 0 && g[i] > gF) gF = g[i], zF = zs[i];
    }
    if (gB == kNoGround && gF == kNoGround) return false;
    if (gB == kNoGround || gF == kNoGround) {
        mid = std::max(gB, gF);
        slope = 0;
        return true;
    }
    // With 0 m at z = -1.825 and 0.4 m at z = 1.825, the slope is about 0.11 and the middle height
    // 0.2 m.
    slope = (gF - gB) / (zF - zB);
    mid = gB - slope * zB;
    return true;
}

}  // namespace

std::optional<float> GroundUnder(Vec3 at, float fromY, const SceneObject& self) {
    float ground = kNoGround;
    // Only the ray starts at fromY: the terrain height counts even when it lies above that, so a
    // pose sunk into the terrain still finds it.
    if (Terrain* t = Terrain::ActiveTerrain()) ground = t->SampleHeight(at);
    RayQuery down{{at.x, fromY, at.z}, Vec3::Down(), 60.0f, kDefaultRaycastLayers, false, nullptr, {}};
    down.ignore = [&self](const Collider& c) { return IsTerrain(c) || IsPartOf(c, self); };
    if (RaycastHit hit; Physics::Raycast(down, hit)) ground = std::max(ground, hit.point.y);
    if (ground == kNoGround) return std::nullopt;
    return ground;
}

bool RestOnGround(const TrackLayout& tracks, const SceneObject& self, Pose& pose) {
    Vec3 forward, right;
    LevelFrame(pose.rotation, forward, right);
    const Vec3 bottomCentre = pose.position + pose.rotation * Vec3{0, tracks.bottomY, 0};
    const std::vector<float> zs = SampleZs(tracks);
    const float xs[2] = {tracks.leftX, tracks.rightX};
    std::vector<float> g[2];
    float mid[2] = {}, slope[2] = {};
    bool has[2] = {};
    for (int t = 0; t < 2; ++t) {
        for (float z : zs) {
            Vec3 at = bottomCentre + right * xs[t] + forward * z;
            // The ray starts from the track as the pose tilts it, so the allowed step is measured
            // from the track itself on a slope too.
            float from = (pose.position + pose.rotation * Vec3{xs[t], tracks.bottomY, z}).y + tracks.climb;
            g[t].push_back(GroundUnder(at, from, self).value_or(kNoGround));
        }
        has[t] = TrackLine(zs, g[t], mid[t], slope[t]);
    }
    if (!has[0] && !has[1]) return false;
    for (int t = 0; t < 2; ++t)
        if (!has[t]) mid[t] = mid[1 - t], slope[t] = slope[1 - t];
    const float pitch = (slope[0] + slope[1]) * 0.5f;
    // A right track 0.24 m higher across 2.4 m gives 0.1. A track that copied the other's line
    // gives no roll.
    const float roll = (mid[1] - mid[0]) / (xs[1] - xs[0]);
    const Vec3 up = Cross(forward + Vec3::Up() * pitch, right + Vec3::Up() * roll).Normalized();
    const Quat rotation = Quat::LookRotation(forward + Vec3::Up() * pitch, up);
    // Lifted until no point of either track is below the ground under it.
    Vec3 centre{bottomCentre.x, (mid[0] + mid[1]) * 0.5f, bottomCentre.z};
    // Ends finite, since a track with a line has at least one point with ground. It may be
    // negative, which lowers the machine until its nearest point touches.
    float lift = kNoGround;
    for (int t = 0; t < 2; ++t)
        for (size_t i = 0; i < zs.size(); ++i)
            if (g[t][i] != kNoGround)
                lift = std::max(lift, g[t][i] - (centre + rotation * Vec3{xs[t], 0, zs[i]}).y);
    centre.y += lift;
    pose.rotation = rotation;
    // The centre of the underside keeps its x and z, so the root shifts sideways as the machine
    // tilts.
    pose.position = centre - rotation * Vec3{0, tracks.bottomY, 0};
    return true;
}

std::optional<float> TrackClearance(const TrackLayout& tracks, const SceneObject& self, const Pose& pose) {
    std::optional<float> least;
    for (float x : {tracks.leftX, tracks.rightX})
        for (float z : SampleZs(tracks)) {
            Vec3 shoe = pose.position + pose.rotation * Vec3{x, tracks.bottomY, z};
            std::optional<float> g = GroundUnder(shoe, shoe.y + tracks.climb, self);
            // Negative where the shoe is below its ground: -0.1 means 0.1 m deep.
            if (g && (!least || shoe.y - *g < *least)) least = shoe.y - *g;
        }
    return least;
}

std::vector<Vec3> ShoeCorners(const TrackLayout& tracks, const Pose& pose) {
    std::vector<Vec3> corners;
    for (float x : {tracks.leftX, tracks.rightX})
        for (float z : {-tracks.length * 0.5f, tracks.length * 0.5f})
            corners.push_back(pose.position + pose.rotation * Vec3{x, tracks.bottomY, z});
    return corners;
}

std::vector<BoxCollider*> BoxesUnder(const SceneObject& part) {
    std::vector<BoxCollider*> out;
    // An inactive part ends the walk, so its children are left out too.
    if (!part.ActiveInHierarchy()) return out;
    for (BoxCollider* b : part.GetComponents<BoxCollider>())
        if (b->Enabled()) out.push_back(b);
    for (Transform* child : part.transform.Children()) {
        std::vector<BoxCollider*> more = BoxesUnder(child->Owner());
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

std::vector<Collider*> ObstaclesAt(const std::vector<BoxCollider*>& boxes, const SceneObject& self,
                                   const Pose& pose, float climb, float margin) {
    std::vector<Collider*> out;
    // Left out before any shape test: the ground the boxes stand in costs the most to test.
    const ColliderFilter notObstacle = [&self](const Collider& c) { return IsTerrain(c) || IsPartOf(c, self); };
    const Transform& root = self.transform;
    // The boxes still stand at the machine's present pose; this turn about the root carries each
    // one rigidly to the asked pose.
    const Quat toPose = pose.rotation * root.Rotation().Inverse();
    for (BoxCollider* box : boxes) {
        const Transform& t = box->GetTransform();
        Vec3 scale = t.LossyScale();
        Vec3 half{std::fabs(box->Size().x * scale.x) * 0.5f, std::fabs(box->Size().y * scale.y) * 0.5f,
                  std::fabs(box->Size().z * scale.z) * 0.5f};
        Vec3 centre = t.TransformPoint(box->Center());
        if (&box->Owner() == &self && climb > 0) {
            // The root's boxes stand level with it: their lowest part is what may step onto things.
            float cut = std::min(climb, half.y * 1.5f);
            half.y -= cut * 0.5f;
            centre += t.Up() * (cut * 0.5f);
        }
        half += Vec3::One() * margin;
        BoxQuery query{pose.position + toPose * (centre - root.Position()), half, toPose * t.Rotation(), kAllLayers,
                       false, notObstacle};
        for (Collider* c : Physics::OverlapBox(query))
            if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    }
    return out;
}

}  // namespace pg
