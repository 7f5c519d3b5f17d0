// Coarser far ground: the triangles of a piece at each level and side levels close up with each
// other and with the neighbour's, chunks of whole and quartered levels side by side make one closed
// surface, the error of a level is the most it strays from the full grid, and the levels chosen
// keep that error under the pixel budget.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/TerrainLod.h"

using namespace pg;
using namespace pg::terrain_lod;

namespace {

constexpr int kCells = kChunkCells;

using Point = std::pair<int, int>;  // vertex column and row, in a frame shared by the chunks
using Segment = std::pair<Point, Point>;
using Triangle = std::array<Point, 3>;

Segment Ordered(Point a, Point b) { return a < b ? Segment{a, b} : Segment{b, a}; }

// The triangles of indices into a grid `rowLength` vertices wide, placed at vertex offset (ox, oz).
std::vector<Triangle> Place(const std::vector<uint32_t>& idx, int rowLength, int ox, int oz) {
    std::vector<Triangle> out;
    for (size_t k = 0; k + 2 < idx.size(); k += 3) {
        Triangle t;
        for (int v = 0; v < 3; ++v) t[v] = {static_cast<int>(idx[k + v]) % rowLength + ox, static_cast<int>(idx[k + v]) / rowLength + oz};
        out.push_back(t);
    }
    return out;
}

// A full chunk drawn whole at `level`, placed at vertex offset (ox, oz).
std::vector<Triangle> Build(int level, std::array<int, 4> edges, int ox = 0, int oz = 0) {
    std::vector<uint32_t> idx;
    AppendPatch({0, 0, kCells, kCells, level, edges}, kCells + 1, idx);
    return Place(idx, kCells + 1, ox, oz);
}

// How many triangles use each segment.
std::map<Segment, int> Segments(const std::vector<Triangle>& c) {
    std::map<Segment, int> uses;
    for (const auto& t : c)
        for (int v = 0; v < 3; ++v) uses[Ordered(t[v], t[(v + 1) % 3])]++;
    return uses;
}

// Twice the signed area.
long Area2(const Triangle& t) {
    return static_cast<long>(t[1].first - t[0].first) * (t[2].second - t[0].second) -
           static_cast<long>(t[2].first - t[0].first) * (t[1].second - t[0].second);
}

// The segments on the border that lie along the line x == at (alongX false) or z == at.
std::set<Segment> Border(const std::vector<Triangle>& c, bool alongX, int at) {
    std::set<Segment> out;
    for (const auto& [s, n] : Segments(c)) {
        const bool on = alongX ? s.first.second == at && s.second.second == at : s.first.first == at && s.second.first == at;
        if (on && n == 1) out.insert(s);
    }
    return out;
}

// Checks that the triangles cover the rectangle [0, w] x [0, h] once, as one closed surface: no
// flat triangle, one turn, the rectangle's area, every segment inside shared by exactly two
// triangles and every one on its border used by one (a crack or a T-join leaves a segment used once).
void ExpectClosedSurface(const std::vector<Triangle>& tris, int w, int h) {
    ASSERT_FALSE(tris.empty());
    long area = 0;
    bool oneTurn = true;
    for (const auto& t : tris) {
        ASSERT_NE(Area2(t), 0) << "no triangle is flat";
        oneTurn &= (Area2(t) > 0) == (Area2(tris[0]) > 0);
        area += std::labs(Area2(t));
    }
    EXPECT_TRUE(oneTurn) << "all triangles wound the same way";
    EXPECT_EQ(area, 2L * w * h) << "the area, once";
    int wrong = 0;
    for (const auto& [s, n] : Segments(tris)) {
        const bool border = (s.first.first == s.second.first && (s.first.first == 0 || s.first.first == w)) ||
                            (s.first.second == s.second.second && (s.first.second == 0 || s.first.second == h));
        if (n != (border ? 1 : 2) && ++wrong <= 5)
            ADD_FAILURE() << "segment (" << s.first.first << "," << s.first.second << ")-(" << s.second.first << ","
                          << s.second.second << ") used " << n << " times";
    }
}

TEST(TerrainLodTest, EveryLevelAndEdgeMixCoversTheChunkWithNoGapsOrOverlaps) {
    for (int level = 0; level < kLevels; ++level)
        for (int mix = 0; mix < 16; ++mix) {
            // Each edge either at the chunk's level or at the finest.
            std::array<int, 4> edges{};
            for (int e = 0; e < 4; ++e) edges[e] = mix & (1 << e) ? 0 : level;
            SCOPED_TRACE("level " + std::to_string(level) + ", edge mix " + std::to_string(mix));
            ExpectClosedSurface(Build(level, edges), kCells, kCells);
        }
}

TEST(TerrainLodTest, NeighboursOfDifferentLevelsShareTheirEdgeExactly) {
    for (int a = 0; a < kLevels; ++a)
        for (int b = 0; b < kLevels; ++b) {
            SCOPED_TRACE("levels " + std::to_string(a) + " and " + std::to_string(b));
            const int shared = std::min(a, b);
            // Side by side along x: a's high-x edge against b's low-x edge.
            const auto left = Build(a, {a, shared, a, a}), right = Build(b, {b, b, b, shared}, kCells, 0);
            EXPECT_EQ(Border(left, false, kCells), Border(right, false, kCells));
            EXPECT_EQ(Border(left, false, kCells).size(), static_cast<size_t>(kCells >> shared));
            // One behind the other along z.
            const auto near = Build(a, {a, a, shared, a}), far = Build(b, {shared, b, b, b}, 0, kCells);
            EXPECT_EQ(Border(near, true, kCells), Border(far, true, kCells));
        }
}

TEST(TerrainLodTest, FewerTrianglesAtEachLevel) {
    size_t last = 0;
    for (int level = kLevels - 1; level >= 0; --level) {
        const size_t n = Build(level, {level, level, level, level}).size();
        EXPECT_EQ(n, static_cast<size_t>(2 * (kCells >> level) * (kCells >> level)));
        EXPECT_GT(n, last);
        last = n;
    }
}

// A fixture map of chunks: column widths, row depths (in cells) and each chunk's levels, row by
// row: one digit for a chunk drawn whole at that level, four for its quarters (qx + 2 qy; a chunk
// a quarter wide or deep repeats its quarters, as ChooseLevels does).
struct MapCase {
    const char* name;
    std::vector<int> widths, depths;
    std::vector<std::string> levels;
};

ChunkLevels Parse(const std::string& s) {
    if (s.size() == 1) return {true, {s[0] - '0', s[0] - '0', s[0] - '0', s[0] - '0'}};
    return {false, {s[0] - '0', s[1] - '0', s[2] - '0', s[3] - '0'}};
}

// Every chunk's triangles, each chunk's piece list with its neighbours' levels, in map vertices.
// Each key met (the cache's) must stand for one index list only.
std::vector<Triangle> DrawMap(const std::vector<int>& widths, const std::vector<int>& depths,
                              const std::vector<ChunkLevels>& levels, std::map<uint64_t, std::vector<uint32_t>>& byKey) {
    const int cols = static_cast<int>(widths.size()), rows = static_cast<int>(depths.size());
    auto at = [&](int ci, int cj) { return ci < 0 || cj < 0 || ci >= cols || cj >= rows ? kOpenSide : levels[cj * cols + ci]; };
    std::vector<Triangle> all;
    for (int cj = 0, oz = 0; cj < rows; oz += depths[cj++])
        for (int ci = 0, ox = 0; ci < cols; ox += widths[ci++]) {
            const ChunkAround around{widths[ci], depths[cj], at(ci, cj), {at(ci, cj - 1), at(ci + 1, cj), at(ci, cj + 1), at(ci - 1, cj)}};
            const Pieces patches = ChunkPatches(around);
            const std::vector<uint32_t> idx = ChunkIndices(around.n, patches);
            for (uint32_t i : idx) EXPECT_LT(i, static_cast<uint32_t>((around.n + 1) * (around.m + 1))) << "inside the chunk";
            auto [it, made] = byKey.try_emplace(PatchesKey(around.n, around.m, patches), idx);
            EXPECT_TRUE(made || it->second == idx) << "one key, one list";
            for (const auto& t : Place(idx, around.n + 1, ox, oz)) all.push_back(t);
        }
    return all;
}

int Sum(const std::vector<int>& v) {
    int s = 0;
    for (int x : v) s += x;
    return s;
}

TEST(TerrainLodTest, ChunksOfWholeAndQuarteredLevelsFormOneClosedSurface) {
    const std::vector<MapCase> cases = {
        {"a whole coarse chunk amid quarters of every level", {8, 8, 8}, {8, 8, 8},
         {"0120", "2222", "1021", "0212", "3", "2100", "2011", "1202", "0000"}},
        {"whole chunks of every level beside quarters", {8, 8, 8}, {8, 8},
         {"3", "0", "2", "1", "0212", "3"}},
        {"quarters that differ along every shared side", {8, 8}, {8, 8}, {"0102", "2010", "1202", "2121"}},
        {"short chunks a quarter wide and deep at the map's edge", {8, 8, 4}, {8, 4},
         {"3", "0122", "2211", "2020", "1212", "0000"}},
        {"short chunks that cannot split, drawn whole", {8, 6, 2}, {8, 6, 1},
         {"3", "1", "1", "1", "0", "1", "0", "0", "0"}},
        {"a lone short chunk", {6}, {4}, {"1"}},
        {"a lone chunk of one quarter", {4}, {4}, {"2222"}},
    };
    std::map<uint64_t, std::vector<uint32_t>> byKey;
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ChunkLevels> levels;
        for (const auto& s : c.levels) levels.push_back(Parse(s));
        ExpectClosedSurface(DrawMap(c.widths, c.depths, levels, byKey), Sum(c.widths), Sum(c.depths));
    }
}

