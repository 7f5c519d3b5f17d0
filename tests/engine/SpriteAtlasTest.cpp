// The sprite atlas: pictures packed so that none samples its neighbours at any kept mip level,
// edges clamped or tiled as their own textures would be, and batches moved into it in their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/render/SpriteAtlas.h"

namespace pg {
namespace {

std::shared_ptr<TextureImage> Solid(int w, int h, std::array<uint8_t, 4> c, bool repeat = false) {
    auto img = std::make_shared<TextureImage>();
    img->width = w;
    img->height = h;
    img->repeat = repeat;
    for (int i = 0; i < w * h; ++i) img->rgba.insert(img->rgba.end(), c.begin(), c.end());
    return img;
}

// Every texel different: red and green count the column and the row.
std::shared_ptr<TextureImage> Ramp(int w, int h, bool repeat) {
    auto img = Solid(w, h, {0, 0, 0, 255}, repeat);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            img->rgba[(y * w + x) * 4] = static_cast<uint8_t>(x * 7);
            img->rgba[(y * w + x) * 4 + 1] = static_cast<uint8_t>(y * 5);
        }
    return img;
}

std::array<uint8_t, 4> At(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

struct Picture {
    const char* name;
    int width, height;
    std::array<uint8_t, 4> colour;
};
// Sizes that halve evenly and sizes that do not, a wide one like the font and a tiny one like white.
const Picture kPictures[] = {
    {"sprite:circle", 128, 128, {255, 0, 0, 255}}, {"ui-font", 1024, 240, {0, 255, 0, 40}},
    {"white", 4, 4, {255, 255, 255, 255}},         {"odd", 20, 12, {0, 0, 255, 128}},
    {"tall", 16, 96, {200, 100, 0, 255}},          {"wide", 64, 32, {10, 20, 30, 0}},
};

// What a sprite drawn over its whole texture reads at mip level k: the texels its corners blend,
// one beyond the picture's edge on each side, must all be its own.
void ExpectEveryLevelHoldsOnlyItsOwnTexels(const SpriteAtlas& atlas) {
    const TextureImage image = atlas.Compose();
    ASSERT_EQ(image.mips.size(), static_cast<size_t>(SpriteAtlas::kLevels));
    ASSERT_EQ(image.width % (1 << SpriteAtlas::kLevels), 0);
    ASSERT_EQ(image.height % (1 << SpriteAtlas::kLevels), 0);
    for (const Picture& p : kPictures) {
        const SpriteAtlas::Entry* e = atlas.Find(p.name);
        ASSERT_NE(e, nullptr) << p.name;
        for (int k = 0; k <= SpriteAtlas::kLevels; ++k) {
            const std::vector<uint8_t>& level = k == 0 ? image.rgba : image.mips[k - 1];
            const int w = image.width >> k, h = image.height >> k;
            const float s = static_cast<float>(1 << k);
            // Bilinear reads the texels whose centres lie within one texel of the sample point.
            const int x0 = static_cast<int>(std::floor(e->x / s - 0.5f)), x1 = static_cast<int>(std::floor((e->x + e->width) / s - 0.5f)) + 1;
            const int y0 = static_cast<int>(std::floor(e->y / s - 0.5f)), y1 = static_cast<int>(std::floor((e->y + e->height) / s - 0.5f)) + 1;
            ASSERT_GE(x0, 0);
            ASSERT_GE(y0, 0);
            ASSERT_LT(x1, w);
            ASSERT_LT(y1, h);
            int wrong = 0;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) wrong += At(level, w, x, y) != p.colour;
            EXPECT_EQ(wrong, 0) << p.name << " at mip level " << k;
        }
    }
}

TEST(SpriteAtlas, AtEveryKeptMipLevelAPictureAndItsBorderHoldOnlyItsOwnTexels) {
    SpriteAtlas atlas;
    for (const Picture& p : kPictures) ASSERT_TRUE(atlas.Set(p.name, Solid(p.width, p.height, p.colour))) << p.name;
    ExpectEveryLevelHoldsOnlyItsOwnTexels(atlas);
    {
        SCOPED_TRACE("after one picture is replaced by a larger one and another is taken out");
        const unsigned long version = atlas.Version();
        ASSERT_TRUE(atlas.Set("extra", Solid(300, 40, {1, 2, 3, 4})));
        ASSERT_TRUE(atlas.Set("odd", Solid(20, 12, {0, 0, 255, 128})));
        ASSERT_TRUE(atlas.Remove("extra"));
        EXPECT_GT(atlas.Version(), version) << "the uploaded texture is out of date";
        EXPECT_EQ(atlas.Find("extra"), nullptr);
        ExpectEveryLevelHoldsOnlyItsOwnTexels(atlas);
    }
}

TEST(SpriteAtlas, BeyondItsEdgesAPictureClampsOrTilesAsItsOwnTextureWould) {
    for (bool repeat : {false, true}) {
        SCOPED_TRACE(repeat ? "tiling" : "clamped");
        SpriteAtlas atlas;
        ASSERT_TRUE(atlas.Set("neighbour", Solid(32, 32, {9, 9, 9, 9})));
        ASSERT_TRUE(atlas.Set("ramp", Ramp(32, 16, repeat)));
        const TextureImage image = atlas.Compose();
        const SpriteAtlas::Entry* e = atlas.Find("ramp");
        const auto& src = atlas.Source("ramp")->rgba;
        // The texels just outside each edge, at the full size.
        for (int y = 0; y < e->height; ++y) {
            const int left = repeat ? e->width - 1 : 0, right = repeat ? 0 : e->width - 1;
            EXPECT_EQ(At(image.rgba, image.width, e->x - 1, e->y + y), At(src, e->width, left, y));
            EXPECT_EQ(At(image.rgba, image.width, e->x + e->width, e->y + y), At(src, e->width, right, y));
        }
        for (int x = 0; x < e->width; ++x) {
            const int below = repeat ? e->height - 1 : 0, above = repeat ? 0 : e->height - 1;
            EXPECT_EQ(At(image.rgba, image.width, e->x + x, e->y - 1), At(src, e->width, x, below));
            EXPECT_EQ(At(image.rgba, image.width, e->x + x, e->y + e->height), At(src, e->width, x, above));
        }
    }
}

// White pictures of any alpha make an atlas white at every level, gaps between the cells
// included, so the renderer can keep it as its alpha alone; one coloured texel anywhere spoils it.
TEST(SpriteAtlas, AnAtlasOfWhitePicturesIsWhiteThroughoutAndItsAlphaIsThePictures) {
    SpriteAtlas atlas;
    ASSERT_TRUE(atlas.Set("wide", Solid(300, 40, {255, 255, 255, 90})));
    ASSERT_TRUE(atlas.Set("clear", Solid(20, 12, {255, 255, 255, 0})));
    ASSERT_TRUE(atlas.Set("white", Solid(4, 4, {255, 255, 255, 255})));
    TextureImage image = atlas.Compose();
    EXPECT_TRUE(image.WhiteThroughout());
    const std::vector<uint8_t> alpha = TextureImage::AlphaOf(image.rgba);
    ASSERT_EQ(alpha.size(), static_cast<size_t>(image.width) * image.height);
    for (const char* name : {"wide", "clear", "white"}) {
        const SpriteAtlas::Entry* e = atlas.Find(name);
        EXPECT_EQ(alpha[static_cast<size_t>(e->y + 1) * image.width + e->x + 1], At(image.rgba, image.width, e->x + 1, e->y + 1)[3]) << name;
    }
    EXPECT_EQ(alpha[static_cast<size_t>(atlas.Find("wide")->y) * image.width + atlas.Find("wide")->x], 90);

    struct Case {
        const char* what;
        std::function<void(TextureImage&)> spoil;
    };
    const Case cases[] = {
        {"a grey texel at the full size", [](TextureImage& i) { i.rgba[i.rgba.size() / 2 & ~size_t{3}] = 254; }},
        {"a blue-less texel in the last level", [](TextureImage& i) { i.mips.back()[2] = 0; }},
        {"no texels at all", [](TextureImage& i) { i.rgba.clear(); }},
    };
    for (const Case& c : cases) {
        TextureImage spoilt = image;
        c.spoil(spoilt);
        EXPECT_FALSE(spoilt.WhiteThroughout()) << c.what;
    }
    ASSERT_TRUE(atlas.Set("red", Solid(8, 8, {255, 0, 0, 255})));
    EXPECT_FALSE(atlas.Compose().WhiteThroughout());
}

// White pictures are kept as their alpha alone: what the atlas composes and gives back for a
// tiling sprite are the texels it was given, and a coloured picture is kept as it came.
TEST(SpriteAtlas, APictureKeptAsItsAlphaComposesAndComesBackWithTheSameTexels) {
    auto ghost = Solid(24, 8, {255, 255, 255, 0}, true);
    for (int t = 0; t < 24 * 8; ++t) ghost->rgba[t * 4 + 3] = static_cast<uint8_t>(t * 13);
    const auto ramp = Ramp(16, 16, false);
    SpriteAtlas atlas;
    ASSERT_TRUE(atlas.Set("ghost", ghost));
    ASSERT_TRUE(atlas.Set("ramp", ramp));
    EXPECT_EQ(atlas.Source("ramp"), ramp) << "a coloured picture is the one given";
    const auto back = atlas.Source("ghost");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 24);
    EXPECT_EQ(back->height, 8);
    EXPECT_TRUE(back->repeat);
    EXPECT_EQ(back->rgba, ghost->rgba);
    const TextureImage image = atlas.Compose();
    const SpriteAtlas::Entry* e = atlas.Find("ghost");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24; ++x) ASSERT_EQ(At(image.rgba, image.width, e->x + x, e->y + y), At(ghost->rgba, 24, x, y)) << x << "," << y;
}

