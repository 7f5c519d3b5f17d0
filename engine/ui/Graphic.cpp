/*
 * Decides whether a graphic is drawn, in what colour, and where a text's block sits in its
 * rectangle, using the RectTransform on the same object and the default font's measures.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/Canvas.h"

namespace pg {

RectTransform* Graphic::GetRect() const { return GetComponent<RectTransform>(); }

bool Graphic::IsVisible() const {
    if (!Enabled() || !Owner().ActiveInHierarchy()) return false;
    // The graphic's own colour isn't tested here, so an image with alpha 0 can still pass and take
    // the pointer.
    if (EffectiveAlpha(Owner()) <= 0.0f) return false;
    RectTransform* r = GetRect();
    if (!r) return false;
    Vec3 s = GetTransform().LossyScale();
    if (s.x == 0 || s.y == 0) return false;
    pg::Rect lr = r->LocalRect();
    if (lr.width <= 0 || lr.height <= 0) return false;
    Canvas* c = Owner().GetComponentInParent<Canvas>();
    return c && c->Enabled();
}

Color Graphic::DrawColor() const {
    Color c = color;
    c.a *= EffectiveAlpha(Owner());
    return c;
}

Font::Extent Text::Preferred() const { return Font::Default().Measure(text, fontSize); }

Rect Text::TextRect() const {
    pg::Rect r = GetRect() ? GetRect()->LocalRect() : pg::Rect{};
    Font::Extent e = Preferred();
    int a = static_cast<int>(alignment);
    // The enum runs row by row, three to a row: LowerRight is 8, which gives column 2 and row 2.
    int col = a % 3, row = a / 3;  // row 0 upper, 2 lower
    float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - e.width) * 0.5f : r.x + r.width - e.width;
    float y = row == 2 ? r.y : row == 1 ? r.y + (r.height - e.height) * 0.5f : r.y + r.height - e.height;
    return {x, y, e.width, e.height};
}

}  // namespace pg
