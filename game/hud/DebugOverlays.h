#pragma once
// Development aids a scene may carry: the frame-time overlay, a click marker, the world point
// under the pointer, and a collision renamer.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/SceneObject.h"

namespace pg {

class FPSDisplay : public Behaviour {
    PG_COMPONENT(FPSDisplay)
public:
    float deltaTime = 0;
    // F3 shows and hides the label; it starts hidden. The smoothing runs either way.
    bool shown = false;
    // The label for a smoothed frame time; a time of 0 (paused long enough) reads "0.0 ms (- fps)".
    static std::string Label(float smoothedDelta);
    void OnFrame() override;
    void OnOverlay() override;
};

// Every scene's step: one frame-rate display for the whole run, kept across loads, so what F3
// chose holds from scene to scene.
void BuildFrameRateDisplay(Scene& s);

class Cursors : public Behaviour {
    PG_COMPONENT(Cursors)
public:
    // Makes the marker copy under `parent` (nullptr: a root) at a world position.
    using Maker = std::function<SceneObject*(Scene&, Vec3)>;
    Maker PointofI;
    int made = 0;
    void OnFrame() override;
};

class mouse : public Behaviour {
    PG_COMPONENT(mouse)
public:
    static inline Vec3 mousepos{};
    // Casts from the main camera; without one nothing happens.
    void OnFrame() override;
};

class test : public Behaviour {
    PG_COMPONENT(test)
public:
    void OnCollisionEnter(const Collision& c) override;
};

}  // namespace pg