// The interface's pictures are made again when asked for once nobody holds them, the same to the
// texel; while held, the one made is given out.
TEST(Textures, AnInterfacePictureIsTheSameWhetherKeptOrMadeAgain) {
    auto first = Textures::Get("sprite:gauge");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Textures::Get("sprite:gauge"), first);
    const TextureImage copy = *first;
    first.reset();
    const auto again = Textures::Get("sprite:gauge");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->rgba, copy.rgba);
    EXPECT_EQ(again->width, copy.width);
    EXPECT_EQ(Textures::Get("grass"), Textures::Get("grass")) << "other textures are kept";
}

TEST(SpriteAtlas, DamagedOrHugePicturesAreRefusedAndChangeNothing) {
    SpriteAtlas atlas;
    ASSERT_TRUE(atlas.Set("white", Solid(4, 4, {255, 255, 255, 255})));
    const unsigned long version = atlas.Version();
    auto torn = Solid(8, 8, {1, 1, 1, 1});
    torn->rgba.resize(10);
    EXPECT_FALSE(atlas.Set("torn", torn));
    EXPECT_FALSE(atlas.Set("empty", std::make_shared<TextureImage>()));
    EXPECT_FALSE(atlas.Set("huge", Solid(SpriteAtlas::kMaxSide + 1, 1, {1, 1, 1, 1})));
    EXPECT_FALSE(atlas.Set("none", nullptr));
    EXPECT_EQ(atlas.Version(), version);
    EXPECT_EQ(atlas.Find("torn"), nullptr);
    EXPECT_FALSE(atlas.Remove("huge"));
}

