/*
 * Chooses how coarsely each terrain chunk is drawn and builds the matching triangle indices.
 * MeasureChunk finds once per height grid how far each coarser step strays; ChooseLevels weighs
 * those errors against the pixels a metre covers, taken from MetreScale. ChunkPatches then turns a
 * chunk's levels and its neighbours' into pieces with a level for each side, and ChunkIndices
 * makes the triangles. PatchesKey packs the same pieces into a number by which an index list can
 * be found again. The functions keep no state between calls.
 */
#include "engine/render/TerrainLod.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pg::terrain_lod {

void AppendPatch(const Patch& p, int rowLength, std::vector<uint32_t>& idx) {
    const int s = 1 << p.level;
    auto at = [&](int i, int j) { return static_cast<uint32_t>((p.y + j) * rowLength + p.x + i); };
    // Never coarser than the quad itself, so at level 0 every side is plain and the fan, which
    // needs a vertex in the middle, is not reached.
    auto step = [&](int edge) { return 1 << std::min(p.edges[edge], p.level); };
    for (int y = 0; y < p.m; y += s)
        for (int x = 0; x < p.n; x += s) {
            // The step along each side of the quad: a patch side's own, or the quad's.
            const int left = x == 0 ? step(kLowX) : s, top = y + s == p.m ? step(kHighZ) : s;
            const int right = x + s == p.n ? step(kHighX) : s, bottom = y == 0 ? step(kLowZ) : s;
            if (left == s && top == s && right == s && bottom == s) {
                const uint32_t a = at(x, y), b = at(x + s, y), e = at(x, y + s), f = at(x + s, y + s);
                // Both triangles share the diagonal a-f; LevelErrors measures this same split, so
                // the two must change together.
                idx.insert(idx.end(), {a, e, f, a, f, b});
                continue;
            }
            // A fan from the quad's middle round its sides, each at its own step, in the same turn
            // as the plain quad's triangles (a, e, f, b).
            const uint32_t c = at(x + s / 2, y + s / 2);
            auto side = [&](int x0, int y0, int dx, int dy, int st) {
                // With s = 4 and one side at step 1, that side gives 4 triangles and the others
                // one each, 7 in all.
                for (int k = 0; k < s; k += st)
                    idx.insert(idx.end(), {c, at(x0 + dx * k, y0 + dy * k), at(x0 + dx * (k + st), y0 + dy * (k + st))});
            };
            side(x, y, 0, 1, left);
            side(x, y + s, 1, 0, top);
            side(x + s, y + s, 0, -1, right);
            side(x + s, y, -1, 0, bottom);
        }
}

Errors LevelErrors(const std::vector<float>& heights, int n, int m) {
    Errors err{};
    auto h = [&](int i, int j) { return heights[static_cast<size_t>(j) * (n + 1) + i]; };
    for (int level = 1; level < kLevels; ++level) {
        const int s = 1 << level;
        if (n % s || m % s) {
            // A step that does not divide the size rules out the coarser ones too: a side of 4
            // cells has no step of 8. Infinity then fails ChooseLevel's test.
            for (int l = level; l < kLevels; ++l) err[l] = std::numeric_limits<float>::infinity();
            break;
        }
        float worst = err[level - 1];
        // Each full-grid vertex against the coarse triangle over it (the quad split a-f).
        for (int j = 0; j <= m; ++j)
            for (int i = 0; i <= n; ++i) {
                // The last row and column belong to the quad before them: with n = 8 and s = 4, i
                // = 8 gives x = 4 and u = 1.
                const int x = std::min(i / s * s, n - s), y = std::min(j / s * s, m - s);
                const float u = static_cast<float>(i - x) / s, v = static_cast<float>(j - y) / s;
                const float ha = h(x, y), hb = h(x + s, y), he = h(x, y + s), hf = h(x + s, y + s);
                // The plane of triangle a, e, f or of a, f, b. With f at 2 and the other corners
                // at 0, the middle is 1, so a full-grid height of 0 there is an error of 1.
                const float coarse = v >= u ? ha + u * (hf - he) + v * (he - ha) : ha + u * (hb - ha) + v * (hf - hb);
                worst = std::max(worst, std::fabs(coarse - h(i, j)));
            }
        err[level] = worst;
    }
    return err;
}

