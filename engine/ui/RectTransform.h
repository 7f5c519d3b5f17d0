#pragma once
// Rectangle layout for interface objects. The rectangle is placed in its parent's rectangle by
// anchors (fractions of the parent), a pivot (fraction of itself), an anchored position (pivot's
// offset from the anchor point) and a size delta (size beyond the anchors' span). Scale and
// rotation are the object's own transform; its local position is the pivot's place relative to
// the parent's pivot, kept in step with the anchored position both ways, so moving the local
// position (a tween) moves the anchored position too.
//
// Interface world units are screen pixels: origin bottom-left, y up (see Canvas).
#include <array>

#include "engine/core/SceneObject.h"

namespace pg {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: minimum corner
    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + width, y + height}; }
    Vec2 Size() const { return {width, height}; }
    Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    // Shares some area with the other rectangle (touching edges do not count).
    bool Overlaps(const Rect& o) const { return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height; }
    constexpr bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
    PG_COMPONENT(RectTransform)
public:
    RectTransform() = default;

    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    Vec2 Pivot() const { return pivot_; }
    Vec2 AnchoredPosition() const;
    Vec2 SizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vec2 v) { Sync(); anchorMin_ = v; Sync(); }
    void SetAnchorMax(Vec2 v) { Sync(); anchorMax_ = v; Sync(); }
    // Both anchors at one point of the parent.
    void SetAnchors(Vec2 min, Vec2 max) { Sync(); anchorMin_ = min; anchorMax_ = max; Sync(); }
    // Keeps the anchored position: the rectangle moves around its new pivot.
    void SetPivot(Vec2 v) { Sync(); pivot_ = v; Sync(); }
    void SetAnchoredPosition(Vec2 p);
    void SetSizeDelta(Vec2 s) { Sync(); sizeDelta_ = s; Sync(); }
    // Sets the size delta so the rectangle has this size whatever the anchors' span.
    void SetSize(Vec2 size);

    // One call for the usual fixed-size element: anchors at one point, pivot, position, size.
    void Place(Vec2 anchor, Vec2 pivot, Vec2 anchoredPosition, Vec2 size);
    // Fills the parent, with an inset on each side.
    void Stretch(float inset = 0.0f);

    // The rectangle in local space (the pivot at the origin).
    Rect LocalRect() const;
    // Corners in world (screen) space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> GetWorldCorners() const;
    // Axis-aligned bounds of the world corners.
    Rect ScreenRect() const;
    Vec2 ScreenCenter() const;
    // True when the screen point falls inside the (possibly rotated) rectangle.
    bool ContainsScreenPoint(Vec2 p) const;
    // Screen point to local space of this rectangle (pivot at origin).
    Vec2 ScreenToLocal(Vec2 screen) const;

    // The nearest rectangle transform above this one, or nullptr at a canvas root.
    RectTransform* ParentRect() const;

    // Brings the transform's local position in line with the layout. Called by every getter;
    // public for the renderer, which reads the transform after it. When this rectangle has
    // changed since it was last laid out (its own settings, its parent's, or the window's size
    // at a canvas root), the rectangles below it are laid out again too.
    void Sync() const;

private:
    Vec2 AnchorReference() const;  // pivot's place for an anchored position of 0, in parent space
    void SyncChildrenIfChanged() const;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    mutable Vec2 anchoredPosition_{};
    mutable Vec3 written_{};
    mutable bool hasWritten_ = false;
    mutable Rect laidOut_{};  // LocalRect when the children were last laid out
    mutable bool hasLaidOut_ = false;
};

// The rect transform of an object, added when missing.
RectTransform* RectOf(SceneObject* obj);

}  // namespace pg
