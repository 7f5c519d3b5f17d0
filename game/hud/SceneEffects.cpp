/*
 * Moves and fades scene objects a little each frame, scaled by frame time. For the light beams,
 * LightBeamsControlScript spawns rays one by one and copies its settings into each;
 * RayAlphaAnimation then drives the ray's AlphaCurve and calls ResetRay on every round, and
 * RayBehavior writes the result to its LineRenderer. The other behaviours work alone on their own
 * object.
 */
#include "game/hud/SceneEffects.h"

#include <cmath>
#include <limits>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"

namespace pg {

// ---- rays ----

void RayAlphaAnimation::OnFrame() {
    auto* ray = GetComponent<RayBehavior>();
    if (!ray || length <= 0) return;
    time += Time::DeltaTime() * speed;
    if (time >= length) {
        // Keeps the overshoot, so 2.1 with a length of 2 goes on from 0.1. The new offset is
        // picked here, where the ray is nearly transparent and the jump hardly shows.
        time = std::fmod(time, length);
        ray->ResetRay();
    }
    float p = time / length;
    // A triangle from 0 to 1 and back: with length 2, time 0.5 gives 0.5, time 1 gives 1 and time
    // 1.5 gives 0.5.
    ray->AlphaCurve = p < 0.5f ? p * 2 : (1 - p) * 2;
}

void RayBehavior::DeclareOperations(Operations<RayBehavior>& ops) { ops.Add("ResetRay", &RayBehavior::ResetRay); }

void RayBehavior::ResetRay() {
    auto range = [](float r) { return Random::Range(-r, r); };
    Offset_ = {range(PositionRange.x), range(PositionRange.y), range(PositionRange.z)};
    changed = true;
}

void RayBehavior::OnStart() {
    Line = GetComponent<LineRenderer>();
    Anim = GetComponent<RayAlphaAnimation>();
    // Copied once, so a later change to FadeSpeed does not reach the animation.
    if (RayAlphaAnimation* a = Anim.Get()) a->speed = FadeSpeed;
}

void RayBehavior::OnFrame() {
    LineRenderer* line = Line.Get();
    if (!line) return;
    // End points are read only after a reset, so a ray does not follow moving objects until its
    // next round. One offset serves both ends, scaled by each radius: unequal radii make the rays
    // fan out.
    if (changed) {
        changed = false;
        Vec3 a = BeginLocation ? BeginLocation->transform.Position() : Vec3{};
        Vec3 b = EndLocation ? EndLocation->transform.Position() : Vec3{};
        line->SetPositionCount(2);
        line->SetPosition(0, a + Offset_ * RadiusA);
        line->SetPosition(1, b + Offset_ * RadiusB);
        line->startWidth = WidthA;
        line->endWidth = WidthB;
    }
    // The fade replaces the colours' own alpha.
    line->startColor = {BeginColor.r, BeginColor.g, BeginColor.b, AlphaCurve};
    line->endColor = {EndColor.r, EndColor.g, EndColor.b, AlphaCurve};
}

void LightBeamsControlScript::DeclareOperations(Operations<LightBeamsControlScript>& ops) {
    ops.Add("SpawnRay", &LightBeamsControlScript::SpawnRay);
}

void LightBeamsControlScript::OnStart() {
    // With no rays the interval is infinite and nothing is ever spawned.
    spawnInterval = NumRays != 0 ? TimeToSpawnAll / static_cast<float>(NumRays) : std::numeric_limits<float>::infinity();
    rays.assign(static_cast<size_t>(std::max(NumRays, 0)), Ref<RayBehavior>());
    SpawnRay();
}

void LightBeamsControlScript::OnFrame() {
    if (Spawned >= NumRays) return;
    // The first ray comes from OnStart. With 10 rays in 3 seconds the interval is 0.3, so the
    // tenth follows after about 2.7 seconds.
    if (currentCountdown <= 0) SpawnRay();
    currentCountdown -= Time::DeltaTime();
}

void LightBeamsControlScript::SpawnRay() {
    if (Spawned < NumRays && RayPrefab) {
        SceneObject* obj = RayPrefab(Owner().GetScene());
        RayBehavior* ray = obj ? obj->GetComponent<RayBehavior>() : nullptr;
        if (ray && Spawned < static_cast<int>(rays.size())) {
            rays[static_cast<size_t>(Spawned)] = ray;
            setRayValues(ray);
        }
    }
    // Counted even if no ray was made, so a failed slot stays empty and is not tried again.
    ++Spawned;
    currentCountdown = spawnInterval;
}

void LightBeamsControlScript::setRayValues(RayBehavior* ray) {
    ray->PositionRange = PositionRange;
    ray->BeginLocation = SourceObject;
    ray->EndLocation = TargetObject;
    ray->BeginColor = RayColor;
    ray->EndColor = RayColor;
    ray->WidthA = WidthA;
    ray->WidthB = WidthB;
    ray->RadiusA = RadiusA;
    ray->RadiusB = RadiusB;
    ray->FadeSpeed = FadeSpeed;
    ray->ResetRay();
}

// ---- facing, spinning, scrolling ----

void LookAtBehaviour::OnFrame() {
    if (SceneObject* t = Target.Get()) GetTransform().LookAt(t->transform.Position());
}

void LookAtCameraBehaviour::OnFrame() {
    Camera* cam = Camera::Main();
    if (!cam) return;
    Vec3 c = cam->GetTransform().Position();
    Vec3 p = GetTransform().Position();
    // With the camera straight above or below, the level direction used here has no length, so the
    // old facing is kept.
    if (std::fabs(c.x - p.x) < 1e-6f && std::fabs(c.z - p.z) < 1e-6f) return;
    GetTransform().LookAt({c.x, p.y, c.z});
}

void RotateBehaviour::OnFrame() { GetTransform().Rotate(RotationAmount * Time::DeltaTime(), Space::Self); }

void ScrollBehaviour::OnLateFrame() {
    // Advances even while the renderer is off, so the texture reappears where it would have
    // scrolled to.
    uvOffset += uvAnimationRate * Time::DeltaTime();
    auto* r = GetComponent<MeshRenderer>();
    if (!r || !r->Enabled() || materialIndex != 0 || !r->material) return;
    r->material->SetTextureOffset(textureName, uvOffset);
}

}  // namespace pg
