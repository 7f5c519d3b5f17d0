/*
 * Keeps one canvas tree in step with an optional card: the first card builds the tree, and later
 * calls switch it on or off and rewrite its caption. Pressing the close button just runs the
 * callback, so the layer stays up until Show is called with no card. A null root makes the next
 * card build the tree again.
 */
#include "engine/services/AdCardLayer.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"

namespace pg::ads {

AdCardLayer::AdCardLayer(std::function<void()> onClose) : onClose_(std::move(onClose)) {}

AdCardLayer::~AdCardLayer() {
    // A layer that has not shown a card has no root, and without an engine there is nothing to
    // destroy it through.
    if (SceneObject* r = root_.Get(); r && Engine::Exists()) SceneObject::Destroy(r);
}

std::string AdCardLayer::Caption(const AdCard& card) {
    if (card.Closable()) return "Advert";
    // Rounding up keeps the count from reading 0 while the card is still not closable: 2.1 gives 3
    // and 0.2 gives 1.
    return "Advert \xC2\xB7 close in " + std::to_string(static_cast<int>(std::ceil(card.closeIn))) + " s";
}

// With no active scene root_ stays null, so the next Show with a card tries again.
void AdCardLayer::Build() {
    Scene* scene = Engine::Exists() ? Engine::Get().ActiveScene() : nullptr;
    if (!scene) return;
    SceneObject* root = CreateCanvas(*scene, "AdCard", Canvas::kModalOrder);
    if (!root) return;

    // The canvas itself is the dimmer that takes every pointer.
    root->AddComponent<Image>(Color{0.08f, 0.09f, 0.12f, 0.97f});

    SceneObject* panel = CreateUiObject(*scene, root, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {760, 360});
    panel->AddComponent<Image>(Color{0.95f, 0.6f, 0.1f, 1}, "rounded");
    SceneObject* caption = CreateUiObject(*scene, panel, "Caption", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {720, 120});
    Text* text = caption->AddComponent<Text>("", 54);
    text->raycastTarget = false;

    SceneObject* close = CreateUiObject(*scene, root, "AdClose", {1, 1}, {1, 1}, {-24, -24}, {88, 88});
    close->AddComponent<Image>(Color{1, 1, 1, 0.92f}, "circle");
    // The listener captures this, so no press may arrive once the layer is gone.
    close->AddComponent<Button>()->onClick.AddListener([this] {
        if (onClose_) onClose_();
    });
    SceneObject* cross = CreateUiObject(*scene, close, "Cross", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {52, 52});
    // The cross covers the middle of the button, so it lets the pointer through to the circle
    // below.
    cross->AddComponent<Image>(Color{0.1f, 0.1f, 0.1f, 1}, "cross")->raycastTarget = false;
    // Built whole first: only a finished tree moves to the kept scene.
    SceneManager::DontDestroyOnLoad(root);

    root_ = root;
    close_ = close;
    caption_ = text;
}

void AdCardLayer::Show(const std::optional<AdCard>& card) {
    if (!card) {
        if (SceneObject* r = root_.Get(); r && r->ActiveSelf()) r->SetActive(false);
        return;
    }
    if (!root_.Get()) Build();
    SceneObject* root = root_.Get();
    if (!root) return;
    if (!root->ActiveSelf()) root->SetActive(true);
    if (Text* t = caption_.Get()) t->text = Caption(*card);
    if (SceneObject* c = close_.Get(); c && c->ActiveSelf() != card->Closable()) c->SetActive(card->Closable());
}

}  // namespace pg::ads
