#pragma once
// The interface font (DejaVu Sans) read with stb_truetype. Text layout and hit areas are measured
// here with the same metrics the renderer draws with.
#include <string>
#include <vector>

namespace pg {

class Font {
public:
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // The shared default font; loaded on first use. When the file is missing or damaged the
    // font reports it once in the log and measures with a fixed-width fallback.
    static const Font& Default();
    // Loads a font from a file; ok() tells whether it worked.
    explicit Font(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool ok() const { return ok_; }
    const std::string& Error() const { return error_; }

    // Width in pixels of one line of UTF-8 text at this pixel size (ascent to descent).
    float LineWidth(const std::string& utf8, float pixelSize) const;
    // Distance between baselines at this size.
    float LineHeight(float pixelSize) const;
    float Ascent(float pixelSize) const;
    float Descent(float pixelSize) const;  // negative: below the baseline
    // Width of the widest line and the height of all lines ('\n' separates lines).
    struct Extent {
        float width = 0, height = 0;
    };
    Extent Measure(const std::string& utf8, float pixelSize) const;

    // Raw file bytes, for a renderer that rasterises with the same font.
    const std::vector<unsigned char>& Data() const { return data_; }

    static std::vector<uint32_t> DecodeUtf8(const std::string& s);

private:
    struct Impl;
    Impl* impl_ = nullptr;
    std::vector<unsigned char> data_;
    bool ok_ = false;
    std::string error_;
};

}  // namespace pg