TEST(TerrainLodTest, AnyMixOfLevelsFormsOneClosedSurface) {
    // Many maps of random levels, each chunk whole at a level its size allows or quartered.
    const std::vector<std::pair<std::vector<int>, std::vector<int>>> shapes = {
        {{8, 8, 8}, {8, 8, 8}}, {{8, 8, 4}, {8, 4}}, {{8, 6}, {8, 8, 2}}};
    std::mt19937 random(7);
    std::map<uint64_t, std::vector<uint32_t>> byKey;
    for (int round = 0; round < 300; ++round) {
        const auto& [widths, depths] = shapes[round % shapes.size()];
        std::vector<ChunkLevels> levels;
        for (int d : depths)
            for (int w : widths) {
                int most = 0;
                while (most + 1 < kLevels && w % (2 << most) == 0 && d % (2 << most) == 0) ++most;
                ChunkLevels l;
                if (Splits(w, d) && random() % 3 != 0) {
                    l.whole = false;
                    for (int& q : l.quarters) q = static_cast<int>(random() % kQuarterLevels);
                    // A quarter-wide chunk's missing quarters are its present ones.
                    for (int q = 0; q < 4; ++q) l.quarters[q] = l.quarters[Quarter(q, w, d).x / kQuarterCells + 2 * (Quarter(q, w, d).y / kQuarterCells)];
                } else {
                    l.quarters.fill(static_cast<int>(random() % (most + 1)));
                }
                levels.push_back(l);
            }
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectClosedSurface(DrawMap(widths, depths, levels, byKey), Sum(widths), Sum(depths));
        if (HasFailure()) break;
    }
}

