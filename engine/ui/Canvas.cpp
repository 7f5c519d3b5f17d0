/*
 * Scales interfaces from a reference resolution to the window, keeps track of the enabled canvases
 * and works out what canvas groups do to the objects under them. Canvases enter a shared list when
 * enabled and leave it when disabled or destroyed; Active returns a filtered, sorted copy. The
 * group functions walk from an object up through its parents, and the two Create functions build
 * objects that already have a rect transform.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/ui/Screen.h"

namespace pg {
namespace {
std::vector<Canvas*>& Listed() {
    static std::vector<Canvas*> v;
    return v;
}
}  // namespace

float Canvas::ScaleFactor() const {
    float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    float m = mathf::Clamp01(matchWidthOrHeight);
    // Blend in log space so halving one side and doubling the other cancel out.
    float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
    // With a 1280x720 reference, a 2560x720 window and match 0.5, lw is 1 and lh is 0, so f is
    // 2^0.5, about 1.41, and Size gives roughly 1810x509.
    float f = std::exp2(lw + (lh - lw) * m);
    // A window side of zero makes a logarithm infinite and f NaN or 0; falling back to 1 keeps
    // Size from dividing by it.
    return std::isfinite(f) && f > 0 ? f : 1.0f;
}

Vec2 Canvas::Size() const {
    float f = ScaleFactor();
    return {static_cast<float>(Screen::Width()) / f, static_cast<float>(Screen::Height()) / f};
}

void Canvas::OnCreate() { RectOf(&Owner()); }

void Canvas::OnEnable() {
    if (!listed_) Listed().push_back(this);
    listed_ = true;
}

void Canvas::OnDisable() {
    std::erase(Listed(), this);
    listed_ = false;
}

void Canvas::OnDestroy() {
    // The list holds raw pointers, so a destroyed canvas must not stay in it. Erasing one that
    // OnDisable already removed does nothing.
    std::erase(Listed(), this);
    listed_ = false;
}

std::vector<Canvas*> Canvas::Active() {
    std::vector<Canvas*> out;
    for (Canvas* c : Listed())
        if (c->IsLive()) out.push_back(c);
    // Equal orders keep their order in the list, which is the order of enabling: a canvas switched
    // off and on again comes after its equals.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

float EffectiveAlpha(const SceneObject& obj) {
    float a = 1.0f;
    // Groups multiply, so 0.5 inside 0.5 gives 0.25. An alpha that is NaN or infinite counts as 0
    // and hides the part.
    for (const Transform* t = &obj.transform; t; t = t->Parent())
        for (auto* g : t->Owner().GetComponents<CanvasGroup>())
            if (g->Enabled()) a *= mathf::Clamp01(std::isfinite(g->alpha) ? g->alpha : 0.0f);
    return a;
}

bool GroupsBlockRaycasts(const SceneObject& obj) {
    // One enabled group that does not block is enough, and a group further down cannot turn
    // blocking back on.
    for (const Transform* t = &obj.transform; t; t = t->Parent())
        for (auto* g : t->Owner().GetComponents<CanvasGroup>())
            if (g->Enabled() && !g->blocksRaycasts) return false;
    return true;
}

bool GroupsInteractable(const SceneObject& obj) {
    for (const Transform* t = &obj.transform; t; t = t->Parent())
        for (auto* g : t->Owner().GetComponents<CanvasGroup>())
            if (g->Enabled() && !g->interactable) return false;
    return true;
}

SceneObject* CreateCanvas(Scene& scene, const std::string& name, int sortingOrder) {
    SceneObject* o = scene.Create(name);
    o->SetLayer(5);
    RectTransform* r = o->AddComponent<RectTransform>();
    r->SetPivot({0, 0});
    Canvas* c = o->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    return o;
}

SceneObject* CreateUiObject(Scene& scene, SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pivot,
                            Vec2 anchoredPosition, Vec2 size) {
    SceneObject* o = scene.Create(name, parent);
    o->SetLayer(5);
    o->AddComponent<RectTransform>()->Place(anchor, pivot, anchoredPosition, size);
    return o;
}

}  // namespace pg
