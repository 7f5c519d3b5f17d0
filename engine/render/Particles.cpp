/*
 * Keeps a private list of particles for each live emitter. Update ages, moves and drops the old
 * ones, then spawns new ones at the emitter's position, and last discards the lists of emitters
 * that are gone. Build and the queries read the same lists, so a frame shows what the last Update
 * left.
 */
#include "engine/render/Particles.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace pg {

float ParticleRenderer::Random01() {
    // The unsigned product wraps at 32 bits by design, and the fixed starting seed gives the same
    // sequence every run.
    seed_ = seed_ * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly, so the result can be 0 but stays below 1.
    return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleRenderer::Update(float dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    std::set<const ParticleSystem*> live;
    for (ParticleSystem* ps : ParticleSystem::All()) {
        if (!ps->IsLive()) continue;
        live.insert(ps);
        State& s = states_[ps];
        // The map key is a bare address, so the reference decides whether the entry belongs to
        // this emitter; if not, it starts empty.
        if (s.emitter.Get() != ps) s = State{ps, {}, 0};
        if (ps->IsPaused()) continue;

        for (Particle& p : s.particles) {
            p.age += dt;
            p.velocity.y -= 9.81f * ps->gravityModifier * dt;
            p.position += p.velocity * dt;
        }
        std::erase_if(s.particles, [](const Particle& p) { return p.age >= p.lifetime; });

        // A stopped emitter's particles have already moved above and live out their time; a paused
        // one's stand still.
        if (!ps->IsPlaying()) continue;
        const float rate = std::isfinite(ps->emissionRate) ? std::max(0.0f, ps->emissionRate) : 0.0f;
        // The fraction left over waits for the next frame: at rate 10 and dt 0.25, 2.5 spawns 2
        // and keeps 0.5, then 3.0 spawns 3.
        s.spawnCarry += rate * dt;
        int spawn = static_cast<int>(s.spawnCarry);
        s.spawnCarry -= static_cast<float>(spawn);
        const int room = std::max(0, ps->maxParticles - static_cast<int>(s.particles.size()));
        spawn = std::min(spawn, room);
        const Transform& t = ps->GetTransform();
        const Vec3 origin = t.Position();
        const float cone = std::clamp(ps->coneAngle, 0.0f, 90.0f) * kDeg2Rad;
        for (int i = 0; i < spawn; ++i) {
            // A direction inside the cone around the emitter's forward axis.
            float theta = cone * std::sqrt(Random01());
            float phi = 2 * kPi * Random01();
            Vec3 local{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
            Particle p;
            p.position = origin;
            p.velocity = t.TransformDirection(local) * ps->startSpeed;
            // The floor keeps Build from dividing age by zero.
            p.lifetime = std::max(0.01f, ps->startLifetime);
            p.size = std::max(0.0f, ps->startSize);
            p.color = ps->startColor;
            s.particles.push_back(p);
        }
    }
    for (auto it = states_.begin(); it != states_.end();) {
        if (!live.count(it->first) || !it->second.emitter)
            it = states_.erase(it);
        else
            ++it;
    }
}

int ParticleRenderer::Build(SpriteBatch& batch, const CameraView& camera) const {
    const Vec3 right = camera.rotation * Vec3::Right(), up = camera.rotation * Vec3::Up();
    int n = 0;
    for (const auto& [_, s] : states_) {
        for (const Particle& p : s.particles) {
            float t = p.age / p.lifetime;
            // Smoke spreads and thins out as it ages.
            float half = p.size * (0.5f + 0.5f * t);
            Color c = p.color;
            // Opacity starts at a fifth, and the fade-in factor reaches 1 at a tenth of the
            // lifetime (0.1 * 8 + 0.2).
            c.a *= (1.0f - t) * std::min(1.0f, t * 8.0f + 0.2f);
            Vec3 r = right * half, u = up * half;
            const Vec3 corners[4] = {p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u};
            batch.Quad("particle", corners, {0, 0}, {1, 1}, c);
            ++n;
        }
    }
    return n;
}

int ParticleRenderer::ParticleCount() const {
    int n = 0;
    for (const auto& [_, s] : states_) n += static_cast<int>(s.particles.size());
    return n;
}

const std::vector<ParticleRenderer::Particle>* ParticleRenderer::ParticlesOf(const ParticleSystem* emitter) const {
    auto it = states_.find(emitter);
    return it == states_.end() ? nullptr : &it->second.particles;
}

}  // namespace pg
