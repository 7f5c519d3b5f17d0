#pragma once
// Audio sources and the listener. Headless they only hold their state; the mixer reads it
// each frame and makes it heard. Everything here is main-thread state.
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"

namespace pg {

class AudioSource : public Component {
    PG_COMPONENT(AudioSource)
public:
    AudioSource() = default;
    explicit AudioSource(std::string clipName, bool loop = false) : clip(std::move(clipName)), loop(loop) {}

    // Name of a synthesised clip ("engine", "turbine", "click", "music"...); empty for none.
    std::string clip;
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;   // playback rate; 1 is the clip's own
    bool mute = false;
    bool loop = false;
    bool playOnAwake = false;

    // Volume and pitch are clamped on write so a mixer never sees NaN or a negative value.
    float Volume() const { return volume; }
    void SetVolume(float v);
    float Pitch() const { return pitch; }
    void SetPitch(float p);

    // Starts (or restarts) the clip from its beginning.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool IsPlaying() const { return playing_; }
    bool IsPaused() const { return paused_; }
    // Bumped by every Play, so a mixer sees a restart even when the source was already playing.
    unsigned PlayCount() const { return playCount_; }

    // A fire-and-forget sound on this source's channel group; kept until the mixer takes it.
    struct OneShot {
        std::string clip;
        float volumeScale = 1.0f;
    };
    void PlayOneShot(const std::string& clipName, float volumeScale = 1.0f);
    const std::vector<OneShot>& PendingOneShots() const { return oneShots_; }
    // The mixer calls this after starting the pending one-shots.
    std::vector<OneShot> TakeOneShots();

    // Every live source, for the mixer; in creation order.
    static const std::vector<AudioSource*>& All();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    ~AudioSource() override;

private:
    bool playing_ = false;
    bool paused_ = false;
    unsigned playCount_ = 0;
    std::vector<OneShot> oneShots_;
};

// The one listener of a scene; its master volume and pause are the current engine's.
class AudioListener : public Component {
    PG_COMPONENT(AudioListener)
public:
    // Master volume 0..1.
    static float Volume();
    static void SetVolume(float v);
    // Pauses every source while set.
    static bool Paused();
    static void SetPaused(bool paused);
};

}  // namespace pg
