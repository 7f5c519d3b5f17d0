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
#include "game/vehicle/CarController.h"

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

// Starts `level` in the game scene and dismisses its objective; the machine stands still.
inline bool StartLevel(pg::Engine& engine, int level) {
    pg::Prefs::SetInt("levelno", level);
    engine.Start(pg::kGameScene);
    engine.RunFrames(10, kFrame);
    return Tap(engine, "ObjectiveOk");
}

// What the machine does while a case measures.
enum class Play { Driving, Digging };

// Starts `level` as above and sets the machine working: the truck's pedal held, steering to the
// left (driving), or the excavator's scoop lowered into the ground and its base turning away from
// the parked truck (digging: every frame digs and paints a new patch). False when a control was
// not found.
inline bool StartWorking(pg::Engine& engine, int level, Play play) {
    if (!StartLevel(engine, level)) return false;
    if (play == Play::Driving) {
        Tap(engine, "SwitchSteer2");
        // Round and round to the left, away from the pond, at the pace HoldPace keeps: the
        // truck stays on open ground however long a case runs.
        pg::InputFeed::SetKey(pg::Key::A, true);
        return Tap(engine, "RacePressed", true);
    }
    Seconds(engine, 1.5);  // the tool controls come a moment after the objective
    Tap(engine, "SwitchSteer2");
    Tap(engine, "HelpScreenCross");
    // Big arm down, small arm in: the scoop goes below the ground.
    pg::VirtualAxes::Hold("Vertical1", -1.0f);
    Seconds(engine, 1.4);
    pg::VirtualAxes::Release("Vertical1");
    pg::VirtualAxes::Hold("Vertical", -1.0f);
    Seconds(engine, 2.8);
    pg::VirtualAxes::Release("Vertical");
    pg::VirtualAxes::Hold("Horizontal1", -1.0f);
    return true;
}

// Keeps a driving truck at a walking pace by pressing and lifting the held pedal, so that its
// circle stays the same size however long a case runs. Call before each frame.
inline void HoldPace() {
    pg::SceneObject* v = pg::SceneObject::FindWithTag("Vehicle");
    auto* car = v ? v->GetComponent<pg::CarController>() : nullptr;
    if (car) pg::InputFeed::SetMouseButton(0, car->speed < 3.0f);
}

inline void StopWorking() {
    pg::VirtualAxes::Release("Horizontal1");
    pg::InputFeed::Reset();
}

}  // namespace bench
