/*
 * Turns clips into 16-bit samples and sums the playing voices into a stereo buffer. Play adds a
 * voice and hands back an id; the setters look that id up again under the mutex, and an id whose
 * voice has ended is simply not found. Mix holds the same mutex while it resamples and pans each
 * voice, drops the finished ones and limits the sum.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace pg {
namespace {
constexpr float kKnee = 0.8f;  // above this the limiter bends the signal towards 1
}

// 1.0 scales to 32768, one more than int16_t holds, so the top is cut to 32767; -1.0 fits exactly
// as -32768.
int16_t AudioClip::ToPcm(float value) {
    if (!std::isfinite(value)) return 0;
    float scaled = std::round(std::clamp(value, -1.0f, 1.0f) * kFullScale);
    return static_cast<int16_t>(std::min(scaled, kFullScale - 1.0f));
}

void AudioClip::SetSamples(const std::vector<float>& values) {
    pcm.resize(values.size());
    std::transform(values.begin(), values.end(), pcm.begin(), ToPcm);
}

// Play refuses voices past kMaxVoices, so with this reserve voices_ never reallocates while the
// lock is held. A rate of zero or less becomes 48000, as Mix divides by it.
Mixer::Mixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : 48000) { voices_.reserve(kMaxVoices); }

// The caller must hold mutex_, and the pointer is good only until voices_ next changes.
Mixer::Voice* Mixer::Find(VoiceId v) {
    for (auto& voice : voices_)
        if (voice.id == v) return &voice;
    return nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId v) const {
    for (auto& voice : voices_)
        if (voice.id == v) return &voice;
    return nullptr;
}

Mixer::VoiceId Mixer::Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop, float pan) {
    // Mix wraps looping positions with fmod by the clip's length, so an empty clip must never
    // become a voice.
    if (!clip || clip->pcm.empty() || clip->sampleRate <= 0) return 0;
    std::lock_guard lock(mutex_);
    if (static_cast<int>(voices_.size()) >= kMaxVoices) return 0;
    Voice v;
    v.id = nextId_++;
    // When the counter wraps it skips 0, which callers read as no voice.
    if (nextId_ == 0) nextId_ = 1;
    v.clip = std::move(clip);
    v.volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    v.pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.01f, 8.0f) : 1.0f;
    v.pan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    v.loop = loop;
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void Mixer::SetVolume(VoiceId id, float volume) {
    if (!std::isfinite(volume)) return;
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->volume = std::clamp(volume, 0.0f, 1.0f);
}

void Mixer::SetPitch(VoiceId id, float pitch) {
    if (!std::isfinite(pitch)) return;
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->pitch = std::clamp(pitch, 0.01f, 8.0f);
}

void Mixer::SetPan(VoiceId id, float pan) {
    if (!std::isfinite(pan)) return;
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->pan = std::clamp(pan, -1.0f, 1.0f);
}

// Clearing the loop does not cut the sound: the current pass plays out, then Mix drops the voice.
void Mixer::SetLoop(VoiceId id, bool loop) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->loop = loop;
}

void Mixer::SetPaused(VoiceId id, bool paused) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->paused = paused;
}

void Mixer::Stop(VoiceId id) {
    std::lock_guard lock(mutex_);
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; }), voices_.end());
}

void Mixer::StopAll() {
    std::lock_guard lock(mutex_);
    voices_.clear();
}

// A paused voice still counts, since it keeps its entry.
bool Mixer::IsPlaying(VoiceId id) const {
    std::lock_guard lock(mutex_);
    return Find(id) != nullptr;
}

int Mixer::VoiceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(voices_.size());
}

void Mixer::SetMasterVolume(float volume) {
    if (!std::isfinite(volume)) return;
    std::lock_guard lock(mutex_);
    master_ = std::clamp(volume, 0.0f, 1.0f);
}

float Mixer::MasterVolume() const {
    std::lock_guard lock(mutex_);
    return master_;
}

void Mixer::SetAllPaused(bool paused) {
    std::lock_guard lock(mutex_);
    allPaused_ = paused;
}

// `out` must have room for frames * 2 floats. It is zeroed before the pause check, so a paused
// mixer gives silence and no position moves.
void Mixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    std::lock_guard lock(mutex_);
    if (allPaused_) return;
    for (Voice& v : voices_) {
        if (v.paused) continue;
        const AudioClip& s = *v.clip;
        const double len = static_cast<double>(s.Length());
        // Clip samples per output frame: a 24000 Hz clip at pitch 1 into 48000 Hz output steps by
        // 0.5. The float pitch comes first, so the division is not an integer one.
        const double step = v.pitch * v.clip->sampleRate / outputRate_;
        // Equal-power pan.
        const float angle = (v.pan + 1.0f) * 0.25f * 3.14159265f;
        // The root of two brings a centred voice back to full gain: cos(pi/4) * 1.414 is 1 on both
        // sides. Hard left gives 1.414 and 0.
        const float gl = std::cos(angle) * v.volume * master_ * 1.41421356f;
        const float gr = std::sin(angle) * v.volume * master_ * 1.41421356f;
        for (int f = 0; f < frames; ++f) {
            if (v.position >= len) {
                if (!v.loop) break;
                // The remainder is kept so that loops do not drift: position 100.5 in a clip of
                // 100 samples resumes at 0.5.
                v.position = std::fmod(v.position, len);
            }
            size_t i = static_cast<size_t>(v.position);
            float frac = static_cast<float>(v.position - static_cast<double>(i));
            size_t j = i + 1;
            float here = s.Sample(i);
            // The last sample blends into the first when looping, or into silence otherwise.
            float next = j < s.Length() ? s.Sample(j) : (v.loop ? s.Sample(0) : 0.0f);
            float sample = here + (next - here) * frac;
            out[2 * f] += sample * gl;
            out[2 * f + 1] += sample * gr;
            v.position += step;
        }
    }
    // Finished one-shots free their voices.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) { return !v.loop && v.position >= static_cast<double>(v.clip->Length()); }),
                  voices_.end());
    // Many loud voices at once are limited softly rather than clipped hard.
    for (size_t k = 0; k < static_cast<size_t>(frames) * 2; ++k) {
        float x = out[k], a = std::fabs(x);
        // The curve meets the straight part at the knee with the same slope, so there is no kink;
        // a sum of 1.0 comes out near 0.95, and louder ones approach 1.
        if (a > kKnee) out[k] = std::copysign(kKnee + (1.0f - kKnee) * std::tanh((a - kKnee) / (1.0f - kKnee)), x);
    }
}

}  // namespace pg
