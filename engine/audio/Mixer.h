#pragma once
// Our own software mixer: voices play clips with volume, pitch (by resampling), looping and a
// stereo pan, under a master volume. The audio device's thread calls Mix; everything else is
// called from the game's thread. Nothing here needs a device, so tests mix into plain buffers.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pg {

// Mono, held as 16-bit samples (half the memory of floats; the rounding lies 96 dB under full
// scale). Made from -1..1: values past full scale are clipped, non-finite ones are silence.
struct AudioClip {
    static constexpr float kFullScale = 32768.0f;
    std::string name;
    int sampleRate = 48000;
    std::vector<int16_t> pcm;

    static int16_t ToPcm(float value);
    void SetSamples(const std::vector<float>& values);
    size_t Length() const { return pcm.size(); }
    float Sample(size_t i) const { return static_cast<float>(pcm[i]) * (1.0f / kFullScale); }
    float Seconds() const { return sampleRate > 0 ? static_cast<float>(pcm.size()) / sampleRate : 0.0f; }
};

class Mixer {
public:
    using VoiceId = uint32_t;  // 0 is never a voice
    static constexpr int kMaxVoices = 64;

    explicit Mixer(int outputRate = 48000);

    // Starts a voice; 0 when the clip is empty or every voice is busy (the newest sound is dropped
    // rather than cutting one that plays).
    VoiceId Play(std::shared_ptr<const AudioClip> clip, float volume = 1.0f, float pitch = 1.0f, bool loop = false,
                 float pan = 0.0f);
    // Values that are not finite are ignored; volume is clamped to 0..1, pitch to 0.01..8, pan to -1..1.
    void SetVolume(VoiceId v, float volume);
    void SetPitch(VoiceId v, float pitch);
    void SetPan(VoiceId v, float pan);
    void SetLoop(VoiceId v, bool loop);
    void SetPaused(VoiceId v, bool paused);
    void Stop(VoiceId v);
    void StopAll();
    // A voice that is still sounding (a finished one-shot reads false).
    bool IsPlaying(VoiceId v) const;
    int VoiceCount() const;

    void SetMasterVolume(float volume);
    float MasterVolume() const;
    // Silences everything without losing places (pause menu, rescue).
    void SetAllPaused(bool paused);

    int OutputRate() const { return outputRate_; }
    // Adds nothing and writes `frames` interleaved stereo frames into `out`.
    void Mix(float* out, int frames);

private:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const AudioClip> clip;
        double position = 0;  // in clip samples
        float volume = 1, pitch = 1, pan = 0;
        bool loop = false, paused = false;
    };
    Voice* Find(VoiceId v);
    const Voice* Find(VoiceId v) const;

    const int outputRate_;
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    VoiceId nextId_ = 1;
    float master_ = 1.0f;
    bool allPaused_ = false;
};

}  // namespace pg