std::vector<float> Heights(float (*h)(int, int), int n = kCells, int m = kCells) {
    std::vector<float> out;
    for (int j = 0; j <= m; ++j)
        for (int i = 0; i <= n; ++i) out.push_back(h(i, j));
    return out;
}

TEST(TerrainLodTest, ALevelsErrorIsTheMostItsSurfaceStraysFromTheGrid) {
    // A slope is the same at every level: its triangles lie in the plane.
    auto slope = LevelErrors(Heights([](int i, int j) { return 0.3f * i - 0.1f * j + 2.0f; }), kCells, kCells);
    for (float e : slope) EXPECT_NEAR(e, 0.0f, 1e-5f);
    // One raised vertex between the coarse ones shows from level 1 on.
    auto bump = LevelErrors(Heights([](int i, int j) { return i == 5 && j == 3 ? 0.8f : 0.0f; }), kCells, kCells);
    EXPECT_EQ(bump[0], 0.0f);
    for (int l = 1; l < kLevels; ++l) EXPECT_NEAR(bump[l], 0.8f, 1e-5f);
    // A peak on the level-2 grid: the coarser triangles slope from it over more of its flat
    // neighbours, until level 3 loses it.
    auto peak = LevelErrors(Heights([](int i, int j) { return i == 4 && j == 4 ? 1.0f : 0.0f; }), kCells, kCells);
    EXPECT_NEAR(peak[1], 0.5f, 1e-5f);
    EXPECT_NEAR(peak[2], 0.75f, 1e-5f);
    EXPECT_NEAR(peak[3], 1.0f, 1e-5f);
    // A chunk cut short by the map's edge keeps only the levels its size divides into.
    std::vector<float> flat(7 * 9, 0.0f);
    auto shortChunk = LevelErrors(flat, 6, kCells);
    EXPECT_EQ(shortChunk[1], 0.0f);
    EXPECT_TRUE(std::isinf(shortChunk[2]));
    EXPECT_TRUE(std::isinf(shortChunk[3]));
}

TEST(TerrainLodTest, TheLevelKeepsTheErrorUnderThePixelBudget) {
    const Errors errors{0.0f, 0.02f, 0.1f, 0.5f};
    CameraView cam;  // 60 degrees high
    struct Case {
        float distance;
        int level;
    };
    // 720 pixels: a metre covers 623 / distance of them.
    for (Case c : {Case{1, 0}, Case{20, 1}, Case{100, 2}, Case{400, 3}}) {
        const float ppm = MetreScale::Of(cam, 720).At(c.distance);
        EXPECT_EQ(ChooseLevel(errors, ppm, 1.0f), c.level) << "at " << c.distance << " m";
        EXPECT_LE(errors[ChooseLevel(errors, ppm, 1.0f)] * ppm, 1.0f);
    }
    CameraView map = CameraView::TopDown({0, 0, 0}, 50, 0);
    EXPECT_FLOAT_EQ(MetreScale::Of(map, 200).At(10), 2.0f) << "a map's scale does not change with distance";
    EXPECT_EQ(ChooseLevel(errors, 2.0f, 1.0f), 3);
}

