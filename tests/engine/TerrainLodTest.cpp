// Coarser far ground: the triangles of a chunk at each level and edge levels close up with each
// other and with the neighbour's, the error of a level is the most it strays from the full grid,
// and the level chosen keeps that error under the pixel budget.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "engine/render/TerrainLod.h"

using namespace pg;
using namespace pg::terrain_lod;

namespace {

constexpr int kCells = 16;

using Point = std::pair<int, int>;  // vertex column and row, in a frame shared by the chunks
using Segment = std::pair<Point, Point>;

Segment Ordered(Point a, Point b) { return a < b ? Segment{a, b} : Segment{b, a}; }

struct ChunkTriangles {
    std::vector<std::array<Point, 3>> triangles;
};

// The chunk's triangles placed at vertex offset (ox, oz).
ChunkTriangles Build(int level, std::array<int, 4> edges, int ox = 0, int oz = 0) {
    const std::vector<uint32_t> idx = ChunkIndices(kCells, kCells, level, edges);
    ChunkTriangles out;
    for (size_t k = 0; k + 2 < idx.size(); k += 3) {
        std::array<Point, 3> t;
        for (int v = 0; v < 3; ++v) t[v] = {static_cast<int>(idx[k + v]) % (kCells + 1) + ox, static_cast<int>(idx[k + v]) / (kCells + 1) + oz};
        out.triangles.push_back(t);
    }
    return out;
}

// How many triangles use each segment.
std::map<Segment, int> Segments(const ChunkTriangles& c) {
    std::map<Segment, int> uses;
    for (const auto& t : c.triangles)
        for (int v = 0; v < 3; ++v) uses[Ordered(t[v], t[(v + 1) % 3])]++;
    return uses;
}

// Twice the signed area.
long Area2(const std::array<Point, 3>& t) {
    return static_cast<long>(t[1].first - t[0].first) * (t[2].second - t[0].second) -
           static_cast<long>(t[2].first - t[0].first) * (t[1].second - t[0].second);
}

// The segments on the chunk's border that lie along the line x == at (alongX false) or z == at.
std::set<Segment> Border(const ChunkTriangles& c, bool alongX, int at) {
    std::set<Segment> out;
    for (const auto& [s, n] : Segments(c)) {
        const bool on = alongX ? s.first.second == at && s.second.second == at : s.first.first == at && s.second.first == at;
        if (on && n == 1) out.insert(s);
    }
    return out;
}

TEST(TerrainLodTest, EveryLevelAndEdgeMixCoversTheChunkWithNoGapsOrOverlaps) {
    for (int level = 0; level < kLevels; ++level)
        for (int mix = 0; mix < 16; ++mix) {
            // Each edge either at the chunk's level or at the finest.
            std::array<int, 4> edges{};
            for (int e = 0; e < 4; ++e) edges[e] = mix & (1 << e) ? 0 : level;
            const ChunkTriangles c = Build(level, edges);
            SCOPED_TRACE("level " + std::to_string(level) + ", edge mix " + std::to_string(mix));
            long area = 0;
            bool oneTurn = true;
            for (const auto& t : c.triangles) {
                ASSERT_NE(Area2(t), 0) << "no triangle is flat";
                oneTurn &= (Area2(t) > 0) == (Area2(c.triangles[0]) > 0);
                area += std::labs(Area2(t));
            }
            EXPECT_TRUE(oneTurn) << "all triangles wound the same way";
            EXPECT_EQ(area, 2L * kCells * kCells) << "the chunk's area, once";
            // Inside the chunk every segment is shared by two triangles; on its border by one.
            for (const auto& [s, n] : Segments(c)) {
                const bool border = (s.first.first == s.second.first && (s.first.first == 0 || s.first.first == kCells)) ||
                                    (s.first.second == s.second.second && (s.first.second == 0 || s.first.second == kCells));
                EXPECT_EQ(n, border ? 1 : 2) << "segment (" << s.first.first << "," << s.first.second << ")-(" << s.second.first
                                             << "," << s.second.second << ")";
            }
        }
}

TEST(TerrainLodTest, NeighboursOfDifferentLevelsShareTheirEdgeExactly) {
    for (int a = 0; a < kLevels; ++a)
        for (int b = 0; b < kLevels; ++b) {
            SCOPED_TRACE("levels " + std::to_string(a) + " and " + std::to_string(b));
            const int shared = std::min(a, b);
            // Side by side along x: a's high-x edge against b's low-x edge.
            const ChunkTriangles left = Build(a, {a, shared, a, a}), right = Build(b, {b, b, b, shared}, kCells, 0);
            EXPECT_EQ(Border(left, false, kCells), Border(right, false, kCells));
            EXPECT_EQ(Border(left, false, kCells).size(), static_cast<size_t>(kCells >> shared));
            // One behind the other along z.
            const ChunkTriangles near = Build(a, {a, a, shared, a}), far = Build(b, {shared, b, b, b}, 0, kCells);
            EXPECT_EQ(Border(near, true, kCells), Border(far, true, kCells));
        }
}

TEST(TerrainLodTest, FewerTrianglesAtEachLevel) {
    size_t last = 0;
    for (int level = kLevels - 1; level >= 0; --level) {
        const size_t n = ChunkIndices(kCells, kCells, level, {level, level, level, level}).size() / 3;
        EXPECT_EQ(n, static_cast<size_t>(2 * (kCells >> level) * (kCells >> level)));
        EXPECT_GT(n, last);
        last = n;
    }
}

std::vector<float> Heights(float (*h)(int, int)) {
    std::vector<float> out;
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i) out.push_back(h(i, j));
    return out;
}

