#include "engine/render/ParticleSystem.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace pg {

namespace {
std::vector<ParticleSystem*>& Registry() {
    static std::vector<ParticleSystem*> all;
    return all;
}
}  // namespace

const std::vector<ParticleSystem*>& ParticleSystem::All() { return Registry(); }

void ParticleSystem::Play() {
    if (!playing_) playTime_ = 0;
    playing_ = true;
    paused_ = false;
}

void ParticleSystem::Stop() {
    playing_ = false;
    paused_ = false;
}

void ParticleSystem::Pause() {
    if (playing_) paused_ = true;
}

void ParticleSystem::OnEnable() {
    if (std::find(Registry().begin(), Registry().end(), this) == Registry().end()) Registry().push_back(this);
    if (playOnAwake && !awoken_) Play();
    awoken_ = true;
}

void ParticleSystem::OnDisable() { std::erase(Registry(), this); }

void ParticleSystem::OnFrame() {
    if (playing_ && !paused_) playTime_ += Time::DeltaTime();
}

ParticleSystem::~ParticleSystem() { std::erase(Registry(), this); }

}  // namespace pg
