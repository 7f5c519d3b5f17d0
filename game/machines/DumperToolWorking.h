#pragma once
// The truck's tipping body: the tool stick raises it, and past 20 degrees its load comes out.
#include "engine/core/SceneObject.h"

namespace pg {

class DumperToolWorking : public Behaviour {
    PG_COMPONENT(DumperToolWorking)
public:
    Ref<SceneObject> dumperBack;
    // The body's ram: it lies along its local -z, `dumperBackBarLength` long at scale 1, and its
    // far end is pinned to the body at `dumperBackBarPin` (body's local space).
    Ref<SceneObject> dumperBackBar;
    Vec3 dumperBackBarPin{};
    float dumperBackBarLength = 1;
    float dumperBackSpeed = 25;
    Ref<SceneObject> dumperSand;
    Ref<SceneObject> DumperStones;
    Ref<SceneObject> dumperParticles;

    static constexpr float kBodyMax = 55;
    static constexpr float kTipAngle = 20;

    static void DeclareOperations(Operations<DumperToolWorking>& ops);
    void OnStart() override;
    void OnFrame() override;
    void LevelComplete();

    bool ActivateParticlesSet() const { return ActivateParticles; }
    float Counter() const { return counter; }
    // Unloading steps taken since the scene loaded.
    int unloadSteps = 0;

private:
    Routine Unload();
    void FollowBody();

    bool ActivateParticles = false;
    float counter = 1;
    float fillingSpeedCounter = 0;
};

}  // namespace pg
