#pragma once
// The root of an interface: a screen-space canvas whose world units are screen pixels, origin
// bottom-left, y up. It is laid out at a reference resolution and scaled to the window with a
// factor that blends the width and height ratios (match 0: width only, 1: height only), so a
// layout made for 1280x720 fits a 19.5:9 phone as well.
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"

namespace pg {

class Canvas : public Component {
    PG_COMPONENT(Canvas)
public:
    Vec2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0.5f;
    // Canvases with a higher order draw over, and take the pointer before, lower ones.
    int sortingOrder = 0;
    // From this order up a canvas is a modal layer (the advert card): over the overlay too.
    static constexpr int kModalOrder = 30000;

    float ScaleFactor() const;
    // The canvas size in reference units (window size divided by the scale factor).
    Vec2 Size() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Every enabled canvas on an active object, lowest sorting order first (creation order
    // among equals): the drawing order.
    static std::vector<Canvas*> Active();

private:
    bool listed_ = false;
};

// One alpha for an object and everything under it, and whether that part takes the pointer.
class CanvasGroup : public Component {
    PG_COMPONENT(CanvasGroup)
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// Product of the alphas of every enabled canvas group on the object and above it.
float EffectiveAlpha(const SceneObject& obj);
// False when a canvas group on the object or above it does not block raycasts.
bool GroupsBlockRaycasts(const SceneObject& obj);
bool GroupsInteractable(const SceneObject& obj);

// A screen-space canvas object with a canvas and its rect transform, ready for children.
SceneObject* CreateCanvas(Scene& scene, const std::string& name, int sortingOrder = 0);
// A child interface object with a rect transform placed by `Place`.
SceneObject* CreateUiObject(Scene& scene, SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pivot,
                            Vec2 anchoredPosition, Vec2 size);

}  // namespace pg
