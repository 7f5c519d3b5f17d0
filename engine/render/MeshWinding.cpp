#include "engine/render/MeshWinding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace pg {
namespace {

// Corners closer than this, relative to the mesh's size, are one place.
constexpr float kWeldTolerance = 1e-5f;
// A triangle's area against its longest edge squared, below which it has no direction of its own.
constexpr float kFlatArea = 1e-6f;
// A vertex normal this close to the triangle's plane (cosine) says nothing about its outside.
constexpr float kAgreement = 0.02f;

using Cell = std::array<int64_t, 3>;

struct CellHash {
    size_t operator()(const Cell& c) const {
        uint64_t h = static_cast<uint64_t>(c[0]) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<uint64_t>(c[1]) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= static_cast<uint64_t>(c[2]) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return static_cast<size_t>(h);
    }
};

// One id per place: each corner takes the id of an earlier one within `tolerance`, looked for in
// the neighbouring cells too, so two corners either side of a cell border still meet.
std::vector<uint32_t> WeldPlaces(const std::vector<Vec3>& positions, Vec3 origin, float tolerance) {
    std::unordered_map<Cell, std::vector<uint32_t>, CellHash> cells;
    std::vector<uint32_t> place(positions.size());
    std::vector<Vec3> first;
    const float tol2 = tolerance * tolerance;
    // Counted from the mesh's corner, so the cells stay few whatever its place in the world.
    auto cellOf = [origin, tolerance](Vec3 p) {
        const Vec3 q = (p - origin) / tolerance;
        return Cell{static_cast<int64_t>(std::floor(q.x)), static_cast<int64_t>(std::floor(q.y)),
                    static_cast<int64_t>(std::floor(q.z))};
    };
    for (size_t i = 0; i < positions.size(); ++i) {
        const Vec3 p = positions[i];
        const Cell c = cellOf(p);
        bool found = false;
        for (int dx = -1; dx <= 1 && !found; ++dx)
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dz = -1; dz <= 1 && !found; ++dz) {
                    auto it = cells.find({c[0] + dx, c[1] + dy, c[2] + dz});
                    if (it == cells.end()) continue;
                    for (uint32_t id : it->second)
                        if ((first[id] - p).SqrLength() <= tol2) {
                            place[i] = id;
                            found = true;
                            break;
                        }
                }
        if (found) continue;
        place[i] = static_cast<uint32_t>(first.size());
        cells[c].push_back(place[i]);
        first.push_back(p);
    }
    return place;
}

// Which way a triangle's edges' cross product points against its normals.
enum class Turn { Out, In, Unknown };

// Unknown unless all three vertex normals agree on it.
Turn TurnFor(const std::array<Vec3, 3>& p, const std::array<Vec3, 3>& n) {
    const Vec3 g = Cross(p[1] - p[0], p[2] - p[0]);
    const float longest = std::max({(p[1] - p[0]).SqrLength(), (p[2] - p[1]).SqrLength(), (p[0] - p[2]).SqrLength()});
    const float area = g.Length();
    if (!std::isfinite(area) || area <= kFlatArea * longest) return Turn::Unknown;
    int out = 0, in = 0;
    for (const Vec3& normal : n) {
        const float len = normal.Length();
        if (!(len > 0) || !std::isfinite(len)) return Turn::Unknown;
        const float cosine = Dot(normal, g) / (len * area);
        if (cosine > kAgreement)
            ++out;
        else if (cosine < -kAgreement)
            ++in;
    }
    if (out == 3) return Turn::Out;
    if (in == 3) return Turn::In;
    return Turn::Unknown;
}

