#pragma once
// Makes the scene's audio sources heard: each frame it starts, restarts, updates and stops the
// mixer's voices to match the AudioSource components, plays their one-shots, and applies the
// listener's master volume and pause.
#include <map>
#include <set>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Ref.h"

namespace pg {

class AudioBridge {
public:
    explicit AudioBridge(Mixer& mixer) : mixer_(mixer) {}
    ~AudioBridge();
    AudioBridge(const AudioBridge&) = delete;
    AudioBridge& operator=(const AudioBridge&) = delete;

    // Once a frame, on the game's thread.
    void Sync();
    // The voice that plays a source's clip now; 0 when none.
    Mixer::VoiceId VoiceOf(const AudioSource* source) const;
    size_t Tracked() const { return entries_.size(); }

private:
    struct Entry {
        Ref<AudioSource> source;
        Mixer::VoiceId voice = 0;
        unsigned playCount = 0;
        std::string clip;
    };
    std::shared_ptr<const AudioClip> Clip(const std::string& name);

    Mixer& mixer_;
    std::map<const AudioSource*, Entry> entries_;
    std::set<std::string> reported_;
};

}  // namespace pg
