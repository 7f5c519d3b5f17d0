#pragma once
// Turns the interface into screen sprites: every active canvas in its order, each object's images
// and texts depth first (a pressed button darker, a disabled one dimmed), then the immediate-mode
// overlay's labels and, over everything, the advert card. Texts use a stb_truetype atlas of the
// interface font, laid out with the same metrics the toolkit measures with.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Textures.h"
#include "engine/render/gl/SpriteBatch.h"
#include "engine/ui/Graphic.h"

namespace pg {

class UiPainter {
public:
    static constexpr const char* kFontTexture = "ui-font";
    static constexpr float kBakeSize = 48.0f;
    static constexpr int kFirstChar = 32, kCharCount = 224;  // printable Latin-1

    UiPainter();
    ~UiPainter();
    // The font atlas, made on first call; nullptr when the font did not load (texts are skipped).
    const TextureImage* FontAtlas();

    void Build(SpriteBatch& batch, int width, int height);
    // One block of text in a rectangle of `t`'s local space (or of the screen when t is null).
    void AddText(SpriteBatch& batch, const std::string& text, float size, TextAnchor alignment, Rect local,
                 const Transform* t, Color color);

    // Where the advert card's close button is, in screen pixels (origin bottom-left).
    static Rect AdCloseRect(int width, int height);

private:
    struct Atlas;
    void DrawObject(SpriteBatch& batch, const SceneObject& obj);
    std::unique_ptr<Atlas> atlas_;
    bool atlasTried_ = false;
};

}  // namespace pg
