/*
 * Packs pictures into one texture and redirects sprite quads to it. Set and Remove change the list
 * of pictures and repack at once, which assigns every cell and raises the version. Compose builds
 * the texels and mip levels from those cells on request, while Place rewrites texture coordinates
 * with the same cells. A composed texture therefore fits only the quads placed under the same
 * version.
 */
#include "engine/render/SpriteAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace pg {
namespace {

// For v of 0 or more: a picture 300 wide with its two borders is 332, which becomes 336 in steps
// of 16.
int RoundUp(int v, int step) { return (v + step - 1) / step * step; }

// The source texel a cell texel shows: its own inside the picture, beyond it the nearest edge
// texel (clamped) or the one the tiling brings there.
int SourceIndex(int i, int size, bool repeat) {
    // C++ remainders keep the sign, hence the second step: for size 8, index -1 gives -1, then 7,
    // the opposite edge.
    if (repeat) return ((i % size) + size) % size;
    return std::clamp(i, 0, size - 1);
}

// NaN fails both comparisons and so counts as outside.
bool Inside(float v) { return v >= 0.0f && v <= 1.0f; }

// All six corners of the quad within one of the rectangles.
bool Hidden(const SpriteVertex* quad, const std::vector<Rect>& hidden) {
    // One rectangle must hold the whole quad; a quad covered only by two together is still drawn.
    for (const Rect& r : hidden) {
        bool inside = true;
        for (int k = 0; k < 6 && inside; ++k) inside = r.Contains({quad[k].x, quad[k].y});
        if (inside) return true;
    }
    return false;
}

struct Level {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// The next mip level: half the size, each texel the four it covers blended across, then down,
// half and half with 8-bit rounding, as the software renderer makes a texture's levels.
Level Halve(const Level& l) {
    Level h{std::max(1, l.width / 2), std::max(1, l.height / 2), {}};
    h.rgba.resize(static_cast<size_t>(h.width) * h.height * 4);
    auto at = [&](int x, int y, int c) -> int {
        // Clamping lets a side of one texel serve as both neighbours when it can't be halved
        // further.
        return l.rgba[(static_cast<size_t>(std::min(y, l.height - 1)) * l.width + std::min(x, l.width - 1)) * 4 + c];
    };
    // Halves round up in either direction: 10 and 13 give 12, and so do 13 and 10.
    auto half = [](int a, int b) { return a + (((b - a) * 128 + 128) >> 8); };
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x)
            for (int c = 0; c < 4; ++c) {
                const int low = half(at(2 * x, 2 * y, c), at(2 * x + 1, 2 * y, c));
                const int high = half(at(2 * x, 2 * y + 1, c), at(2 * x + 1, 2 * y + 1, c));
                h.rgba[(static_cast<size_t>(y) * h.width + x) * 4 + c] = static_cast<uint8_t>(half(low, high));
            }
    return h;
}

// One level of a picture into its cell (`border` texels of it around the picture) of an image
// `width` texels wide.
void Fill(std::vector<uint8_t>& to, int width, int x0, int y0, int cw, int ch, int border, const Level& from, bool repeat) {
    for (int cy = 0; cy < ch; ++cy) {
        // Rows in the border give indices below 0 or past the picture, which SourceIndex brings
        // back to an edge or wraps.
        const int sy = SourceIndex(cy - border, from.height, repeat);
        uint8_t* row = &to[(static_cast<size_t>(y0 + cy) * width + x0) * 4];
        const uint8_t* src = &from.rgba[static_cast<size_t>(sy) * from.width * 4];
        for (int cx = 0; cx < cw; ++cx) std::memcpy(row + cx * 4, src + SourceIndex(cx - border, from.width, repeat) * 4, 4);
    }
}

}  // namespace

bool SpriteAtlas::Set(const std::string& name, std::shared_ptr<const TextureImage> image) {
    // The exact byte count matters because Fill later copies texels by width and height without
    // checking.
    if (!image || image->width <= 0 || image->height <= 0 || image->width > kMaxSide || image->height > kMaxSide ||
        image->rgba.size() != static_cast<size_t>(image->width) * image->height * 4)
        return false;
    auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& i) { return i.entry.name == name; });
    if (it == items_.end()) {
        items_.push_back({});
        it = items_.end() - 1;
    }
    it->entry = Entry{name, 0, 0, image->width, image->height};
    it->repeat = image->repeat;
    // A picture that brings its own mips is kept whole, since the alpha bytes could not give them
    // back.
    if (image->mips.empty() && image->WhiteThroughout()) {
        it->alpha = TextureImage::AlphaOf(image->rgba);
        it->image.reset();
    } else {
        it->alpha.clear();
        it->image = std::move(image);
    }
    Pack();
    return true;
}

bool SpriteAtlas::Remove(const std::string& name) {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& i) { return i.entry.name == name; });
    if (it == items_.end()) return false;
    items_.erase(it);
    Pack();
    return true;
}

// The pointer leads into the item list, so don't hold it across a Set or Remove.
const SpriteAtlas::Entry* SpriteAtlas::Find(const std::string& name) const {
    for (const Item& i : items_)
        if (i.entry.name == name) return &i.entry;
    return nullptr;
}

std::shared_ptr<const TextureImage> SpriteAtlas::Source(const std::string& name) const {
    for (const Item& i : items_) {
        if (i.entry.name != name) continue;
        if (i.image) return i.image;
        auto image = std::make_shared<TextureImage>();
        image->width = i.entry.width;
        image->height = i.entry.height;
        image->repeat = i.repeat;
        image->rgba = i.Rgba();
        return image;
    }
    return nullptr;
}

