/*
 * Draws one frame's interface by walking the layer list in order, so later layers land over
 * earlier ones in the sprite batch. Build asks for the font atlas first, because AddText draws
 * nothing while atlas_ is null. Graphics go through DrawGraphic, which emits image quads itself
 * and hands texts to AddText; overlay labels go to AddText directly, without a transform. The
 * glyph boxes stay with the painter, while the atlas picture lives only as long as somebody holds
 * the pointer FontAtlas returned.
 */
#include "engine/render/UiDraw.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Font.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/UiLayers.h"

namespace pg {

struct UiPainter::Atlas {
    // Handed out: the renderer's sprite atlas keeps its own compact copy, and the painter needs
    // only the glyph boxes and the picture's size.
    std::weak_ptr<const TextureImage> image;
    // The size after trimming. Glyph texture coordinates are divided by it, so it must match the
    // picture handed out.
    int width = 0, height = 0;
    // Indexed by code point minus kFirstChar: 'A' (65) is entry 33.
    stbtt_packedchar chars[kCharCount];
};

// Constructor and destructor are defined here because unique_ptr needs the complete Atlas to
// delete it, and the header only declares that type.
UiPainter::UiPainter() = default;
UiPainter::~UiPainter() = default;

std::shared_ptr<const TextureImage> UiPainter::FontAtlas() {
    if (atlasTried_) return atlas_ ? atlas_->image.lock() : nullptr;
    // Set before any work, so a failed attempt is not repeated each frame.
    atlasTried_ = true;
    const Font& font = Font::Default();
    if (!font.ok() || font.Data().empty()) return nullptr;
    auto a = std::make_unique<Atlas>();
    constexpr int kW = 1024, kH = 512;
    std::vector<unsigned char> alpha(static_cast<size_t>(kW) * kH);
    // The atlas is mipmapped, so glyphs stand apart by kGlyphGap texels: small captions sample
    // a smaller level, where a one-texel gap would blend in the neighbouring letter.
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, alpha.data(), kW, kH, 0, kGlyphGap, nullptr)) return nullptr;
    int fitted = stbtt_PackFontRange(&pack, font.Data().data(), 0, kBakeSize, kFirstChar, kCharCount, a->chars);
    stbtt_PackEnd(&pack);
    if (!fitted) return nullptr;  // nothing fitted: a damaged font
    // The glyphs fill the top rows: the atlas ends a gap below the last of them, at a height the
    // mip levels halve evenly (the letters' coordinates are taken against the height kept).
    int used = 0;
    for (const stbtt_packedchar& c : a->chars) used = std::max(used, static_cast<int>(c.y1));
    // Rounds up to a multiple of 16: used = 300 gives (300 + 8 + 15) / 16 * 16 = 320.
    const int height = std::min(kH, (used + kGlyphGap + 15) / 16 * 16);
    // Rows are stored one after another, kW bytes each, so shrinking drops only the unused rows at
    // the end.
    alpha.resize(static_cast<size_t>(kW) * height);
    auto image = std::make_shared<TextureImage>();
    image->width = kW;
    image->height = height;
    image->repeat = false;
    image->rgba.resize(alpha.size() * 4);
    // White texels with the glyph's coverage as alpha let the colour given to each quad tint the
    // text.
    for (size_t i = 0; i < alpha.size(); ++i) {
        image->rgba[i * 4] = image->rgba[i * 4 + 1] = image->rgba[i * 4 + 2] = 255;
        image->rgba[i * 4 + 3] = alpha[i];
    }
    a->image = image;
    a->width = image->width;
    a->height = image->height;
    // Stored last, so a non-null atlas_ means the boxes and size are complete.
    atlas_ = std::move(a);
    return image;
}