bool Splits(int n, int m) { return n > 0 && m > 0 && n % kQuarterCells == 0 && m % kQuarterCells == 0; }

Patch Quarter(int q, int n, int m) {
    const int cols = std::max(1, n / kQuarterCells), rows = std::max(1, m / kQuarterCells);
    Patch p;
    // In a chunk 4 cells wide, quarter 1 falls back to the column of quarter 0.
    p.x = std::min(q % 2, cols - 1) * kQuarterCells;
    p.y = std::min(q / 2, rows - 1) * kQuarterCells;
    p.n = std::min(kQuarterCells, n - p.x);
    p.m = std::min(kQuarterCells, m - p.y);
    return p;
}

ChunkErrors MeasureChunk(const std::vector<float>& heights, int n, int m) {
    ChunkErrors out;
    out.whole = LevelErrors(heights, n, m);
    if (!Splits(n, m)) {
        out.quarters.fill(out.whole);
        return out;
    }
    std::vector<float> part;
    for (int q = 0; q < 4; ++q) {
        const Patch p = Quarter(q, n, m);
        part.clear();
        // Both ends are included, as neighbouring quarters share their border vertices: 4 x 4
        // cells take 25 heights.
        for (int j = p.y; j <= p.y + p.m; ++j)
            for (int i = p.x; i <= p.x + p.n; ++i) part.push_back(heights[static_cast<size_t>(j) * (n + 1) + i]);
        out.quarters[q] = LevelErrors(part, p.n, p.m);
    }
    return out;
}

MetreScale MetreScale::Of(const CameraView& camera, float frameHeight) {
    MetreScale s;
    s.orthographic = camera.orthographic;
    s.nearClip = camera.nearClip;
    if (camera.orthographic) {
        s.atOneMetre = frameHeight / (2.0f * camera.orthoHalfHeight);
        return s;
    }
    const float halfFov = camera.fieldOfView * 0.5f * 3.14159265f / 180.0f;
    // At one metre the view is 2 tan(halfFov) metres high: 60 degrees and 1080 pixels give about
    // 935 pixels a metre.
    s.atOneMetre = frameHeight / (2.0f * std::tan(halfFov));
    return s;
}

// Distances under the near plane count as the near plane, so a camera inside a chunk does not blow
// the scale up.
float MetreScale::At(float distance) const { return orthographic ? atOneMetre : atOneMetre / std::max(distance, nearClip); }

int ChooseLevel(const Errors& errors, float pixelsPerMetre, float maxPixels) {
    int level = 0;
    // With errors 0, 0.01, 0.05, 0.2 and a budget of 1, 30 pixels a metre choose level 1 (0.3
    // passes, 1.5 does not) and 4 pixels choose level 3. Level 0 stands when no other passes.
    for (int l = 1; l < kLevels; ++l)
        if (errors[l] * pixelsPerMetre <= maxPixels) level = l;
    return level;
}

bool NeedsQuarters(int n, int m, const ChunkErrors& errors, float wholePixels, float maxPixels) {
    return Splits(n, m) && ChooseLevel(errors.whole, wholePixels, maxPixels) < kLevels - 1;
}

ChunkLevels ChooseLevels(int n, int m, const ChunkErrors& errors, const ChunkView& view) {
    if (!NeedsQuarters(n, m, errors, view.wholePixels, view.maxPixels)) {
        const int whole = ChooseLevel(errors.whole, view.wholePixels, view.maxPixels);
        return {true, {whole, whole, whole, whole}};
    }
    ChunkLevels out{false, {}};
    for (int q = 0; q < 4; ++q)
        out.quarters[q] = std::min(ChooseLevel(errors.quarters[q], view.quarterPixels[q], view.maxPixels), kQuarterLevels - 1);
    return out;
}

