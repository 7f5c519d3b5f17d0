#pragma once
// Textures generated at start-up, by name: no image files ship with the game. Each is made on
// first use, the same on every run, and kept (an interface sprite only while it is held: the
// sprite atlas keeps its own copy).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

namespace pg {

struct TextureImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows bottom to top, 4 bytes a pixel
    // Wraps when sampled outside 0..1 (tracks, water); clamps otherwise (particle sprites).
    bool repeat = true;
    // The mip levels below the full size, each half the one before, when the picture makes its
    // own (an atlas keeps its pictures apart so); when empty the renderer makes all of them.
    std::vector<std::vector<uint8_t>> mips;

    Color Pixel(int x, int y) const;
    // Every texel of every level white (any alpha): the picture is its alpha alone.
    bool WhiteThroughout() const;
    // The fourth byte of each texel.
    static std::vector<uint8_t> AlphaOf(const std::vector<uint8_t>& rgba);
};

class Textures {
public:
    // "white", "checker", "noise", "grass", "sand", "dirt", "stones", "tracks", "chain", "water",
    // "road", "gradient", "particle". Unknown names give nullptr (and one log line per name).
    static std::shared_ptr<const TextureImage> Get(const std::string& name);
    static bool Exists(const std::string& name);
    static const std::vector<std::string>& Names();

    // Interface sprites (Image::sprite) live under "sprite:NAME": "sprite:circle", "sprite:pedal"...
    static constexpr const char* kSpritePrefix = "sprite:";
    static std::vector<std::string> SpriteNames();
};

}  // namespace pg
