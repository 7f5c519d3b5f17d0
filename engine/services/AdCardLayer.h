#pragma once
// The advert card as an interface layer: a modal canvas over everything else, rebuilt each frame
// from the card the networks report. A full-screen dimmer takes every pointer while it shows; its
// close button "AdClose" appears once the advert can be closed.
#include <functional>
#include <optional>

#include "engine/core/SceneObject.h"
#include "engine/services/Admob.h"

namespace pg {
class Text;
}

namespace pg::ads {

class AdCardLayer {
public:
    explicit AdCardLayer(std::function<void()> onClose);
    ~AdCardLayer();
    AdCardLayer(const AdCardLayer&) = delete;
    AdCardLayer& operator=(const AdCardLayer&) = delete;

    // Shows the card as given, or hides the layer for none. Builds it on first need, in the
    // active scene, kept across loads from then on.
    void Show(const std::optional<AdCard>& card);
    // What the card says: "Advert · close in 3 s", then "Advert" once it can be closed.
    static std::string Caption(const AdCard& card);

private:
    void Build();
    std::function<void()> onClose_;
    Ref<SceneObject> root_;
    Ref<SceneObject> close_;
    Ref<Text> caption_;
};

}  // namespace pg::ads
