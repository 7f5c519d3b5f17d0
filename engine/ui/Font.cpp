/*
 * Loads a TrueType file into memory and measures UTF-8 text with it. The constructor either sets
 * ok_ or leaves an error text and a null impl_. The measuring methods test ok_ before they touch
 * impl_ and otherwise answer with fixed shares of the pixel size. Measure splits a text into lines
 * and builds on the other measures, so it works the same way in both modes.
 */
#include "engine/ui/Font.h"

#include <filesystem>
#include <fstream>

#include <stb_truetype.h>

#include "engine/core/Log.h"

namespace pg {

struct Font::Impl {
    // Points into data_ instead of holding a copy, so those bytes must stay unchanged for as long
    // as impl_ lives.
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
};

Font::Font(const std::string& path) {
    // Read at its own size: read byte by byte, the buffer would grow past it by up to a half.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (!ec && in) {
        data_.resize(static_cast<size_t>(size));
        in.read(reinterpret_cast<char*>(data_.data()), static_cast<std::streamsize>(size));
    }
    if (ec || !in) {
        data_.clear();
        error_ = "cannot read font " + path;
        return;
    }
    impl_ = new Impl;
    // An empty file reads without error and is turned away here, before the parser looks at any
    // byte.
    int offset = data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(data_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl_->info, data_.data(), offset)) {
        error_ = "font " + path + " is damaged or not a TrueType font";
        delete impl_;
        impl_ = nullptr;
        return;
    }
    stbtt_GetFontVMetrics(&impl_->info, &impl_->ascent, &impl_->descent, &impl_->lineGap);
    // Scaling divides the pixel size by ascent minus descent, so a zero or negative span can't be
    // used.
    if (impl_->ascent - impl_->descent <= 0) {
        error_ = "font " + path + " has no usable metrics";
        delete impl_;
        impl_ = nullptr;
        return;
    }
    ok_ = true;
}

Font::~Font() { delete impl_; }

const Font& Font::Default() {
    static Font font(kDefaultPath);
    static bool reported = false;
    if (!font.ok() && !reported) {
        reported = true;
        Log::Warn(font.Error() + "; texts are measured with a fixed-width fallback");
    }
    return font;
}

std::vector<uint32_t> Font::DecodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or
        // an invalid lead.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            out.push_back(0xFFFD);  // a broken byte reads as the replacement mark
            ++i;
            continue;
        }
        // Strips the length bits: for C3 A9, n is 2 and the mask 0x1F, so 3 shifted left by 6 plus
        // 0x29 gives U+00E9.
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        bool bad = false;
        for (int k = 1; k < n; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) bad = true;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (bad) {
            out.push_back(0xFFFD);
            // Skips just the lead byte, so a valid character inside or after the broken sequence
            // is still read.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += n;
    }
    return out;
}

float Font::LineWidth(const std::string& utf8, float px) const {
    auto cps = DecodeUtf8(utf8);
    if (!ok_) return 0.6f * px * static_cast<float>(cps.size());
    float scale = stbtt_ScaleForPixelHeight(&impl_->info, px);
    float w = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(cps[i]), &adv, &lsb);
        w += adv * scale;
        if (i + 1 < cps.size())
            w += stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(cps[i]), static_cast<int>(cps[i + 1])) * scale;
    }
    return w;
}

float Font::Ascent(float px) const {
    if (!ok_) return 0.8f * px;
    return impl_->ascent * stbtt_ScaleForPixelHeight(&impl_->info, px);
}

float Font::Descent(float px) const {
    if (!ok_) return -0.2f * px;
    return impl_->descent * stbtt_ScaleForPixelHeight(&impl_->info, px);
}

float Font::LineHeight(float px) const {
    if (!ok_) return 1.2f * px;
    return (impl_->ascent - impl_->descent + impl_->lineGap) * stbtt_ScaleForPixelHeight(&impl_->info, px);
}

Font::Extent Font::Measure(const std::string& utf8, float px) const {
    Extent e;
    if (utf8.empty()) return e;
    size_t start = 0;
    int lines = 0;
    while (true) {
        size_t nl = utf8.find('\n', start);
        std::string line = utf8.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        e.width = std::max(e.width, LineWidth(line, px));
        ++lines;
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    // The first line takes ascent to descent, each further one a full baseline step: two fallback
    // lines at 20 px give 20 + 24 = 44. A trailing newline counts as one more, empty line.
    e.height = (Ascent(px) - Descent(px)) + (lines - 1) * LineHeight(px);
    return e;
}

}  // namespace pg
