// The ground's colour baked from the splat layers: what a chunk's image shows, and that a paint
// write changes it only where the write can reach.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/render/TerrainBake.h"

using namespace pg;

namespace {

// A 32 x 32 m map whose splat map has a texel per half metre; two chunks a side, 32 texels each.
struct BakeFixture {
    explicit BakeFixture(int texels = 32)
        : n(texels), bake(Layout(texels), {MakeMaterial("Grass", {0.2f, 0.8f, 0.2f}, "white"), MakeMaterial("Earth", {0.8f, 0.3f, 0.1f})}) {}
    int n;
    TerrainData data{65, {32, 10, 32}, 64, 2};
    TerrainColourBake bake;

    static TerrainBakeLayout Layout(int texels) {
        TerrainBakeLayout l;
        l.chunkExtentX = l.chunkExtentZ = 16;
        l.texels = texels;
        return l;
    }
    std::vector<uint8_t> Chunk(int ci, int cj) const {
        std::vector<uint8_t> out;
        bake.Bake(data, ci, cj, {0, 0, n, n}, out);
        return out;
    }
    void PaintEarth(RectInt r) {
        WeightGrid earth(r.height, r.width, 2);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) earth.At(y, x, 1) = 1.0f;
        ASSERT_TRUE(data.SetAlphamaps(r.x, r.y, earth));
    }
};

std::array<int, 3> Texel(const std::vector<uint8_t>& img, int x, int y, int width = 32) {
    const uint8_t* p = &img[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
}

bool Near(std::array<int, 3> a, Color c) {
    return std::abs(a[0] - c.r * 255) <= 1 && std::abs(a[1] - c.g * 255) <= 1 && std::abs(a[2] - c.b * 255) <= 1;
}

}  // namespace

TEST(TerrainColourBakeTest, AnUnpaintedChunkIsItsFirstLayerAndABlendIsWeighted) {
    BakeFixture f;
    auto img = f.Chunk(1, 0);
    for (int y = 0; y < 32; y += 5)
        for (int x = 0; x < 32; x += 5) EXPECT_TRUE(Near(Texel(img, x, y), {0.2f, 0.8f, 0.2f})) << x << "," << y;

    // Weights as written (over one, not summing to one) are clamped, then shared out.
    WeightGrid half(64, 64, 2);
    for (float& v : half.values) v = 3.0f;
    ASSERT_TRUE(f.data.SetAlphamaps(0, 0, half));
    EXPECT_TRUE(Near(Texel(f.Chunk(0, 1), 10, 10), {0.5f, 0.55f, 0.15f}));
}

