/*
 * Resamples the look of up to four splat layers to one common texel density, then blends them by
 * the splat weights into RGBA images of chunk rectangles. The constructor does the slow part once,
 * turning each layer into a square tile kept as floats and as bytes. Bake reads those tiles and
 * the splat map without changing the object, so a change in LayerKey calls for a new object.
 * TexelsTouched works backwards, from a patch of the splat map to the rectangle Bake has to fill
 * again.
 */
#include "engine/render/TerrainBake.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Textures.h"

namespace pg {

namespace {

constexpr Color kBareGround{0.4f, 0.55f, 0.3f};

// Averages `img` down (or picks up) to `size` texels a side: the layer as seen at the bake's
// density, which is what a mipmapped sample at that density shows.
std::vector<float> Resample(const TextureImage* img, int size, Color tint) {
    std::vector<float> out(static_cast<size_t>(size) * size * 3, 1.0f);
    // A null image counts as one white texel, so the result is the tint alone.
    const int sw = img ? img->width : 1, sh = img ? img->height : 1;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float sum[3] = {1, 1, 1};
            if (img && sw > 0 && sh > 0) {
                // The source texels under one output texel: from 256 to 128, x = 3 averages texels
                // 6 and 7. When enlarging, the range can come out empty (from 4 to 8, x = 2 gives
                // 1 to 1); the max makes it one texel, so n below is never zero.
                const int x0 = x * sw / size, x1 = std::max(x0 + 1, (x + 1) * sw / size);
                const int y0 = y * sh / size, y1 = std::max(y0 + 1, (y + 1) * sh / size);
                sum[0] = sum[1] = sum[2] = 0;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx) {
                        const uint8_t* p = &img->rgba[(static_cast<size_t>(sy) * sw + sx) * 4];
                        for (int k = 0; k < 3; ++k) sum[k] += p[k] / 255.0f;
                    }
                const float n = static_cast<float>((x1 - x0) * (y1 - y0));
                for (float& s : sum) s /= n;
            }
            float* o = &out[(static_cast<size_t>(y) * size + x) * 3];
            o[0] = sum[0] * tint.r, o[1] = sum[1] * tint.g, o[2] = sum[2] * tint.b;
        }
    return out;
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Where a sample falls between two splat texels (GL's linear filter, clamped at the edges).
struct Tap {
    int i0, i1;
    float f;
};
Tap SplatTap(float local, float size, int res) {
    // Texel centres lie at half units, hence the 0.5: with 64 texels over 64 units, local 8 gives
    // 7.5, so texels 7 and 8 at half each. At local 0 both indices clamp to 0, which repeats the
    // edge texel.
    float s = (size > 0 ? local / size : 0.0f) * static_cast<float>(res) - 0.5f;
    float fl = std::floor(s);
    int i = static_cast<int>(fl);
    return {std::clamp(i, 0, res - 1), std::clamp(i + 1, 0, res - 1), s - fl};
}

}  // namespace

TerrainColourBake::TerrainColourBake(const TerrainBakeLayout& layout, const std::vector<std::shared_ptr<Material>>& layers)
    : layout_(layout) {
    layout_.texels = std::max(1, layout_.texels);
    const float density = static_cast<float>(layout_.texels) / std::max(layout_.chunkExtentX, 1e-6f);
    // 128 texels over 16 units is 8 a unit, so a layer tile of 8 units becomes 64 texels a side.
    // The layers share this size, which lets Bake use one offset into any of them.
    const int size = std::clamp(static_cast<int>(std::lround(layout_.layerTile * density)), 1, 4096);
    for (int k = 0; k < kMaxLayers; ++k) {
        const Material* m = k < static_cast<int>(layers.size()) ? layers[k].get() : nullptr;
        Layer l;
        l.size = size;
        if (m) {
            auto img = Textures::Get(m->texture.empty() ? "white" : m->texture);
            l.rgb = Resample(img.get(), size, m->color);
        } else {
            l.rgb = Resample(nullptr, size, k == 0 ? kBareGround : Color{0, 0, 0});
        }
        // Rounded as Bake rounds a blend, so a texel copied from here matches one blended at full
        // weight.
        l.bytes.resize(l.rgb.size());
        for (size_t i = 0; i < l.rgb.size(); ++i) l.bytes[i] = Byte(l.rgb[i]);
        layers_.push_back(std::move(l));
    }
}

// Leaves out what the bake ignores: layers past kMaxLayers and the colour's alpha. A white grass
// layer adds "grass:1.000000,1.000000,1.000000;".
std::string TerrainColourBake::LayerKey(const std::vector<std::shared_ptr<Material>>& layers) {
    std::string key;
    for (int k = 0; k < kMaxLayers && k < static_cast<int>(layers.size()); ++k) {
        const Material* m = layers[k].get();
        if (!m) {
            key += "-;";
            continue;
        }
        key += m->texture + ":" + std::to_string(m->color.r) + "," + std::to_string(m->color.g) + "," +
               std::to_string(m->color.b) + ";";
    }
    return key;
}

void TerrainColourBake::Bake(const TerrainData& d, int ci, int cj, RectInt rect, std::vector<uint8_t>& out) const {
    // The fill also settles alpha at 255, as the loops below write just the three colours.
    out.assign(static_cast<size_t>(std::max(rect.width, 0)) * std::max(rect.height, 0) * 4, 255);
    if (rect.Empty()) return;
    // The width serves both axes, so the splat map is taken to be square.
    const int n = layout_.texels, res = d.AlphamapWidth(), layers = d.AlphamapLayers();
    const int used = std::min(layers, kMaxLayers);
    const float tx = layout_.chunkExtentX / n, tz = layout_.chunkExtentZ / n;
    std::vector<Tap> cols(rect.width);
    std::vector<int> layerCols(rect.width);
    const int ls = layers_[0].size;
    // The second modulo brings negative positions back into the tile: with ls = 64, -0.5 floors to
    // -1 and wraps to 63.
    auto wrap = [ls](float v) { return ((static_cast<int>(std::floor(v)) % ls) + ls) % ls; };
    for (int x = 0; x < rect.width; ++x) {
        const float local = ci * layout_.chunkExtentX + (rect.x + x + 0.5f) * tx;
        cols[x] = SplatTap(local, d.Size().x, res);
        // The world position picks the tile's texel, so the pattern runs on across chunk borders.
        layerCols[x] = wrap((layout_.originX + local) / layout_.layerTile * ls);
    }
    auto weight = [&](int row, int col, int k) { return std::clamp(d.AlphaRow(row)[static_cast<size_t>(col) * layers + k], 0.0f, 1.0f); };
    // Most of the ground lies wholly in one layer, a texel's four splat texels alike: that
    // layer's texel as it is. Neighbouring texels read the same four splat texels, so the test is
    // made once for each four and kept while the row's splat texels stay the same.
    auto onlyLayer = [&](int r0, int r1, int c0, int c1) {
        const float *row0 = d.AlphaRow(r0), *row1 = d.AlphaRow(r1);
        const float* t00 = row0 + static_cast<size_t>(c0) * layers;
        const float* t01 = row0 + static_cast<size_t>(c1) * layers;
        const float* t10 = row1 + static_cast<size_t>(c0) * layers;
        const float* t11 = row1 + static_cast<size_t>(c1) * layers;
        // -1 means no layer seen yet, -2 a partial weight or more than one layer; both are below
        // zero and send the texel to the full blend. Weights 1, 0 give layer 0, while 0.5, 0.5
        // give -2.
        int only = -1;
        for (int k = 0; k < used; ++k) {
            if (t00[k] != t01[k] || t00[k] != t10[k] || t00[k] != t11[k]) return -1;
            if (t00[k] > 0) only = only == -1 && t00[k] >= 1.0f ? k : -2;
        }
        return only;
    };
    std::vector<int> singles(rect.width);
    int singlesRow0 = -1, singlesRow1 = -1;
    for (int y = 0; y < rect.height; ++y) {
        const float local = cj * layout_.chunkExtentZ + (rect.y + y + 0.5f) * tz;
        const Tap row = SplatTap(local, d.Size().z, res);
        // The clamped indices are never negative, so the first row always fills singles; later
        // rows reuse it until their pair of splat rows changes.
        if (row.i0 != singlesRow0 || row.i1 != singlesRow1) {
            int c0 = -1, c1 = -1, only = -1;
            for (int x = 0; x < rect.width; ++x) {
                if (cols[x].i0 != c0 || cols[x].i1 != c1) {
                    c0 = cols[x].i0, c1 = cols[x].i1;
                    only = onlyLayer(row.i0, row.i1, c0, c1);
                }
                singles[x] = only;
            }
            singlesRow0 = row.i0, singlesRow1 = row.i1;
        }
        const int layerRow = wrap((layout_.originZ + local) / layout_.layerTile * ls);
        uint8_t* o = &out[static_cast<size_t>(y) * rect.width * 4];
        for (int x = 0; x < rect.width; ++x, o += 4) {
            const Tap& c = cols[x];
            const size_t at = (static_cast<size_t>(layerRow) * ls + layerCols[x]) * 3;
            if (singles[x] >= 0) {
                const uint8_t* l = &layers_[singles[x]].bytes[at];
                o[0] = l[0], o[1] = l[1], o[2] = l[2];
                continue;
            }
            float w[kMaxLayers] = {};
            float sum = 0;
            for (int k = 0; k < used; ++k) {
                const float top = weight(row.i0, c.i0, k) + (weight(row.i0, c.i1, k) - weight(row.i0, c.i0, k)) * c.f;
                const float bottom = weight(row.i1, c.i0, k) + (weight(row.i1, c.i1, k) - weight(row.i1, c.i0, k)) * c.f;
                w[k] = top + (bottom - top) * row.f;
                sum += w[k];
            }
            // Weights need not add up to 1, so each is divided by the sum: 0.5 and 0.25 become two
            // thirds and one third. Where all are 0 the texel comes out black.
            sum = std::max(sum, 0.0001f);
            float rgb[3] = {};
            for (int k = 0; k < used; ++k) {
                if (w[k] <= 0) continue;
                const float* l = &layers_[k].rgb[at];
                const float wk = w[k] / sum;
                rgb[0] += wk * l[0], rgb[1] += wk * l[1], rgb[2] += wk * l[2];
            }
            o[0] = Byte(rgb[0]), o[1] = Byte(rgb[1]), o[2] = Byte(rgb[2]);
        }
    }
}

RectInt TerrainColourBake::TexelsTouched(const TerrainData& d, int ci, int cj, RectInt patch) const {
    if (patch.Empty()) return {};
    const int n = layout_.texels, res = d.AlphamapWidth();
    // A sample reads the two splat texels either side of it: texel p reaches samples whose splat
    // coordinate lies within one texel of its centre.
    auto span = [&](int first, int count, float size, float extent, int chunk, int& lo, int& hi) {
        const float perSplat = size / static_cast<float>(res), perTexel = extent / static_cast<float>(n);
        // In the chunk's own units: with one splat texel a unit and 16-unit chunks, splat texel 20
        // seen from chunk 1 reaches from 3.5 to 5.5.
        const float from = (static_cast<float>(first) - 0.5f) * perSplat - chunk * extent;
        const float to = (static_cast<float>(first + count) + 0.5f) * perSplat - chunk * extent;
        // Rounded outwards, with hi one past the last: 3.5 to 5.5 at 0.125 units a texel gives 27
        // to 45. For a chunk far from the patch the clamps leave hi below lo, which is returned as
        // empty.
        lo = std::max(0, static_cast<int>(std::floor(from / perTexel - 0.5f)));
        hi = std::min(n, static_cast<int>(std::ceil(to / perTexel - 0.5f)) + 1);
    };
    int x0, x1, y0, y1;
    span(patch.x, patch.width, d.Size().x, layout_.chunkExtentX, ci, x0, x1);
    span(patch.y, patch.height, d.Size().z, layout_.chunkExtentZ, cj, y0, y1);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace pg