std::vector<uint8_t> SpriteAtlas::Item::Rgba() const {
    if (image) return image->rgba;
    std::vector<uint8_t> rgba(alpha.size() * 4, 255);
    for (size_t t = 0; t < alpha.size(); ++t) rgba[t * 4 + 3] = alpha[t];
    return rgba;
}

void SpriteAtlas::Pack() {
    ++version_;
    width_ = height_ = 0;
    if (items_.empty()) return;
    // Cell sides are multiples of 16, so positions and sizes still divide exactly at the fourth
    // halving.
    auto cellW = [](const Item& i) { return RoundUp(i.entry.width + 2 * kBorder, kBorder); };
    auto cellH = [](const Item& i) { return RoundUp(i.entry.height + 2 * kBorder, kBorder); };
    long area = 0;
    int widest = 0;
    for (const Item& i : items_) {
        area += static_cast<long>(cellW(i)) * cellH(i);
        widest = std::max(widest, cellW(i));
    }
    // Aims at a roughly square atlas, but at least as wide as the widest cell, so any cell fits on
    // an empty shelf.
    width_ = std::max(widest, RoundUp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area)))), kBorder));
    // Shelves, tallest cells first; the same pictures always pack the same way.
    std::vector<size_t> order(items_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        // Names are unique in the list, so this tie-break makes the layout independent of the
        // order in which pictures were added.
        if (cellH(items_[a]) != cellH(items_[b])) return cellH(items_[a]) > cellH(items_[b]);
        return items_[a].entry.name < items_[b].entry.name;
    });
    int x = 0, y = 0, shelf = 0;
    for (size_t k : order) {
        Item& i = items_[k];
        if (x + cellW(i) > width_) {
            y += shelf;
            x = shelf = 0;
        }
        // The entry marks the picture itself, past the border; Compose subtracts the border again
        // to find the cell.
        i.entry.x = x + kBorder;
        i.entry.y = y + kBorder;
        x += cellW(i);
        shelf = std::max(shelf, cellH(i));
    }
    height_ = y + shelf;
}

TextureImage SpriteAtlas::Compose() const {
    TextureImage atlas;
    atlas.width = width_;
    atlas.height = height_;
    atlas.repeat = false;
    // Between the cells, clear white: no cell's sampling reaches there, and an atlas of white
    // pictures stays white throughout, which the renderer keeps as its alpha alone.
    auto clear = [](std::vector<uint8_t>& texels, size_t count) {
        texels.assign(count * 4, 255);
        for (size_t i = 3; i < texels.size(); i += 4) texels[i] = 0;
    };
    clear(atlas.rgba, static_cast<size_t>(width_) * height_);
    atlas.mips.resize(kLevels);
    for (int k = 1; k <= kLevels; ++k) clear(atlas.mips[k - 1], static_cast<size_t>(width_ >> k) * (height_ >> k));
    for (const Item& i : items_) {
        const Entry& e = i.entry;
        const int cw = RoundUp(e.width + 2 * kBorder, kBorder), ch = RoundUp(e.height + 2 * kBorder, kBorder);
        Level level{e.width, e.height, i.Rgba()};
        for (int k = 0; k <= kLevels; ++k) {
            if (k > 0) level = Halve(level);
            // Each level's border is made from that level of the picture, as its own texture
            // would clamp or wrap it there.
            std::vector<uint8_t>& to = k == 0 ? atlas.rgba : atlas.mips[k - 1];
            // The border shrinks with the level, 16, 8, 4, 2, 1, so even the smallest level keeps
            // one texel between picture and cell edge.
            Fill(to, width_ >> k, (e.x - kBorder) >> k, (e.y - kBorder) >> k, cw >> k, ch >> k, kBorder >> k, level,
                 i.repeat);
        }
    }
    return atlas;
}

void SpriteAtlas::Place(const SpriteBatch& batch, int fromVertex, std::vector<SpriteVertex>& vertices,
                        std::vector<SpriteBatch::Run>& runs, const std::vector<Rect>& hidden) const {
    vertices.clear();
    runs.clear();
    const std::vector<SpriteVertex>& in = batch.Vertices();
    const float W = static_cast<float>(width_), H = static_cast<float>(height_);
    static const std::string kName = kTexture;
    for (const SpriteBatch::Run& run : batch.Runs()) {
        const Entry* e = Find(run.texture);
        const int end = run.firstVertex + run.vertexCount;
        // Quads are stepped from here six vertices at a time, so `fromVertex` must be the first
        // vertex of a quad.
        for (int q = std::max(run.firstVertex, fromVertex); q + 6 <= end; q += 6) {
            if (Hidden(&in[q], hidden)) continue;
            bool inAtlas = e != nullptr;
            for (int k = 0; k < 6 && inAtlas; ++k) inAtlas = Inside(in[q + k].u) && Inside(in[q + k].v);
            const std::string& texture = inAtlas ? kName : run.texture;
            // Neighbouring quads of different pictures share a run once both are in the atlas;
            // drawing order is kept because runs only join when adjacent.
            if (runs.empty() || runs.back().texture != texture)
                runs.push_back({texture, static_cast<int>(vertices.size()), 0});
            for (int k = 0; k < 6; ++k) {
                SpriteVertex v = in[q + k];
                if (inAtlas) {
                    // For a picture at x 16, 100 wide, in an atlas 256 wide, u = 0.5 becomes (16 +
                    // 50) / 256, about 0.258.
                    v.u = (static_cast<float>(e->x) + v.u * static_cast<float>(e->width)) / W;
                    v.v = (static_cast<float>(e->y) + v.v * static_cast<float>(e->height)) / H;
                }
                vertices.push_back(v);
            }
            runs.back().vertexCount += 6;
        }
    }
}

}  // namespace pg