// Quads of several textures in a batch: which runs come out, in which order.
TEST(SpriteAtlas, ABatchGoesIntoTheAtlasInItsOwnOrderAndOnlyWhereItFits) {
    SpriteAtlas atlas;
    ASSERT_TRUE(atlas.Set("white", Solid(4, 4, {255, 255, 255, 255})));
    ASSERT_TRUE(atlas.Set("sprite:circle", Solid(128, 128, {255, 255, 255, 255})));
    ASSERT_TRUE(atlas.Set("ui-font", Solid(1024, 240, {255, 255, 255, 0})));
    const std::string A = SpriteAtlas::kTexture;
    struct Quad {
        const char* texture;
        Vec2 uv0, uv1;
    };
    struct Run {
        std::string texture;
        int quads;
    };
    struct Case {
        const char* what;
        std::vector<Quad> quads;
        int fromQuad;
        std::vector<Run> runs;
    };
    const Vec2 o{0, 0}, l{1, 1};
    const Case cases[] = {
        {"panels, icons and letters in turn share one run",
         {{"white", o, l}, {"sprite:circle", o, l}, {"ui-font", {0.1f, 0.2f}, {0.15f, 0.3f}}, {"white", o, l}, {"sprite:circle", o, l}},
         0,
         {{A, 5}}},
        {"a texture of its own in between keeps its place, and splits the run",
         {{"white", o, l}, {"particle", o, l}, {"sprite:circle", o, l}},
         0,
         {{A, 1}, {"particle", 1}, {A, 1}}},
        {"a tiling quad keeps its own texture",
         {{"sprite:circle", o, l}, {"sprite:circle", o, {3, 1}}, {"white", o, l}},
         0,
         {{A, 1}, {"sprite:circle", 1}, {A, 1}}},
        {"from a quad on",
         {{"particle", o, l}, {"white", o, l}, {"sprite:circle", o, l}},
         1,
         {{A, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteBatch batch;
        for (const Quad& q : c.quads) {
            const Vec3 corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
            batch.Quad(q.texture, corners, q.uv0, q.uv1, {1, 1, 1, 1});
        }
        std::vector<SpriteVertex> vertices;
        std::vector<SpriteBatch::Run> runs;
        atlas.Place(batch, c.fromQuad * 6, vertices, runs);
        ASSERT_EQ(runs.size(), c.runs.size());
        int next = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].texture, c.runs[i].texture) << "run " << i;
            EXPECT_EQ(runs[i].firstVertex, next) << "run " << i;
            EXPECT_EQ(runs[i].vertexCount, c.runs[i].quads * 6) << "run " << i;
            next += runs[i].vertexCount;
        }
        EXPECT_EQ(vertices.size(), static_cast<size_t>(next));
        // Each quad's corners, in the batch's order, with its coordinates where its picture lies.
        for (size_t q = c.fromQuad; q < c.quads.size(); ++q) {
            const SpriteVertex& in = batch.Vertices()[q * 6 + 2];  // the top-right corner: uv1
            const SpriteVertex& out = vertices[(q - c.fromQuad) * 6 + 2];
            EXPECT_EQ(out.x, in.x);
            const SpriteAtlas::Entry* e = atlas.Find(c.quads[q].texture);
            const bool moved = e && c.quads[q].uv1.x <= 1;
            const float u = moved ? (e->x + c.quads[q].uv1.x * e->width) / atlas.Width() : c.quads[q].uv1.x;
            const float v = moved ? (e->y + c.quads[q].uv1.y * e->height) / atlas.Height() : c.quads[q].uv1.y;
            EXPECT_FLOAT_EQ(out.u, u) << "quad " << q;
            EXPECT_FLOAT_EQ(out.v, v) << "quad " << q;
        }
    }
}