TEST(TerrainColourBakeTest, APaintedPatchChangesTheBakedColourThereAndNowhereElse) {
    struct Case {
        const char* what;
        RectInt patch;  // splat texels
        int texels = 32;  // along a chunk's image: one a splat texel, or not lined up with them
    };
    const Case cases[] = {
        {"inside one chunk", {10, 12, 4, 4}},
        {"across the border of two chunks", {30, 20, 4, 2}},
        {"at the map's corner", {0, 0, 3, 3}},
        {"one texel", {45, 50, 1, 1}},
        {"one texel, images not lined up with the splat", {45, 50, 1, 1}, 27},
        {"across the border, images not lined up", {31, 8, 2, 5}, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BakeFixture f(c.texels);
        const int n = c.texels;
        std::vector<uint8_t> before[2][2], after[2][2];
        for (int cj = 0; cj < 2; ++cj)
            for (int ci = 0; ci < 2; ++ci) before[cj][ci] = f.Chunk(ci, cj);
        f.PaintEarth(c.patch);
        int changed = 0;
        for (int cj = 0; cj < 2; ++cj)
            for (int ci = 0; ci < 2; ++ci) {
                after[cj][ci] = f.Chunk(ci, cj);
                const RectInt reach = f.bake.TexelsTouched(f.data, ci, cj, c.patch);
                for (int y = 0; y < n; ++y)
                    for (int x = 0; x < n; ++x) {
                        if (Texel(before[cj][ci], x, y, n) == Texel(after[cj][ci], x, y, n)) continue;
                        ++changed;
                        const bool inside = x >= reach.x && x < reach.x + reach.width && y >= reach.y && y < reach.y + reach.height;
                        EXPECT_TRUE(inside) << "chunk " << ci << "," << cj << " texel " << x << "," << y;
                    }
                // Re-baking just the reach gives what a whole bake gives there.
                if (!reach.Empty()) {
                    std::vector<uint8_t> part;
                    f.bake.Bake(f.data, ci, cj, reach, part);
                    EXPECT_EQ(Texel(part, reach.width / 2, reach.height / 2, reach.width),
                              Texel(after[cj][ci], reach.x + reach.width / 2, reach.y + reach.height / 2, n));
                }
            }
        EXPECT_GT(changed, 0) << "the paint shows";
        // The middle of the patch is earth (a chunk texel here is as big as a splat texel).
        const int mx = c.patch.x + c.patch.width / 2, my = c.patch.y + c.patch.height / 2;
        if (c.patch.width >= 3 && n == 32) {
            EXPECT_TRUE(Near(Texel(after[my / 32][mx / 32], mx % 32, my % 32), {0.8f, 0.3f, 0.1f}));
        }
    }
}

TEST(TerrainColourBakeTest, TheLayersLookIsPartOfTheKey) {
    auto grass = MakeMaterial("Grass", {0.2f, 0.8f, 0.2f}, "grass");
    std::vector<std::shared_ptr<Material>> layers{grass};
    const std::string key = TerrainColourBake::LayerKey(layers);
    grass->color = {0.3f, 0.8f, 0.2f};
    EXPECT_NE(TerrainColourBake::LayerKey(layers), key);
    grass->color = {0.2f, 0.8f, 0.2f};
    grass->texture = "dirt";
    EXPECT_NE(TerrainColourBake::LayerKey(layers), key);
}

TEST(TerrainColourBakeTest, AChunkWhollyInOneLayerIsBakedAsItsTexelsAreOneByOne) {
    // Textured layers, so a texel taken from the wrong place of a layer would show.
    auto layers = std::vector<std::shared_ptr<Material>>{MakeMaterial("Grass", {1, 1, 1}, "checker"),
                                                         MakeMaterial("Earth", {0.9f, 0.7f, 0.5f}, "noise")};
    for (int texels : {32, 27}) {
        SCOPED_TRACE(texels);
        TerrainColourBake bake(BakeFixture::Layout(texels), layers);
        auto earthFrom = [](TerrainData& d, int firstColumn) {
            WeightGrid w(64, 64 - firstColumn, 2);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64 - firstColumn; ++x) w.At(y, x, 1) = 1.0f;
            ASSERT_TRUE(d.SetAlphamaps(firstColumn, 0, w));
        };
        TerrainData whole{65, {32, 10, 32}, 64, 2}, edged{65, {32, 10, 32}, 64, 2};
        earthFrom(whole, 0);   // chunk (0, 0) wholly earth
        earthFrom(edged, 8);   // grass up to splat column 8, earth beyond: texels one by one
        std::vector<uint8_t> a, b;
        bake.Bake(whole, 0, 0, {0, 0, texels, texels}, a);
        bake.Bake(edged, 0, 0, {0, 0, texels, texels}, b);
        const int from = texels * 12 / 32;  // clear of the edge's blend
        for (int y = 0; y < texels; ++y)
            for (int x = from; x < texels; ++x)
                ASSERT_EQ(Texel(a, x, y, texels), Texel(b, x, y, texels)) << x << "," << y;
        EXPECT_NE(Texel(a, 0, 0, texels), Texel(b, 0, 0, texels)) << "grass where the edged map has it";
        // Part of the chunk, as a paint write re-bakes it: the same texels as the whole image's.
        std::vector<uint8_t> part;
        const RectInt r{5, 7, 9, 6};
        bake.Bake(whole, 0, 0, r, part);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                ASSERT_EQ(Texel(part, x, y, r.width), Texel(a, r.x + x, r.y + y, texels)) << x << "," << y;
    }
}
