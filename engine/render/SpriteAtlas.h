#pragma once
// Several sprite textures packed into one, so an interface that goes from panels to icons to
// letters and back draws in one run instead of one a texture change. Each picture sits in a cell
// of its own aligned to 2^kLevels texels, and each of the first kLevels mip levels is made from the
// picture's own level, framed by a border of its edge texels (of its opposite edge when it tiles):
// no texel mixes two pictures, and a sprite drawn from the atlas looks as drawn from its own
// texture (exactly for sides that halve evenly down to kLevels). Sprites drawn smaller than that
// level wants take the last one.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/SpriteBatch.h"
#include "engine/render/Textures.h"
#include "engine/ui/RectTransform.h"

namespace pg {

class SpriteAtlas {
public:
    static constexpr const char* kTexture = "sprite-atlas";
    static constexpr int kLevels = 4;              // mip levels below the full size that are kept
    static constexpr int kBorder = 1 << kLevels;   // texels around each picture
    static constexpr int kMaxSide = 2048;          // of a picture taken in

    struct Entry {
        std::string name;
        int x = 0, y = 0, width = 0, height = 0;  // the picture's texels in the atlas
    };

    // Puts a picture in under `name`, replacing one of that name, and packs the atlas again.
    // False (and nothing changes) for an empty or damaged picture or one over kMaxSide a side.
    // A picture white throughout is kept as its alpha alone (a quarter of the memory; the
    // interface's pictures and the font all are), any other as it was given.
    bool Set(const std::string& name, std::shared_ptr<const TextureImage> image);
    bool Remove(const std::string& name);
    const Entry* Find(const std::string& name) const;
    // The picture as it was put in (for a sprite that tiles, which needs a texture of its own);
    // one kept as its alpha is made again, the same texels.
    std::shared_ptr<const TextureImage> Source(const std::string& name) const;
    bool Empty() const { return items_.empty(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Changes with every Set and Remove: the uploaded texture is out of date.
    unsigned long Version() const { return version_; }

    // The packed texture with its kLevels mip levels, made on call (the atlas keeps only the pictures).
    TextureImage Compose() const;

    // The batch's quads from `fromVertex` on, in its order, with the texture coordinates of those
    // whose texture is in the atlas moved into it, in runs of one texture each. A quad that
    // samples outside its texture's 0..1 (it tiles) keeps its own texture. Quads wholly inside
    // one of `hidden` (what is drawn opaque over them later: a mini-map) are left out.
    void Place(const SpriteBatch& batch, int fromVertex, std::vector<SpriteVertex>& vertices,
               std::vector<SpriteBatch::Run>& runs, const std::vector<Rect>& hidden = {}) const;

private:
    struct Item {
        Entry entry;
        std::shared_ptr<const TextureImage> image;  // null when kept as `alpha`
        std::vector<uint8_t> alpha;                 // a white picture's alpha, a byte a texel
        bool repeat = false;
        std::vector<uint8_t> Rgba() const;
    };
    void Pack();
    std::vector<Item> items_;
    int width_ = 0, height_ = 0;
    unsigned long version_ = 0;
};

}  // namespace pg
