#pragma once
// Value tweens of the current engine, run once per frame (after the late frame). Each tween belongs
// to an object; a new tween of the same kind on the same object replaces the one running.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace pg {

class Text;

enum class Ease {
    Linear,
    InCubic,  // p^3
    OutExpo,  // 1 - 2^(-10 p)
};

float Evaluate(Ease ease, float p);

enum class TweenKind { MoveLocal, FadeText };

struct TweenSettings {
    float duration = 1.0f;
    Ease ease = Ease::Linear;
    // Real time runs on while the game is paused.
    bool realTime = false;
};

class Tween {
public:
    using Id = uint64_t;
    // Brings the object's local position to `target`.
    static Id MoveLocal(SceneObject* obj, Vec3 target, TweenSettings s);
    // Brings the alpha of the text's own colour (not its children's) to `alpha`.
    static Id FadeText(Text* text, float alpha, TweenSettings s);
    static void Kill(Id id);
    // Stops every tween on the object.
    static void KillAll(const SceneObject* obj);
    static bool IsRunning(Id id);
    static size_t RunningCount();
    // Advances every tween by this frame's time; the engine does it each frame.
    static void Advance(float scaledDelta, float unscaledDelta);
};

}  // namespace pg