// A mini-map over a quad hides it only where the quad lies wholly inside; the rest keep their order.
TEST(SpriteAtlas, QuadsWhollyUnderAMiniMapAreLeftOut) {
    SpriteAtlas atlas;
    ASSERT_TRUE(atlas.Set("white", Solid(4, 4, {255, 255, 255, 255})));
    SpriteBatch batch;
    const Color c{1, 1, 1, 1};
    batch.Rect("white", 10, 10, 100, 100, c);      // the map's own frame, exactly under it
    batch.Rect("particle", 20, 20, 10, 10, c);     // inside too, of another texture
    batch.Rect("white", 105, 50, 10, 10, c);       // reaching out past its right edge
    batch.Rect("white", 200, 200, 10, 10, c);      // elsewhere
    std::vector<SpriteVertex> vertices;
    std::vector<SpriteBatch::Run> runs;
    atlas.Place(batch, 0, vertices, runs, {Rect{10, 10, 100, 100}});
    ASSERT_EQ(runs.size(), 1u) << "what is left shares one run";
    EXPECT_EQ(runs[0].texture, SpriteAtlas::kTexture);
    ASSERT_EQ(vertices.size(), 12u);
    EXPECT_EQ(vertices[0].x, 105);
    EXPECT_EQ(vertices[6].x, 200);
    atlas.Place(batch, 0, vertices, runs);
    EXPECT_EQ(vertices.size(), 24u) << "with nothing over them all are drawn";
}

}  // namespace
}  // namespace pg
