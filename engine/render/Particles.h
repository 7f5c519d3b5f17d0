#pragma once
// Spawns, moves and draws the particles of every ParticleSystem as camera-facing billboards
// (exhaust smoke, dust). Particles move in game time: they stand still while the game is paused.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SceneView.h"
#include "engine/render/SpriteBatch.h"

namespace pg {

class ParticleRenderer {
public:
    struct Particle {
        Vec3 position, velocity;
        float age = 0, lifetime = 1, size = 1;
        Color color;
    };

    // Advances every emitter by `dt` seconds of game time.
    void Update(float dt);
    // Adds the live particles as quads facing the camera; returns how many.
    int Build(SpriteBatch& batch, const CameraView& camera) const;

    int ParticleCount() const;
    const std::vector<Particle>* ParticlesOf(const ParticleSystem* emitter) const;

private:
    struct State {
        Ref<ParticleSystem> emitter;
        std::vector<Particle> particles;
        float spawnCarry = 0;
    };
    float Random01();

    std::map<const ParticleSystem*, State> states_;
    uint32_t seed_ = 0x9e3779b9u;
};

}  // namespace pg
