/*
 * Converts between RGBA pixels in memory and PNG files, reporting failure by a false return and a
 * reason in `error`.
 */
#include "engine/render/Png.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>

namespace pg {

bool WritePng(const std::string& file, int width, int height, const uint8_t* bottomUp, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "empty picture";
        return false;
    }
    std::vector<uint8_t> top(static_cast<size_t>(width) * height * 4);
    const size_t row = static_cast<size_t>(width) * 4;
    // Flips the picture, as PNG rows run from the top: output row 0 takes input row height - 1.
    for (int y = 0; y < height; ++y) std::memcpy(&top[y * row], bottomUp + (height - 1 - y) * row, row);
    for (size_t i = 3; i < top.size(); i += 4) top[i] = 255;
    if (!stbi_write_png(file.c_str(), width, height, 4, top.data(), static_cast<int>(row))) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

bool ReadPng(const std::string& file, RgbaImage& out, std::string& error) {
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels gives RGBA whatever the file holds, so the copy below can count on w *
    // h * 4 bytes.
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 4);
    if (!data) {
        error = "cannot read " + file + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace pg
