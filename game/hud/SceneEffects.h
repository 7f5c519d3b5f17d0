#pragma once
// Small visual motions for scene objects: a fan of light rays, facing a target or the camera,
// a steady spin and a scrolling texture. All of them stand still while the game is paused.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/render/Mesh.h"

namespace pg {

class LineRenderer;
class RayBehavior;

// The rays' "RayAlphaCurve" animation: drives a ray's AlphaCurve up and back down, over and
// over, at `speed`; each time round the ray picks a new offset.
class RayAlphaAnimation : public Behaviour {
    PG_COMPONENT(RayAlphaAnimation)
public:
    float speed = 1.0f;
    float length = 2.0f;  // seconds of one run at speed 1
    float time = 0;       // seconds into the run
    void OnFrame() override;
};

class RayBehavior : public Behaviour {
    PG_COMPONENT(RayBehavior)
public:
    Ref<SceneObject> BeginLocation, EndLocation;
    Color BeginColor{1, 1, 1, 1}, EndColor{1, 1, 1, 1};
    Vec3 PositionRange{};
    float WidthA = 1, WidthB = 1;
    float RadiusA = 1, RadiusB = 1;
    float AlphaCurve = 0;
    float FadeSpeed = 1;

    static void DeclareOperations(Operations<RayBehavior>& ops);
    void ResetRay();
    Vec3 Offset() const { return Offset_; }

    void OnStart() override;
    void OnFrame() override;

private:
    Ref<LineRenderer> Line;
    Ref<RayAlphaAnimation> Anim;
    bool changed = true;
    Vec3 Offset_{};
};

class LightBeamsControlScript : public Behaviour {
    PG_COMPONENT(LightBeamsControlScript)
public:
    Ref<SceneObject> SourceObject, TargetObject;
    // Makes one ray (an object with a RayBehavior, a LineRenderer and a RayAlphaAnimation).
    std::function<SceneObject*(Scene&)> RayPrefab;
    Color RayColor{0, 0, 0, 0};
    Vec3 PositionRange{};
    float RadiusA = 0, RadiusB = 0;
    float WidthA = 0, WidthB = 0;
    float FadeSpeed = 1;
    int NumRays = 10;
    int Spawned = 0;
    float TimeToSpawnAll = 3;

    static void DeclareOperations(Operations<LightBeamsControlScript>& ops);
    void setRayValues(RayBehavior* ray);
    void SpawnRay();
    const std::vector<Ref<RayBehavior>>& Rays() const { return rays; }
    float SpawnInterval() const { return spawnInterval; }

    void OnStart() override;
    void OnFrame() override;

private:
    float spawnInterval = 1;
    float currentCountdown = 0;
    std::vector<Ref<RayBehavior>> rays;
};

class LookAtBehaviour : public Behaviour {
    PG_COMPONENT(LookAtBehaviour)
public:
    Ref<SceneObject> Target;
    void OnFrame() override;
};

class LookAtCameraBehaviour : public Behaviour {
    PG_COMPONENT(LookAtCameraBehaviour)
public:
    void OnFrame() override;
};

class RotateBehaviour : public Behaviour {
    PG_COMPONENT(RotateBehaviour)
public:
    Vec3 RotationAmount{};
    void OnFrame() override;
};

class ScrollBehaviour : public Behaviour {
    PG_COMPONENT(ScrollBehaviour)
public:
    int materialIndex = 0;
    Vec2 uvAnimationRate{1, 0};
    std::string textureName = "_MainTex";
    Vec2 Offset() const { return uvOffset; }
    void OnLateFrame() override;

private:
    Vec2 uvOffset{};
};

}  // namespace pg
