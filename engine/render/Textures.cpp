/*
 * Paints textures from formulas by name and hands them out as shared images. Two tables map names
 * to painters: Makers for surfaces, and SpriteMakers for interface shapes, which are signed
 * distances turned into white pixels with a soft alpha edge. Paint runs a painter over every pixel
 * and rounds the colours to bytes. Textures::Get picks the table by the name's prefix and runs the
 * painter under one lock when no image is at hand; surfaces then stay cached, while a sprite lives
 * as long as a caller holds it.
 */
#include "engine/render/Textures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <cstring>
#include <set>

#include "engine/core/Log.h"

namespace pg {
namespace {

// Integer hash noise: textures must not depend on the game's random seed.
float Hash(int x, int y, int salt) {
    // Unsigned arithmetic wraps by definition, so the same cell and salt give the same value on
    // every platform, negative coordinates included.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + static_cast<uint32_t>(salt) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // 24 bits fit a float exactly; the result runs from 0 to 1 with both ends possible.
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

// Smooth value noise that tiles with period `period` cells.
float ValueNoise(float x, float y, int period, int salt) {
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    // Lattice points wrap, so with period 8 column 8 is column 0 again and the right edge meets
    // the left. The added period handles negative indices.
    auto at = [&](int i, int j) { return Hash(((i % period) + period) % period, ((j % period) + period) % period, salt); };
    // The smoothed fractions have no slope at 0 and 1, which hides the cell borders that a plain
    // linear blend would show as creases.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Three octaves, tiling over the texture.
float Fractal(int px, int py, int size, int cells, int salt) {
    float v = 0, amp = 0.5f, total = 0;
    for (int o = 0; o < 3; ++o) {
        // Each octave doubles the cells (8, 16, 32) and keeps a whole number of them across the
        // texture, which is what makes the sum tile.
        int period = cells << o;
        v += amp * ValueNoise(px * static_cast<float>(period) / size, py * static_cast<float>(period) / size, period, salt + o);
        total += amp;
        amp *= 0.5f;
    }
    // The weights 0.5, 0.25 and 0.125 add up to 0.875; dividing by that brings the sum back to
    // 0..1.
    return v / total;
}

// Clamps first, so a shade brighter than 1 saturates instead of wrapping round to dark; the added
// 0.5 rounds to the nearest byte.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

using Painter = std::function<Color(int x, int y, int size)>;

// Rows are stored with y = 0 first, four bytes a pixel. The painter is called once per pixel and
// is given the size, so its formulas can be written in fractions of the texture.
std::shared_ptr<TextureImage> Paint(int size, bool repeat, const Painter& paint) {
    auto img = std::make_shared<TextureImage>();
    img->width = img->height = size;
    img->repeat = repeat;
    img->rgba.resize(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Color c = paint(x, y, size);
            uint8_t* p = &img->rgba[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            p[3] = Byte(c.a);
        }
    return img;
}

// A k above 1 brightens; alpha is left alone so that shading never changes how much shows through.
Color Shade(Color base, float k) { return {base.r * k, base.g * k, base.b * k, base.a}; }


// ---- interface sprites: white shapes with soft edges, tinted by the image's colour ----

struct P2 {
    float x, y;
};
float Len(P2 p) { return std::sqrt(p.x * p.x + p.y * p.y); }
// As in the other Sd functions, the result is negative inside the shape, 0 on its outline and
// positive outside.
float SdCircle(P2 p, float r) { return Len(p) - r; }
float SdBox(P2 p, float hx, float hy, float round = 0) {
    // hx and hy are half sizes with the rounding included: the box is shrunk by round here and
    // grown again by the last term below. For half width 0.7 and round 0.2, the point (1, 0) gives
    // 0.5 - 0.2 = 0.3, its true distance.
    float qx = std::fabs(p.x) - hx + round, qy = std::fabs(p.y) - hy + round;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    // The root measures from outside the box, the min term from inside it, where both q are
    // negative and the root is 0.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - round;
}
float SdSegment(P2 p, P2 a, P2 b, float w) {
    float px = p.x - a.x, py = p.y - a.y, bx = b.x - a.x, by = b.y - a.y;
    // The nearest point along a-b, held between the ends, which gives the stroke round caps; w is
    // half its thickness. The ends must differ, or this divides zero by zero.
    float h = std::clamp((px * bx + py * by) / (bx * bx + by * by), 0.0f, 1.0f);
    return Len({px - bx * h, py - by * h}) - w;
}
// A convex polygon given counter-clockwise: the largest signed distance to its edges.
float SdConvex(P2 p, std::initializer_list<P2> pts) {
    std::vector<P2> v(pts);
    float d = -1e9f;
    for (size_t i = 0; i < v.size(); ++i) {
        P2 a = v[i], b = v[(i + 1) % v.size()];
        float ex = b.x - a.x, ey = b.y - a.y, l = std::sqrt(ex * ex + ey * ey);
        // Positive to the right of the edge a-b, which is outside for counter-clockwise points;
        // clockwise points would turn the sign round. Inside, every edge gives a negative value,
        // so the largest is the nearest edge.
        d = std::max(d, ((p.x - a.x) * ey - (p.y - a.y) * ex) / l);
    }
    return d;
}
P2 Rot(P2 p, float deg) {
    float a = deg * kDeg2Rad, c = std::cos(a), s = std::sin(a);
    // Turns the point counter-clockwise, so a shape sampled through it appears turned clockwise:
    // Rot(p, 90) makes the upward arrow point right.
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

using Shape = std::function<float(P2)>;  // signed distance in -1..1 units, with optional alpha below

std::shared_ptr<TextureImage> SpriteFrom(const Shape& sd, float inner = 1.0f, const Shape& innerShape = nullptr) {
    constexpr int kSize = 128;
    constexpr float kPixel = 2.0f / kSize;
    return Paint(kSize, false, [&](int x, int y, int) {
        // The pixel's centre, mapped to -1..1; y grows with the row.
        P2 p{(x + 0.5f) * kPixel - 1, (y + 0.5f) * kPixel - 1};
        // Coverage over an edge one pixel wide: 0.5 on the outline, 1 from half a pixel inside, 0
        // from half a pixel outside.
        float a = std::clamp(0.5f - sd(p) / kPixel, 0.0f, 1.0f);
        // The main shape is dimmed to inner and the second shape laid over it at full alpha;
        // without a second shape, inner has no effect.
        if (innerShape) a = std::max(a * inner, std::clamp(0.5f - innerShape(p) / kPixel, 0.0f, 1.0f));
        return Color{1, 1, 1, a};
    });
}

// The corners are counter-clockwise, as SdConvex needs, with the point at the top.
float Arrow(P2 p) { return SdConvex(p, {{-0.8f, -0.5f}, {0.8f, -0.5f}, {0.0f, 0.7f}}); }

// A phone leaning to one side under an arc with a head at each end: steer by tilting.
float Tilt(P2 p) {
    P2 q = Rot(p, -20);
    // The absolute value of a distance, less 0.06, is an outline 0.12 thick; q is turned by -20
    // degrees, so the phone leans to the left.
    float d = std::fabs(SdBox(q, 0.3f, 0.55f, 0.1f)) - 0.06f;
    d = std::min(d, SdCircle({q.x, q.y + 0.4f}, 0.06f));
    float ang = std::atan2(p.y, p.x) * kRad2Deg;
    float arc = std::fabs(SdCircle(p, 0.82f)) - 0.05f;
    // Outside 55..125 degrees the arc counts as a distance of 1, far enough to leave no alpha
    // there.
    d = std::min(d, ang > 55.0f && ang < 125.0f ? arc : 1.0f);
    for (float a : {55.0f, 125.0f}) {
        float r = a * kDeg2Rad, c = std::cos(r), s = std::sin(r);
        float side = a < 90.0f ? 1.0f : -1.0f;  // the heads point away from the top
        // The tip lies 0.2 from the arc's end along its tangent: clockwise at 55 degrees,
        // counter-clockwise at 125.
        P2 tip{0.82f * c + 0.2f * side * s, 0.82f * s - 0.2f * side * c};
        P2 in{0.68f * c, 0.68f * s}, out{0.96f * c, 0.96f * s};
        // The second head mirrors the first, which reverses its corners, so they are listed the
        // other way to stay counter-clockwise.
        d = std::min(d, side > 0 ? SdConvex(p, {in, tip, out}) : SdConvex(p, {out, tip, in}));
    }
    return d;
}

const std::map<std::string, std::function<std::shared_ptr<TextureImage>()>>& SpriteMakers() {
    // The table is built once, on the first call; an image is painted each time its entry is
    // called. The keys leave out the sprite prefix, which Get and Exists strip before looking
    // here.
    static const std::map<std::string, std::function<std::shared_ptr<TextureImage>()>> m = {
        {"rounded", [] { return SpriteFrom([](P2 p) { return SdBox(p, 0.98f, 0.98f, 0.3f); }); }},
        {"circle", [] { return SpriteFrom([](P2 p) { return SdCircle(p, 0.97f); }); }},
        {"ring", [] { return SpriteFrom([](P2 p) { return std::fabs(SdCircle(p, 0.84f)) - 0.12f; }); }},
        {"wheel", [] { return SpriteFrom([](P2 p) {
             // A rim from 0.68 to 0.96 of the radius. The min of two distances joins their shapes,
             // which adds the hub and the three spokes below.
             float d = std::fabs(SdCircle(p, 0.82f)) - 0.14f;
             d = std::min(d, SdCircle(p, 0.22f));
             for (float a : {90.0f, 210.0f, 330.0f}) d = std::min(d, SdSegment(p, {0, 0}, {0.8f * std::cos(a * kDeg2Rad), 0.8f * std::sin(a * kDeg2Rad)}, 0.08f));
             return d; }); }},
        // Tapered over the image's whole width, so the image's size is the needle's.
        {"needle", [] { return SpriteFrom([](P2 p) { return SdConvex(p, {{-0.9f, -0.95f}, {0.9f, -0.95f}, {0.15f, 0.95f}, {-0.15f, 0.95f}}); }); }},
        {"tilt", [] { return SpriteFrom([](P2 p) { return Tilt(p); }); }},
        {"arrow-up", [] { return SpriteFrom([](P2 p) { return Arrow(p); }); }},
        {"arrow-down", [] { return SpriteFrom([](P2 p) { return Arrow(Rot(p, 180)); }); }},
        {"arrow-left", [] { return SpriteFrom([](P2 p) { return Arrow(Rot(p, -90)); }); }},
        {"arrow-right", [] { return SpriteFrom([](P2 p) { return Arrow(Rot(p, 90)); }); }},
        {"pedal", [] { return SpriteFrom([](P2 p) {
             // The max with a negated distance cuts a shape out, here four grooves from the
             // rounded plate.
             float d = SdBox(p, 0.7f, 0.95f, 0.2f);
             // Grooves across the tread.
             for (float y : {-0.55f, -0.2f, 0.15f, 0.5f}) d = std::max(d, -SdBox({p.x, p.y - y}, 0.5f, 0.05f));
             return d; }); }},
        {"cross", [] { return SpriteFrom([](P2 p) {
             return std::min(SdSegment(p, {-0.7f, -0.7f}, {0.7f, 0.7f}, 0.14f), SdSegment(p, {-0.7f, 0.7f}, {0.7f, -0.7f}, 0.14f)); }); }},
        {"pause", [] { return SpriteFrom([](P2 p) { return std::min(SdBox({p.x + 0.35f, p.y}, 0.16f, 0.7f, 0.05f), SdBox({p.x - 0.35f, p.y}, 0.16f, 0.7f, 0.05f)); }); }},
        {"map", [] { return SpriteFrom([](P2 p) {
             float outline = std::fabs(SdBox(p, 0.85f, 0.7f, 0.08f)) - 0.07f;
             float folds = std::min(SdSegment(p, {-0.3f, -0.7f}, {-0.3f, 0.7f}, 0.05f), SdSegment(p, {0.3f, -0.7f}, {0.3f, 0.7f}, 0.05f));
             return std::min(outline, folds); }); }},
        {"camera", [] { return SpriteFrom([](P2 p) {
             float body = std::min(SdBox({p.x, p.y + 0.1f}, 0.9f, 0.55f, 0.12f), SdBox({p.x + 0.35f, p.y - 0.55f}, 0.25f, 0.12f, 0.04f));
             // Cuts the lens out as a hole, so what lies behind the sprite shows through it.
             return std::max(body, -SdCircle({p.x, p.y + 0.1f}, 0.33f)); }); }},
        {"tick", [] { return SpriteFrom([](P2 p) {
             // Both strokes end at (-0.2, -0.5), where their round caps make a smooth corner.
             return std::min(SdSegment(p, {-0.65f, 0.0f}, {-0.2f, -0.5f}, 0.13f), SdSegment(p, {-0.2f, -0.5f}, {0.7f, 0.6f}, 0.13f)); }); }},
        {"stick-base", [] { return SpriteFrom([](P2 p) { return SdCircle(p, 0.97f); }, 0.3f,
                                               [](P2 p) { return std::fabs(SdCircle(p, 0.9f)) - 0.06f; }); }},
        {"stick-knob", [] { return SpriteFrom([](P2 p) { return SdCircle(p, 0.95f); }); }},
        {"gauge", [] { return SpriteFrom([](P2 p) {
             // A three-quarter dial open at the bottom, with a tick every 27 degrees.
             float ang = std::atan2(p.y, p.x) * kRad2Deg;  // -180..180, 0 at the right
             float arc = std::fabs(SdCircle(p, 0.88f)) - 0.06f;
             // Leaves the bottom quarter open by pushing the arc out of reach there.
             if (ang < -45.0f && ang > -135.0f) arc = 1.0f;
             float d = arc;
             for (int i = 0; i <= 10; ++i) {
                 // From 225 degrees at i = 0, the lower left, clockwise to -45 at i = 10, the two
                 // ends of the arc.
                 float a = (225.0f - 27.0f * i) * kDeg2Rad;
                 d = std::min(d, SdSegment(p, {0.62f * std::cos(a), 0.62f * std::sin(a)}, {0.8f * std::cos(a), 0.8f * std::sin(a)}, 0.035f));
             }
             return d; }); }},
    };
    return m;
}

const std::map<std::string, std::function<std::shared_ptr<TextureImage>()>>& Makers() {
    static const std::map<std::string, std::function<std::shared_ptr<TextureImage>()>> m = {
        {"white", [] { return Paint(4, true, [](int, int, int) { return Color{1, 1, 1}; }); }},
        {"checker", [] { return Paint(64, true, [](int x, int y, int) { return ((x / 8 + y / 8) % 2) ? Color{1, 1, 1} : Color{0.55f, 0.55f, 0.55f}; }); }},
        {"noise", [] { return Paint(128, true, [](int x, int y, int s) { float n = 0.7f + 0.3f * Fractal(x, y, s, 8, 1); return Color{n, n, n}; }); }},
        {"grass", [] { return Paint(128, true, [](int x, int y, int s) {
             // Broad patches come from the fractal and single-pixel grain from the hash; together
             // the factor runs from 0.7 to 1.15.
             float n = Fractal(x, y, s, 8, 11), d = Hash(x, y, 12);
             return Shade({0.36f, 0.58f, 0.22f}, 0.75f + 0.35f * n + 0.1f * (d - 0.5f)); }); }},
        {"sand", [] { return Paint(128, true, [](int x, int y, int s) {
             float n = Fractal(x, y, s, 8, 21), d = Hash(x, y, 22);
             return Shade({0.86f, 0.74f, 0.5f}, 0.82f + 0.2f * n + 0.08f * (d - 0.5f)); }); }},
        {"dirt", [] { return Paint(128, true, [](int x, int y, int s) {
             // 4 cells where grass has 8, so the patches are twice as large.
             float n = Fractal(x, y, s, 4, 31), d = Hash(x, y, 32);
             return Shade({0.55f, 0.42f, 0.28f}, 0.7f + 0.4f * n + 0.12f * (d - 0.5f)); }); }},
        {"stones", [] { return Paint(128, true, [](int x, int y, int s) {
             // Cells with a darker rim read as a bed of pebbles.
             float cx = x * 8.0f / s, cy = y * 8.0f / s;
             // The offset from the middle of a cell 16 pixels wide; a pebble reaches 0.42 of a
             // cell and what is left between them is dark.
             float fx = cx - std::floor(cx) - 0.5f, fy = cy - std::floor(cy) - 0.5f;
             float r = std::sqrt(fx * fx + fy * fy);
             // Hashed by cell, not by pixel, so each pebble has one tone, from 0.55 to 0.85.
             float tone = 0.55f + 0.3f * Hash(static_cast<int>(cx), static_cast<int>(cy), 41);
             return Shade({0.62f, 0.6f, 0.57f}, r < 0.42f ? tone : 0.35f); }); }},
        {"tracks", [] { return Paint(64, true, [](int x, int y, int s) {
             // Cross grousers along v, so a scrolling offset shows the track moving.
             bool grouser = (y % 16) < 5;
             // Darker borders show just between the grousers, which take precedence in the shade
             // below. The pattern repeats every 16 rows, a quarter of the texture.
             bool edge = x < 4 || x >= s - 4;
             return Shade({0.24f, 0.24f, 0.25f}, grouser ? 1.4f : (edge ? 0.8f : 0.6f)); }); }},
        {"chain", [] { return Paint(64, true, [](int x, int y, int) {
             bool link = ((y % 16) < 12) && ((x % 32) > 4 && (x % 32) < 28);
             // The hole lies inside the link's 12 rows and 23 columns, leaving a closed rim of
             // metal round it.
             bool hole = ((y % 16) > 3 && (y % 16) < 9) && ((x % 32) > 10 && (x % 32) < 22);
             return link && !hole ? Color{0.55f, 0.55f, 0.58f} : Color{0.2f, 0.2f, 0.22f}; }); }},
        {"water", [] { return Paint(128, true, [](int x, int y, int s) {
             float n = Fractal(x, y, s, 4, 51);
             // Six whole waves from edge to edge, so the pattern tiles; the noise, which tiles
             // too, shifts the phase by up to one wave and bends the crests.
             float w = 0.5f + 0.5f * std::sin((y * 6.0f / s + n) * 2 * kPi);
             return Color{0.12f + 0.1f * w, 0.38f + 0.12f * w, 0.62f + 0.12f * w, 0.85f}; }); }},
        {"road", [] { return Paint(128, true, [](int x, int y, int s) {
             float n = Hash(x, y, 61);
             // A dash 5 pixels wide in the middle, 18 rows on and 14 off, four times over the 128
             // rows, so the line continues where the texture repeats.
             bool stripe = x > s / 2 - 3 && x < s / 2 + 3 && (y % 32) < 18;
             return stripe ? Color{0.92f, 0.9f, 0.8f} : Shade({0.3f, 0.3f, 0.32f}, 0.85f + 0.25f * n); }); }},
        {"gradient", [] { return Paint(64, false, [](int, int y, int s) { float t = static_cast<float>(y) / (s - 1); return Color{t, t, t}; }); }},
        {"particle", [] { return Paint(64, false, [](int x, int y, int s) {
             float fx = (x + 0.5f) / s * 2 - 1, fy = (y + 0.5f) / s * 2 - 1;
             float r = std::sqrt(fx * fx + fy * fy);
             // Reaches 0 at the image's inscribed circle, so the corners stay clear; squaring it
             // below softens the rim, with 0.5 becoming 0.25.
             float a = std::clamp(1.0f - r, 0.0f, 1.0f);
             return Color{1, 1, 1, a * a}; }); }},
    };
    return m;
}

std::mutex& CacheMutex() {
    // Made on first use, so it is ready even for a call made while other globals are still being
    // set up.
    static std::mutex m;
    return m;
}

}  // namespace

Color TextureImage::Pixel(int x, int y) const {
    // Coordinates past an edge read the edge pixel; the image must have at least one.
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool TextureImage::WhiteThroughout() const {
    auto white = [](const std::vector<uint8_t>& texels) {
        for (size_t i = 0; i + 3 < texels.size(); i += 4)
            if ((texels[i] & texels[i + 1] & texels[i + 2]) != 255) return false;
        return true;
    };
    // An image with no pixels is not white. With no mips the base level decides alone.
    if (rgba.empty() || !white(rgba)) return false;
    return std::all_of(mips.begin(), mips.end(), white);
}

std::vector<uint8_t> TextureImage::AlphaOf(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> alpha(rgba.size() / 4);
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = rgba[i * 4 + 3];
    return alpha;
}

std::shared_ptr<const TextureImage> Textures::Get(const std::string& name) {
    static std::map<std::string, std::shared_ptr<const TextureImage>> cache;
    // The interface's pictures go into the sprite atlas, which keeps its own compact copy: they
    // are kept here only while someone holds them, and made again (the same) when asked for later.
    static std::map<std::string, std::weak_ptr<const TextureImage>> sprites;
    static std::set<std::string> reported;
    // Held while the image is painted too, so two threads asking for one name do not both paint
    // it. A painter must therefore not call Get, as the lock cannot be taken twice by one thread.
    std::lock_guard lock(CacheMutex());
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    const bool isSprite = name.rfind(kSpritePrefix, 0) == 0;
    if (auto it = sprites.find(name); isSprite && it != sprites.end())
        if (auto held = it->second.lock()) return held;
    const auto& makers = isSprite ? SpriteMakers() : Makers();
    // Sprites are remembered under the full name but looked up in their table without the prefix.
    auto maker = makers.find(isSprite ? name.substr(std::strlen(kSpritePrefix)) : name);
    if (maker == makers.end()) {
        // Warns once a name, however often it is asked for. The miss is not cached as an image,
        // and callers must be ready for the null.
        if (reported.insert(name).second) Log::Warn("no generated texture named \"" + name + "\": drawn in plain colour");
        return nullptr;
    }
    std::shared_ptr<const TextureImage> img = maker->second();
    if (isSprite)
        sprites[name] = img;
    else
        cache[name] = img;
    return img;
}

bool Textures::Exists(const std::string& name) {
    // Looks at the tables without painting anything or taking the lock; they do not change once
    // built.
    if (name.rfind(kSpritePrefix, 0) == 0) return SpriteMakers().count(name.substr(std::strlen(kSpritePrefix))) > 0;
    return Makers().count(name) > 0;
}

std::vector<std::string> Textures::SpriteNames() {
    std::vector<std::string> v;
    // These names come without the sprite prefix, so it has to be put in front before they are
    // passed to Get or Exists.
    for (auto& [k, _] : SpriteMakers()) v.push_back(k);
    return v;
}

const std::vector<std::string>& Textures::Names() {
    // Built once and kept, so the reference stays valid for callers; the names are in the map's
    // sorted order and leave the sprites out.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (auto& [k, _] : Makers()) v.push_back(k);
        return v;
    }();
    return names;
}

}  // namespace pg