void UiPainter::AddText(SpriteBatch& batch, const std::string& text, float size, TextAnchor alignment, Rect local,
                        const Transform* t, Color color) {
    // Written as !(size > 0) so that NaN is refused too; isfinite then refuses infinity.
    if (!atlas_ || text.empty() || !(size > 0) || !std::isfinite(size)) return;
    const Font& font = Font::Default();
    const float k = size / kBakeSize;
    // Lines as the toolkit measures them, aligned inside the rectangle.
    std::vector<std::string> lines;
    size_t start = 0;
    // The piece after the last newline is kept even when empty, so "a\n" makes two lines.
    while (true) {
        size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    const float lineH = font.LineHeight(size);
    const float blockH = font.Measure(text, size).height;
    // Relies on TextAnchor counting row by row from the upper left: value 5 gives col 2, row 1,
    // which is right-aligned in the middle row.
    int a = static_cast<int>(alignment), col = a % 3, row = a / 3;
    // Here y grows upward. For the middle row, a 40-high block in a 100-high rectangle at y = 0
    // has its top at 70, leaving 30 above and below.
    float top = row == 0 ? local.y + local.height : row == 1 ? local.y + (local.height + blockH) * 0.5f : local.y + blockH;
    float baseline = top - font.Ascent(size);
    const float W = static_cast<float>(atlas_->width), H = static_cast<float>(atlas_->height);
    for (const std::string& line : lines) {
        float width = font.LineWidth(line, size);
        float pen = col == 0 ? local.x : col == 1 ? local.x + (local.width - width) * 0.5f : local.x + local.width - width;
        for (uint32_t cp : Font::DecodeUtf8(line)) {
            // Characters outside the baked range are drawn as '?', entry 31, so the index never
            // leaves the array.
            int index = static_cast<int>(cp) - kFirstChar;
            if (index < 0 || index >= kCharCount) index = '?' - kFirstChar;
            // Starts from zero for each glyph, so x comes back as that glyph's advance in baked
            // pixels; k scales it for the pen.
            float x = 0, y = 0;
            stbtt_aligned_quad q;
            stbtt_GetPackedQuad(atlas_->chars, static_cast<int>(W), static_cast<int>(H), index, &x, &y, &q, 1);
            // An empty box, such as a space's, makes no quad, but the pen still moves on.
            if (q.x1 > q.x0 && q.y1 > q.y0) {
                // The glyph box measures y downward from the baseline, hence the subtraction.
                // Corners run from the lower left, counterclockwise, and the lower edge therefore
                // takes t1.
                Vec3 c[4] = {{pen + q.x0 * k, baseline - q.y1 * k, 0}, {pen + q.x1 * k, baseline - q.y1 * k, 0},
                             {pen + q.x1 * k, baseline - q.y0 * k, 0}, {pen + q.x0 * k, baseline - q.y0 * k, 0}};
                if (t)
                    for (auto& p : c) p = t->TransformPoint(p);
                batch.Quad(kFontTexture, c, {q.s0, q.t1}, {q.s1, q.t0}, color);
            }
            pen += x * k;
        }
        baseline -= lineH;
    }
}

void UiPainter::DrawGraphic(SpriteBatch& batch, const Graphic& g) {
    const Button* button = g.Owner().GetComponent<Button>();
    Color c = g.DrawColor();
    // Tested before the pressed state, so a disabled button never gets the pressed look as well.
    if (button && !button->IsInteractable()) {
        c = {c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a * 0.5f};
    } else if (button && button->IsPressed()) {
        c = {c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, c.a};  // the pressed look
    }
    RectTransform* rt = g.GetRect();
    if (auto* img = dynamic_cast<const Image*>(&g)) {
        std::string tex = img->sprite.empty() ? "white" : std::string(Textures::kSpritePrefix) + img->sprite;
        Rect r = rt->LocalRect();
        Vec2 uv1{1, 1};
        if (img->type == ImageType::Filled) {
            // A fill amount that is not finite counts as empty, since clamp would let NaN through.
            float f = std::isfinite(img->fillAmount) ? std::clamp(img->fillAmount, 0.0f, 1.0f) : 0.0f;
            if (f <= 0) return;
            // Width and u shrink together, so the picture is cropped from the right and not
            // squeezed: 200 wide at 0.25 draws 50 units showing its left quarter.
            r.width *= f;
            uv1.x = f;
        }
        const Transform& t = g.GetTransform();
        auto quad = [&](float x0, float y0, float x1, float y1, Vec2 a, Vec2 b) {
            Vec3 corners[4] = {t.TransformPoint({x0, y0, 0}), t.TransformPoint({x1, y0, 0}), t.TransformPoint({x1, y1, 0}),
                               t.TransformPoint({x0, y1, 0})};
            batch.Quad(tex, corners, a, b, c);
        };
        if (img->sprite == "rounded" && img->type == ImageType::Simple) {
            // Nine slices: the corners keep their round shape however the rectangle is stretched.
            constexpr float kUv = 0.2f;
            // One border for both directions keeps the corners square: a 200 by 50 rectangle gets
            // b = 10, with columns cut at 0, 10, 190 and 200 from its left edge. The texture is
            // cut at 0.2 and 0.8.
            const float b = std::min(r.width, r.height) * kUv;
            const float xs[4] = {r.x, r.x + b, r.x + r.width - b, r.x + r.width};
            const float ys[4] = {r.y, r.y + b, r.y + r.height - b, r.y + r.height};
            const float us[4] = {0, kUv, 1 - kUv, 1};
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) quad(xs[i], ys[j], xs[i + 1], ys[j + 1], {us[i], us[j]}, {us[i + 1], us[j + 1]});
        } else {
            quad(r.x, r.y, r.x + r.width, r.y + r.height, {0, 0}, uv1);
        }
    } else if (auto* text = dynamic_cast<const Text*>(&g)) {
        AddText(batch, text->text, text->fontSize, text->alignment, rt->LocalRect(), &g.GetTransform(), c);
    }
}

void UiPainter::Build(ScreenFrame& frame, int, int height) {
    FontAtlas();
    for (const UiLayer& layer : UiLayers::Build()) {
        switch (layer.kind) {
            case UiLayer::Kind::Graphic:
                if (layer.seen) DrawGraphic(frame.Sprites(), *layer.graphic);
                break;
            case UiLayer::Kind::MapView: frame.AddMap(MapViewOf(*layer.map, RectOf(layer.object)->ScreenRect())); break;
            case UiLayer::Kind::OverlayLabel: {
                // The label's y is flipped to the bottom-up screen: in a 720-high window, a label
                // 30 high at y = 10 gets its lower edge at 680.
                const OverlayLabel& l = Overlay::Labels()[static_cast<size_t>(layer.label)];
                // Overlay rectangles are measured from the window's top edge.
                Rect r{l.rect.x, static_cast<float>(height) - l.rect.y - l.rect.height, l.rect.width, l.rect.height};
                AddText(frame.Sprites(), l.text, static_cast<float>(l.style.fontSize), l.style.alignment, r, nullptr,
                        l.style.textColor);
                break;
            }
        }
    }
}

}  // namespace pg
