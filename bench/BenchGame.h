#pragma once
// Playing the game scene from a benchmark through the same input a player gives: taps on the
// interface and held virtual axes.
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualAxes.h"
#include "engine/ui/RectTransform.h"
#include "game/scenes/Scenes.h"

namespace bench {

constexpr double kFrame = 1.0 / 60;

inline pg::SceneObject* FindActive(pg::SceneObject& o, const std::string& name) {
    if (o.Name() == name && o.ActiveInHierarchy()) return &o;
    for (pg::Transform* c : o.transform.Children())
        if (auto* f = FindActive(c->Owner(), name)) return f;
    return nullptr;
}

// Puts the pointer down on an element and, unless `hold`, lifts it again a frame later. False
// when no such element is shown.
inline bool Tap(pg::Engine& engine, const std::string& name, bool hold = false) {
    for (pg::Scene* s : engine.LoadedScenes())
        for (pg::SceneObject* r : s->Roots())
            if (pg::SceneObject* o = FindActive(*r, name)) {
                pg::InputFeed::SetMousePosition(pg::RectOf(o)->ScreenCenter());
                pg::InputFeed::SetMouseButton(0, true);
                engine.Step(kFrame);
                if (hold) return true;
                pg::InputFeed::SetMouseButton(0, false);
                engine.Step(kFrame);
                return true;
            }
    return false;
}

inline void Seconds(pg::Engine& e, double s) { e.RunFrames(static_cast<int>(s / kFrame), kFrame); }

// What the machine does while a case measures.
enum class Play { Driving, Digging };

// Starts `level` in the game scene, dismisses its objective and sets the machine working: the
// truck's pedal held (driving), or the excavator's base turning with its scoop in the ground
// (digging: every frame digs and paints a new patch). False when a control was not found.
inline bool StartWorking(pg::Engine& engine, int level, Play play) {
    pg::Prefs::SetInt("levelno", level);
    engine.Start(pg::kGameScene);
    engine.RunFrames(10, kFrame);
    if (!Tap(engine, "ObjectiveOk")) return false;
    if (play == Play::Driving) {
        Tap(engine, "SwitchSteer2");
        return Tap(engine, "RacePressed", true);
    }
    Seconds(engine, 1.5);  // the tool controls come a moment after the objective
    Tap(engine, "HelpScreenCross");
    pg::VirtualAxes::Hold("Horizontal1", 1.0f);
    return true;
}

inline void StopWorking() {
    pg::VirtualAxes::Release("Horizontal1");
    pg::InputFeed::Reset();
}

}  // namespace bench
