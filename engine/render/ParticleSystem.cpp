/*
 * Tracks playback state and elapsed time for each particle system, and lists the enabled ones;
 * time advances per frame only while playing and not paused.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/EnabledList.h"
#include "engine/core/Time.h"

namespace pg {

namespace {
using Registry = EnabledList<ParticleSystem>;
}  // namespace

const std::vector<ParticleSystem*>& ParticleSystem::All() { return Registry::All(); }

void ParticleSystem::Play() {
    // Resuming from a pause keeps the time; only starting from stopped resets it.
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
    Registry::Add(this);
    // Only the first enable can autoplay.
    if (playOnAwake && !awoken_) Play();
    awoken_ = true;
}

void ParticleSystem::OnDisable() { Registry::Remove(this); }

void ParticleSystem::OnFrame() {
    if (playing_ && !paused_) playTime_ += Time::DeltaTime();
}

ParticleSystem::~ParticleSystem() { Registry::Remove(this); }

}  // namespace pg