uint32_t Root(std::vector<uint32_t>& parent, uint32_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

// Each directed edge, by place, must meet its reverse exactly once and never itself again.
bool EdgesPairUp(const std::vector<uint32_t>& place, const std::vector<uint32_t>& idx, const std::vector<char>& counted) {
    // Per undirected edge: how often it runs low-to-high and high-to-low.
    std::unordered_map<uint64_t, std::array<int, 2>> edges;
    for (size_t t = 0; t < counted.size(); ++t) {
        if (!counted[t]) continue;
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = place[idx[t * 3 + k]], b = place[idx[t * 3 + (k + 1) % 3]];
            const uint64_t key = (static_cast<uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
            edges[key][a < b ? 0 : 1]++;
        }
    }
    if (edges.empty()) return false;
    for (const auto& [key, runs] : edges)
        if (runs[0] != 1 || runs[1] != 1) return false;
    return true;
}

struct Bounds {
    Vec3 lo, hi;
};

// Every connected piece must enclose a positive volume as wound (its sign turned by `outside` for
// a mesh wound inward): normals that point in throughout wind a closed surface the wrong way round.
bool PiecesFaceOut(const std::vector<Vec3>& positions, const Bounds& bounds, const std::vector<uint32_t>& place,
                   size_t places, const std::vector<uint32_t>& idx, const std::vector<char>& counted, double outside) {
    std::vector<uint32_t> parent(places);
    std::iota(parent.begin(), parent.end(), 0u);
    for (size_t t = 0; t < counted.size(); ++t) {
        if (!counted[t]) continue;
        const uint32_t a = Root(parent, place[idx[t * 3]]);
        parent[Root(parent, place[idx[t * 3 + 1]])] = a;
        parent[Root(parent, place[idx[t * 3 + 2]])] = a;
    }
    // Measured from the middle of the mesh, so far-off meshes keep their precision.
    const Vec3 mid = (bounds.lo + bounds.hi) * 0.5f;
    std::unordered_map<uint32_t, double> volume;
    for (size_t t = 0; t < counted.size(); ++t) {
        if (!counted[t]) continue;
        const Vec3 a = positions[idx[t * 3]] - mid, b = positions[idx[t * 3 + 1]] - mid, c = positions[idx[t * 3 + 2]] - mid;
        volume[Root(parent, place[idx[t * 3]])] += outside * static_cast<double>(Dot(a, Cross(b, c)));
    }
    const double size = static_cast<double>((bounds.hi - bounds.lo).Length());
    for (const auto& [piece, v] : volume)
        if (!(v > 1e-7 * size * size * size)) return false;
    return true;
}

double Det3(const Mat4& m, int r0, int r1, int r2, int c0, int c1, int c2) {
    auto a = [&](int r, int c) { return static_cast<double>(m.At(r, c)); };
    return a(r0, c0) * (a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1)) -
           a(r0, c1) * (a(r1, c0) * a(r2, c2) - a(r1, c2) * a(r2, c0)) +
           a(r0, c2) * (a(r1, c0) * a(r2, c1) - a(r1, c1) * a(r2, c0));
}

}  // namespace

MeshWinding WindOneWay(const std::vector<Vec3>& positions, const std::vector<Vec3>& normals,
                       const std::vector<uint32_t>& indices) {
    MeshWinding open{indices, false};
    if (indices.empty() || indices.size() % 3 != 0 || normals.size() < positions.size()) return open;
    for (uint32_t i : indices)
        if (i >= positions.size()) return open;

    Vec3 lo = positions[0], hi = positions[0];
    for (const Vec3& p : positions) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return open;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const float size = (hi - lo).Length();
    if (!std::isfinite(size) || size <= 0) return open;
    const std::vector<uint32_t> place = WeldPlaces(positions, lo, std::max(kWeldTolerance * size, 1e-7f));
    const size_t places = *std::max_element(place.begin(), place.end()) + 1;

    // Each triangle's way round; those that disagree with most of the others turn, so the
    // triangles drawn as before keep their corners' order and rasterise to the same bits.
    const size_t triangles = indices.size() / 3;
    std::vector<Turn> turns(triangles, Turn::Unknown);
    std::vector<char> counted(triangles, 0);
    size_t outward = 0, inward = 0;
    for (size_t t = 0; t < triangles; ++t) {
        const uint32_t* tri = &indices[t * 3];
        // Collapsed onto an edge or a point: nothing of it is drawn.
        if (place[tri[0]] == place[tri[1]] || place[tri[1]] == place[tri[2]] || place[tri[2]] == place[tri[0]]) continue;
        turns[t] = TurnFor({positions[tri[0]], positions[tri[1]], positions[tri[2]]},
                           {normals[tri[0]], normals[tri[1]], normals[tri[2]]});
        if (turns[t] == Turn::Unknown) return open;
        (turns[t] == Turn::Out ? outward : inward)++;
        counted[t] = 1;
    }
    MeshWinding wound{indices, true, inward > outward};
    const Turn against = wound.inward ? Turn::Out : Turn::In;
    for (size_t t = 0; t < triangles; ++t)
        if (counted[t] && turns[t] == against) std::swap(wound.indices[t * 3 + 1], wound.indices[t * 3 + 2]);
    if (!EdgesPairUp(place, wound.indices, counted) ||
        !PiecesFaceOut(positions, {lo, hi}, place, places, wound.indices, counted, wound.inward ? -1.0 : 1.0))
        return open;
    return wound;
}

bool TurnsInsideOut(const Mat4& m) {
    const double det = static_cast<double>(m.At(0, 0)) * Det3(m, 1, 2, 3, 1, 2, 3) -
                       static_cast<double>(m.At(0, 1)) * Det3(m, 1, 2, 3, 0, 2, 3) +
                       static_cast<double>(m.At(0, 2)) * Det3(m, 1, 2, 3, 0, 1, 3) -
                       static_cast<double>(m.At(0, 3)) * Det3(m, 1, 2, 3, 0, 1, 2);
    return det < 0;
}

bool OutsideShowsCounterClockwise(const Mat4& mvp) {
    // Where w > 0 the projection's Jacobian has the sign of the matrix's determinant. The screen
    // looks along +z with y up, so a face towards the viewer shows counter-clockwise exactly when
    // the map turns space inside out. A plain camera here does not; a mirrored model does.
    return TurnsInsideOut(mvp);
}

}  // namespace pg
