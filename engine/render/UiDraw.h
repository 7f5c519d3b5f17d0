#pragma once
// Turns the interface's layer list (UiLayers) into screen sprites and map views, in its order:
// images and texts (a pressed button darker, a disabled one dimmed), the mini-maps where their
// canvas has them, the immediate-mode overlay's labels. Texts use a stb_truetype atlas of the
// interface font, laid out with the same metrics the toolkit measures with.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Textures.h"
#include "engine/render/SceneView.h"
#include "engine/render/SpriteBatch.h"
#include "engine/ui/Graphic.h"

namespace pg {

class UiPainter {
public:
    static constexpr const char* kFontTexture = "ui-font";
    static constexpr float kBakeSize = 48.0f;
    static constexpr int kFirstChar = 32, kCharCount = 224;  // printable Latin-1
    static constexpr int kGlyphGap = 8;                       // texels between glyphs in the atlas

    UiPainter();
    ~UiPainter();
    // The font atlas, made on first call; nullptr when the font did not load (texts are skipped).
    // The painter keeps only its glyph boxes: later calls give the picture while someone else
    // still holds it, nullptr after (texts still draw from the copy the renderer was given).
    std::shared_ptr<const TextureImage> FontAtlas();

    void Build(ScreenFrame& frame, int width, int height);
    // One block of text in a rectangle of `t`'s local space (or of the screen when t is null).
    void AddText(SpriteBatch& batch, const std::string& text, float size, TextAnchor alignment, Rect local,
                 const Transform* t, Color color);

private:
    struct Atlas;
    void DrawGraphic(SpriteBatch& batch, const Graphic& g);
    std::unique_ptr<Atlas> atlas_;
    bool atlasTried_ = false;
};

}  // namespace pg
