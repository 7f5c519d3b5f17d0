#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

namespace pg {

namespace {
std::vector<AudioSource*>& Registry() {
    static std::vector<AudioSource*> all;
    return all;
}
float Sanitise(float v, float lo, float hi, float fallback) {
    if (!std::isfinite(v)) return fallback;
    return std::clamp(v, lo, hi);
}
}  // namespace

float AudioListener::volume = 1.0f;
bool AudioListener::pause = false;

void AudioListener::SetVolume(float v) { volume = Sanitise(v, 0.0f, 1.0f, volume); }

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

const std::vector<AudioSource*>& AudioSource::All() { return Registry(); }

void AudioSource::OnCreate() {}

void AudioSource::OnEnable() {
    if (!registered_) {
        Registry().push_back(this);
        registered_ = true;
    }
    if (playOnAwake && !playing_) Play();
}

void AudioSource::OnDisable() {
    // A disabled source falls silent, as it would on a device.
    Stop();
    oneShots_.clear();
    if (registered_) {
        std::erase(Registry(), this);
        registered_ = false;
    }
}

void AudioSource::OnDestroy() {
    if (registered_) {
        std::erase(Registry(), this);
        registered_ = false;
    }
}

AudioSource::~AudioSource() {
    if (registered_) std::erase(Registry(), this);
}

}  // namespace pg
