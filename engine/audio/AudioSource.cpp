/*
 * Keeps what sources and the listener are set to do as plain values, for a mixer to poll; no sound
 * is made here. Play raises a counter and one-shots wait in a queue, so neither is lost between
 * polls. Enabling lists a source in the registry behind All; disabling silences and unlists it.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EnabledList.h"
#include "engine/core/Engine.h"

namespace pg {

namespace {
using Registry = EnabledList<AudioSource>;
// NaN would pass through std::clamp, so the finite test comes first; infinity gives the fallback
// too, not a limit.
float Sanitise(float v, float lo, float hi, float fallback) {
    if (!std::isfinite(v)) return fallback;
    return std::clamp(v, lo, hi);
}
}  // namespace

namespace {
struct ListenerModule : EngineModule {
    float volume = 1.0f;
    bool pause = false;
};
ListenerModule& Listener() { return Engine::Get().Own<ListenerModule>(); }
}  // namespace

float AudioListener::Volume() { return Listener().volume; }
void AudioListener::SetVolume(float v) { Listener().volume = Sanitise(v, 0.0f, 1.0f, Listener().volume); }
bool AudioListener::Paused() { return Listener().pause; }
void AudioListener::SetPaused(bool paused) { Listener().pause = paused; }

void AudioSource::SetVolume(float v) { volume = Sanitise(v, 0.0f, 1.0f, volume); }
// Negative pitch would play backwards; a mixer treats this range as sane.
void AudioSource::SetPitch(float p) { pitch = Sanitise(p, 0.0f, 10.0f, pitch); }

void AudioSource::Play() {
    playing_ = true;
    paused_ = false;
    ++playCount_;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
}

// playing_ stays true while paused, so IsPlaying still holds.
void AudioSource::Pause() {
    if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
    if (clipName.empty()) return;
    oneShots_.push_back({clipName, Sanitise(volumeScale, 0.0f, 1.0f, 1.0f)});
}

std::vector<AudioSource::OneShot> AudioSource::TakeOneShots() {
    std::vector<OneShot> out;
    out.swap(oneShots_);
    return out;
}

const std::vector<AudioSource*>& AudioSource::All() { return Registry::All(); }

void AudioSource::OnCreate() {}

void AudioSource::OnEnable() {
    Registry::Add(this);
    // OnDisable stops the source, so playOnAwake starts it afresh at each enable.
    if (playOnAwake && !playing_) Play();
}

void AudioSource::OnDisable() {
    // A disabled source falls silent, as it would on a device.
    Stop();
    oneShots_.clear();
    Registry::Remove(this);
}

void AudioSource::OnDestroy() { Registry::Remove(this); }

// The registry holds raw pointers, so none may outlive its source, even if OnDestroy never ran.
AudioSource::~AudioSource() { Registry::Remove(this); }

}  // namespace pg
