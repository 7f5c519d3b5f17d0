#pragma once
// PNG files of frames, through stb.
#include <cstdint>
#include <string>
#include <vector>

namespace pg {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom

    // Colour at (x, y), y from the top; the four bytes of the pixel.
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// `bottomUp` rows as GL reads them. Alpha is written as 255: the frame is opaque.
bool WritePng(const std::string& file, int width, int height, const uint8_t* bottomUpRgba, std::string& error);
bool ReadPng(const std::string& file, RgbaImage& out, std::string& error);

}  // namespace pg