TEST(TerrainLodTest, ALevelsErrorIsTheMostItsSurfaceStraysFromTheGrid) {
    // A slope is the same at every level: its triangles lie in the plane.
    auto slope = LevelErrors(Heights([](int i, int j) { return 0.3f * i - 0.1f * j + 2.0f; }), kCells, kCells);
    for (float e : slope) EXPECT_NEAR(e, 0.0f, 1e-5f);
    // One raised vertex between the coarse ones shows from level 1 on.
    auto bump = LevelErrors(Heights([](int i, int j) { return i == 5 && j == 9 ? 0.8f : 0.0f; }), kCells, kCells);
    EXPECT_EQ(bump[0], 0.0f);
    for (int l = 1; l < kLevels; ++l) EXPECT_NEAR(bump[l], 0.8f, 1e-5f);
    // A peak on the level-2 grid: the coarser triangles slope from it over more of its flat
    // neighbours, until level 3 loses it.
    auto peak = LevelErrors(Heights([](int i, int j) { return i == 4 && j == 8 ? 1.0f : 0.0f; }), kCells, kCells);
    EXPECT_NEAR(peak[1], 0.5f, 1e-5f);
    EXPECT_NEAR(peak[2], 0.75f, 1e-5f);
    EXPECT_NEAR(peak[3], 1.0f, 1e-5f);
    EXPECT_NEAR(peak[4], 1.0f, 1e-5f);
    // A chunk cut short by the map's edge keeps only the levels its size divides into.
    std::vector<float> flat(13 * 17, 0.0f);
    auto shortChunk = LevelErrors(flat, 12, kCells);
    EXPECT_EQ(shortChunk[2], 0.0f);
    EXPECT_TRUE(std::isinf(shortChunk[3]));
    EXPECT_TRUE(std::isinf(shortChunk[4]));
}

TEST(TerrainLodTest, TheLevelKeepsTheErrorUnderThePixelBudget) {
    const std::array<float, kLevels> errors{0.0f, 0.02f, 0.1f, 0.5f, 2.0f};
    CameraView cam;  // 60 degrees high
    struct Case {
        float distance;
        int level;
    };
    // 720 pixels: a metre covers 623 / distance of them.
    for (Case c : {Case{1, 0}, Case{20, 1}, Case{100, 2}, Case{400, 3}, Case{1400, 4}}) {
        const float ppm = PixelsPerMetre(cam, 720, c.distance);
        EXPECT_EQ(ChooseLevel(errors, ppm, 1.0f), c.level) << "at " << c.distance << " m";
        EXPECT_LE(errors[ChooseLevel(errors, ppm, 1.0f)] * ppm, 1.0f);
    }
    CameraView map = CameraView::TopDown({0, 0, 0}, 50, 0);
    EXPECT_FLOAT_EQ(PixelsPerMetre(map, 200, 10), 2.0f) << "a map's scale does not change with distance";
    EXPECT_EQ(ChooseLevel(errors, 2.0f, 1.0f), 3);
}

}  // namespace
