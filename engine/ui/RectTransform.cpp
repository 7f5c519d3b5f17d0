/*
 * Computes rectangles from anchors, pivot and size delta, and keeps each object's transform in
 * step with them. LocalRect works its way up to the root on every call, while Sync places the
 * parents first, then this object, then the rectangles below if this one changed. Setters that
 * alter the layout sync before and after the change, and screen queries sync before they use the
 * transform.
 */
#include "engine/ui/RectTransform.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"

namespace pg {

RectTransform* RectOf(SceneObject* obj) {
    if (!obj) return nullptr;
    if (auto* r = obj->GetComponent<RectTransform>()) return r;
    return obj->AddComponent<RectTransform>();
}

RectTransform* RectTransform::ParentRect() const {
    for (Transform* t = GetTransform().Parent(); t; t = t->Parent())
        if (auto* r = t->Owner().GetComponent<RectTransform>()) return r;
    return nullptr;
}

// A root's rectangle starts at its origin and ignores pivot and size delta. Below it, a parent 400
// wide with anchors 0 to 1 and a size delta of -20 gives a width of 380, and a pivot of 0.5 puts x
// at -190.
Rect RectTransform::LocalRect() const {
    RectTransform* parent = ParentRect();
    Vec2 size;
    if (!parent) {
        if (auto* canvas = GetComponent<Canvas>()) {
            Vec2 s = canvas->Size();
            return {0, 0, s.x, s.y};
        }
        size = {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
        return {0, 0, size.x, size.y};
    }
    Rect p = parent->LocalRect();
    size = {(anchorMax_.x - anchorMin_.x) * p.width + sizeDelta_.x, (anchorMax_.y - anchorMin_.y) * p.height + sizeDelta_.y};
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vec2 RectTransform::AnchorReference() const {
    RectTransform* parent = ParentRect();
    if (!parent) return {};
    Rect p = parent->LocalRect();
    // With stretched anchors the reference lies between them at the pivot's share: anchors 0.25
    // and 0.75 with pivot 0.5 give 0.5.
    float ax = anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x;
    float ay = anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y;
    return {p.x + ax * p.width, p.y + ay * p.height};
}

void RectTransform::Sync() const {
    RectTransform* parent = ParentRect();
    Transform& t = GetTransform();
    if (!parent) {
        if (auto* canvas = GetComponent<Canvas>()) {
            // A root canvas sits at the screen's origin, scaled from reference units to pixels.
            float sf = canvas->ScaleFactor();
            if (t.LocalPosition() != Vec3{}) t.SetLocalPosition({});
            if (t.LocalScale() != Vec3{sf, sf, 1}) t.SetLocalScale({sf, sf, 1});
            if (!(t.LocalRotation() == Quat::Identity())) t.SetLocalRotation(Quat::Identity());
        }
        SyncChildrenIfChanged();
        return;
    }
    // The parent goes first, so that its own transform is current before this one is placed in it.
    parent->Sync();
    Vec2 ref = AnchorReference();
    Vec3 lp = t.LocalPosition();
    // A position other than the last one written means something else moved the transform, so that
    // move is adopted. With a reference of 50 and a written 60, a tween to 75 makes the anchored
    // position 25. Before the first write there is nothing to compare with, and the anchored
    // position wins.
    if (hasWritten_ && lp != written_) anchoredPosition_ = {lp.x - ref.x, lp.y - ref.y};
    Vec3 want{ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, lp.z};
    if (want != lp) t.SetLocalPosition(want);
    written_ = want;
    hasWritten_ = true;
    SyncChildrenIfChanged();
}

namespace {
// The rectangles laid out in `t`'s space: the nearest ones below it on every branch.
void SyncRectsBelow(const Transform& t) {
    for (Transform* c : t.Children()) {
        // Stops at the nearest rectangle, whose own Sync goes further down if it changed.
        if (auto* r = c->Owner().GetComponent<RectTransform>()) r->Sync();
        else SyncRectsBelow(*c);
    }
}
}  // namespace

void RectTransform::SyncChildrenIfChanged() const {
    // Children place themselves in this rectangle, but nothing else tells them it changed: the
    // renderer reads their transforms as they were last written.
    Rect now = LocalRect();
    // A mere move leaves LocalRect the same, and the children follow through the transform
    // hierarchy.
    if (hasLaidOut_ && now == laidOut_) return;
    // Stored before the descent: each child's Sync calls this object's Sync again, which must find
    // the rectangle unchanged or the two would call each other without end.
    laidOut_ = now;
    hasLaidOut_ = true;
    SyncRectsBelow(GetTransform());
}

Vec2 RectTransform::AnchoredPosition() const {
    Sync();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
    // Adopts a pending outside move first; otherwise the Sync below would take that move for the
    // newer one and overwrite p.
    Sync();
    anchoredPosition_ = p;
    Sync();
}

void RectTransform::SetSize(Vec2 size) {
    RectTransform* parent = ParentRect();
    Rect p = parent ? parent->LocalRect() : Rect{};
    // Takes off what the anchors already span: a width of 100 in a parent 400 wide with anchors 0
    // to 1 needs a delta of -300.
    SetSizeDelta({size.x - (anchorMax_.x - anchorMin_.x) * p.width, size.y - (anchorMax_.y - anchorMin_.y) * p.height});
}

void RectTransform::Place(Vec2 anchor, Vec2 pivot, Vec2 anchoredPosition, Vec2 size) {
    Sync();
    anchorMin_ = anchorMax_ = anchor;
    pivot_ = pivot;
    sizeDelta_ = size;
    anchoredPosition_ = anchoredPosition;
    Sync();
}

void RectTransform::Stretch(float inset) {
    Sync();
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    pivot_ = {0.5f, 0.5f};
    // Twice the inset, once for each side: 10 in a parent 400 wide leaves 380.
    sizeDelta_ = {-2 * inset, -2 * inset};
    anchoredPosition_ = {};
    Sync();
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
    Sync();
    Rect r = LocalRect();
    const Transform& t = GetTransform();
    return {t.TransformPoint({r.x, r.y, 0}), t.TransformPoint({r.x, r.y + r.height, 0}),
            t.TransformPoint({r.x + r.width, r.y + r.height, 0}), t.TransformPoint({r.x + r.width, r.y, 0})};
}

Rect RectTransform::ScreenRect() const {
    auto c = GetWorldCorners();
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (auto& p : c) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Vec2 RectTransform::ScreenCenter() const {
    Sync();
    Rect r = LocalRect();
    Vec3 c = GetTransform().TransformPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0});
    return {c.x, c.y};
}

Vec2 RectTransform::ScreenToLocal(Vec2 screen) const {
    Sync();
    Vec3 l = GetTransform().InverseTransformPoint({screen.x, screen.y, 0});
    return {l.x, l.y};
}

bool RectTransform::ContainsScreenPoint(Vec2 p) const {
    Vec3 s = GetTransform().LossyScale();
    // A flattened rectangle has no inverse transform, so it contains no point.
    if (s.x == 0 || s.y == 0) return false;
    Vec2 l = ScreenToLocal(p);
    if (!std::isfinite(l.x) || !std::isfinite(l.y)) return false;
    return LocalRect().Contains(l);
}

}  // namespace pg
