#pragma once
// Which meshes may leave their back faces undrawn. Generated meshes are not wound one way
// throughout; their vertex normals are what the lighting takes for the outside, so triangles are
// turned to agree with them, and only a closed surface whose every piece faces outward may
// skip its back faces: seen from outside, a front face of it always lies in front of them.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Matrix.h"

namespace pg {

struct MeshWinding {
    // With `closed`, every triangle wound one way round the outside (only the order of its own
    // corners changes, and only for the triangles against the way most already had); otherwise
    // the indices as given.
    std::vector<uint32_t> indices;
    // Every edge is shared by exactly two triangles, which run along it in opposite directions,
    // and every separate piece encloses a volume with its outside out.
    bool closed = false;
    // The way kept: false when the cross product of each triangle's edges, (b - a) x (c - a),
    // points out like its normals; true when it points in.
    bool inward = false;
};

// Corners at the same place within a small tolerance (split for normals or UVs) count as one.
// Triangles that collapse onto an edge that way draw nothing and are left out of the decision; a
// triangle with no area of its own, or whose normals disagree with each other, leaves the mesh
// open. Indices must be whole triangles within `positions`.
MeshWinding WindOneWay(const std::vector<Vec3>& positions, const std::vector<Vec3>& normals,
                       const std::vector<uint32_t>& indices);

// True when, under `mvp`, a triangle whose edges' cross product points out shows counter-clockwise
// on the screen while it faces the camera. A plain camera here looks along +z and shows such faces
// clockwise; a mirrored model turns them back.
bool OutsideShowsCounterClockwise(const Mat4& mvp);

// True when `m` turns space inside out (a negative determinant): a mirror, which turns the way a
// triangle's edges run round its outside.
bool TurnsInsideOut(const Mat4& m);

}  // namespace pg
