/*
 * Builds the list of what the interface draws, from bottom to top, and answers which entries lie
 * under a point. Build walks each root canvas depth first through Collect and slots the overlay
 * labels in between; At searches the result backwards, so the topmost hit comes first.
 */
#include "engine/ui/UiLayers.h"

#include <unordered_map>

#include "engine/minimap/MiniMap.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Overlay.h"

namespace pg {
namespace {

using MapDisplays = std::unordered_map<const SceneObject*, const MiniMap*>;

void Collect(SceneObject& o, const MapDisplays& maps, std::vector<UiLayer>& out) {
    // Leaves out the whole subtree, not just this object.
    if (!o.ActiveSelf()) return;
    for (auto& c : o.Components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (!g || !g->IsLive() || !g->IsVisible()) continue;
        UiLayer l;
        l.graphic = g;
        l.object = &o;
        l.blocksPointer = g->raycastTarget && GroupsBlockRaycasts(o);
        auto* text = dynamic_cast<Text*>(g);
        l.seen = g->DrawColor().a > 0 && !(text && text->text.empty());
        // Seeing and blocking are separate: a fully transparent image that takes raycasts is
        // listed for the pointer alone, while a label that takes none is listed as seen.
        if (l.seen || l.blocksPointer) out.push_back(l);
    }
    // The map view lies above the object's own graphics and below its children.
    if (auto it = maps.find(&o); it != maps.end()) {
        RectTransform* r = o.GetComponent<RectTransform>();
        // The renderer skips views too small to draw; so does the pointer.
        if (r && r->ScreenRect().width >= 2 && r->ScreenRect().height >= 2) {
            UiLayer l;
            l.kind = UiLayer::Kind::MapView;
            l.map = it->second;
            l.object = &o;
            l.blocksPointer = true;
            out.push_back(l);
        }
    }
    for (Transform* t : o.transform.Children()) Collect(t->Owner(), maps, out);
}

bool NestedCanvas(const Canvas& c) {
    // Starts at the parent, so that the canvas doesn't find itself.
    const Transform* parent = c.GetTransform().Parent();
    return parent && parent->Owner().GetComponentInParent<Canvas>();
}

}  // namespace

bool UiLayer::Contains(Vec2 p) const {
    RectTransform* r = object ? object->GetComponent<RectTransform>() : nullptr;
    return r && r->ContainsScreenPoint(p);
}

std::vector<UiLayer> UiLayers::Build() {
    MapDisplays maps;
    // If two maps share a display object, emplace keeps the first.
    for (MiniMap* m : MiniMap::Active())
        if (SceneObject* d = m->display.Get()) maps.emplace(d, m);
    std::vector<UiLayer> out;
    bool labels = false;
    auto addLabels = [&] {
        for (size_t i = 0; i < Overlay::Labels().size(); ++i) {
            UiLayer l;
            l.kind = UiLayer::Kind::OverlayLabel;
            l.label = static_cast<int>(i);
            out.push_back(l);
        }
        labels = true;
    };
    for (Canvas* canvas : Canvas::Active()) {
        // A nested canvas is drawn as part of its root.
        if (NestedCanvas(*canvas)) continue;
        // Labels go in once, just before the first canvas of modal order, so that such a canvas
        // covers them.
        if (!labels && canvas->sortingOrder >= Canvas::kModalOrder) addLabels();
        // Adds a missing rectangle and updates the layout, for instance after a window resize,
        // before Collect measures anything.
        RectOf(&canvas->Owner())->Sync();
        Collect(canvas->Owner(), maps, out);
    }
    // With no modal canvas, the labels end up on top of everything.
    if (!labels) addLabels();
    return out;
}

std::vector<UiLayer> UiLayers::At(Vec2 p, bool pointerOnly) {
    std::vector<UiLayer> all = Build(), hits;
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((pointerOnly ? it->blocksPointer : it->seen) && it->Contains(p)) hits.push_back(*it);
    return hits;
}

}  // namespace pg