// Flat ground but for a pit 2 m deep in the far corner of quarter 3: its wall is the chunk's only
// detail.
float Pit(int i, int j) { return i >= 6 && j >= 6 ? -2.0f : 0.0f; }

TEST(TerrainLodTest, AStepInOneQuarterLeavesTheOtherThreeCoarse) {
    const ChunkErrors errors = MeasureChunk(Heights(Pit), kCells, kCells);
    for (int q = 0; q < 3; ++q)
        for (int l = 0; l < kQuarterLevels; ++l) EXPECT_EQ(errors.quarters[q][l], 0.0f) << "quarter " << q << " is flat";
    EXPECT_GT(errors.quarters[3][1], 0.5f) << "the wall is lost at the quarter's step 2";
    ChunkView near;
    near.wholePixels = 30;
    near.quarterPixels = {30, 30, 30, 30};
    const ChunkLevels levels = ChooseLevels(kCells, kCells, errors, near);
    EXPECT_FALSE(levels.whole);
    EXPECT_EQ(levels.quarters, (std::array<int, 4>{2, 2, 2, 0}));
    // Alone: no neighbour asks for finer sides.
    auto drawAlone = [](const ChunkLevels& l) { return ChunkIndices(kCells, ChunkPatches({kCells, kCells, l})).size() / 3; };
    const size_t drawn = drawAlone(levels);
    EXPECT_LT(drawn, 2u * kCells * kCells / 2) << "under half the full grid's triangles";
    // Far enough away even the wall is under a pixel, and the chunk is two triangles again.
    ChunkView far;
    far.wholePixels = 0.4f;
    far.quarterPixels = {0.4f, 0.4f, 0.4f, 0.4f};
    EXPECT_EQ(drawAlone(ChooseLevels(kCells, kCells, errors, far)), 2u);
}

TEST(TerrainLodTest, EachQuarterTakesTheCoarsestLevelUnderThePixelBudget) {
    float (*grounds[])(int, int) = {
        Pit, [](int i, int j) { return 0.05f * std::sin(1.3f * i) * std::cos(0.7f * j); },
        [](int i, int j) { return i == 5 && j == 2 ? 0.3f : 0.01f * i * j; }};
    for (auto* ground : grounds) {
        const ChunkErrors errors = MeasureChunk(Heights(ground), kCells, kCells);
        for (float ppm : {0.1f, 1.0f, 4.0f, 20.0f, 200.0f}) {
            // Each quarter a little further off than the one before.
            ChunkView view;
            view.wholePixels = ppm;
            for (int q = 0; q < 4; ++q) view.quarterPixels[q] = ppm / (1.0f + 0.5f * q);
            const ChunkLevels l = ChooseLevels(kCells, kCells, errors, view);
            SCOPED_TRACE("at " + std::to_string(ppm) + " pixels a metre");
            if (l.whole) {
                EXPECT_LE(errors.whole[l.quarters[0]] * ppm, 1.0f);
                EXPECT_EQ(l.quarters[0], kLevels - 1) << "a full chunk is whole only at its coarsest";
                continue;
            }
            EXPECT_GT(errors.whole[kLevels - 1] * ppm, 1.0f) << "split only when whole would show";
            for (int q = 0; q < 4; ++q) {
                const int level = l.quarters[q];
                const float px = view.quarterPixels[q];
                EXPECT_TRUE(level == 0 || errors.quarters[q][level] * px <= 1.0f) << "quarter " << q;
                if (level + 1 < kQuarterLevels) {
                    EXPECT_GT(errors.quarters[q][level + 1] * px, 1.0f) << "quarter " << q << " coarsest";
                }
            }
        }
    }
    // A chunk cut short to 6 cells cannot split, nor take a step its size does not divide.
    const ChunkErrors shortErrors = MeasureChunk(std::vector<float>(7 * 9, 0.0f), 6, kCells);
    const ChunkLevels shortLevels = ChooseLevels(6, kCells, shortErrors, ChunkView{0.1f, {0.1f, 0.1f, 0.1f, 0.1f}, 1.0f});
    EXPECT_TRUE(shortLevels.whole);
    EXPECT_EQ(shortLevels.quarters[0], 1);
}

}  // namespace