namespace {

// The quarter at half h (0 the low one) of side e.
int QuarterAlong(int e, int h) {
    switch (e) {
        case kLowZ: return h;
        case kHighZ: return 2 + h;
        case kLowX: return 2 * h;
        default: return 2 * h + 1;
    }
}

// Half h of side e at the finer of the two quarters that meet there.
int HalfLevel(const ChunkAround& a, int e, int h) {
    // Opposite sides are two apart in Edge, so (e + 2) % 4 is the neighbour's side facing this
    // one. Both chunks take the same minimum and so agree on the step.
    return std::min(a.own.quarters[QuarterAlong(e, h)], a.beside[e].quarters[QuarterAlong((e + 2) % 4, h)]);
}

// Side e's level over its half h: a whole chunk on either side draws the side at one level, so
// the quarters against it take that level too.
int SideLevel(const ChunkAround& a, int e, int h) {
    if (a.own.whole || a.beside[e].whole) return std::min(HalfLevel(a, e, 0), HalfLevel(a, e, 1));
    return HalfLevel(a, e, h);
}

}  // namespace

Pieces ChunkPatches(const ChunkAround& a) {
    Pieces out;
    if (a.own.whole) {
        Patch p{0, 0, a.n, a.m, a.own.quarters[0], {}};
        // Half 0 will do, as SideLevel gives a whole chunk the same level for both halves.
        for (int e = 0; e < 4; ++e) p.edges[e] = SideLevel(a, e, 0);
        out.push_back(p);
        return out;
    }
    const int cols = a.n / kQuarterCells, rows = a.m / kQuarterCells;
    const auto& lv = a.own.quarters;
    for (int qy = 0; qy < rows; ++qy)
        for (int qx = 0; qx < cols; ++qx) {
            // The index grows by 2 a row even when the chunk is one quarter wide, matching
            // Quarter's numbering, so q - 1 and q - 2 below are the neighbours.
            const int q = qx + 2 * qy;
            Patch p = Quarter(q, a.n, a.m);
            p.level = lv[q];
            // Against the chunk's own quarters, or the chunk beside it.
            p.edges[kLowX] = qx > 0 ? std::min(lv[q], lv[q - 1]) : SideLevel(a, kLowX, qy);
            p.edges[kHighX] = qx + 1 < cols ? std::min(lv[q], lv[q + 1]) : SideLevel(a, kHighX, qy);
            p.edges[kLowZ] = qy > 0 ? std::min(lv[q], lv[q - 2]) : SideLevel(a, kLowZ, qx);
            p.edges[kHighZ] = qy + 1 < rows ? std::min(lv[q], lv[q + 2]) : SideLevel(a, kHighZ, qx);
            out.push_back(p);
        }
    return out;
}

uint64_t PatchesKey(int n, int m, const Pieces& patches) {
    // Where the pieces lie follows from the chunk's size and their count; 2 bits a level.
    static_assert(kChunkCells < 16 && kLevels <= 4, "the key's fields are 4 and 2 bits wide");
    // Bits 0-3 hold n, 4-7 m and 8-10 the count; each piece then adds 10 bits for its level and
    // four sides. Four pieces end at bit 50, within the 64.
    uint64_t key = static_cast<uint64_t>(n) | static_cast<uint64_t>(m) << 4 | static_cast<uint64_t>(patches.size()) << 8;
    int at = 11;
    for (const Patch& p : patches) {
        key |= static_cast<uint64_t>(p.level) << at;
        for (int e = 0; e < 4; ++e) key |= static_cast<uint64_t>(p.edges[e]) << (at + 2 + 2 * e);
        at += 10;
    }
    return key;
}

std::vector<uint32_t> ChunkIndices(int n, const Pieces& patches) {
    std::vector<uint32_t> idx;
    for (const Patch& p : patches) AppendPatch(p, n + 1, idx);
    return idx;
}

}  // namespace pg::terrain_lod
