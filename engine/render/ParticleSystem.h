#pragma once
// Particle emitters. Headless an emitter holds its settings and its play state; the renderer
// spawns and draws the particles from them.
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/render/Mesh.h"

namespace pg {

class ParticleSystem : public Component {
    PG_COMPONENT(ParticleSystem)
public:
    ParticleSystem() = default;

    float startSpeed = 5.0f;     // m/s along the emitter's forward cone
    Color startColor{1, 1, 1, 1};
    float startSize = 1.0f;      // metres
    float startLifetime = 5.0f;  // seconds
    float emissionRate = 10.0f;  // particles per second
    float coneAngle = 25.0f;     // degrees
    float gravityModifier = 0.0f;
    bool loop = true;
    bool playOnAwake = true;
    int maxParticles = 1000;

    void Play();
    void Stop();
    void Pause();
    bool IsPlaying() const { return playing_; }
    bool IsPaused() const { return paused_; }
    // Seconds of game time since the last Play while playing (for a renderer that spawns lazily).
    float PlayTime() const { return playTime_; }

    // Every enabled emitter on an active object, for the renderer.
    static const std::vector<ParticleSystem*>& All();

    void OnEnable() override;
    void OnDisable() override;
    ~ParticleSystem() override;
    void OnFrame() override;

private:
    bool playing_ = false;
    bool paused_ = false;
    bool awoken_ = false;
    float playTime_ = 0.0f;
};

}  // namespace pg
