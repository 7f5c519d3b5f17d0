/*
 * Polls the audio sources and turns their state into mixer calls, keeping one entry per source
 * with its voice, clip name and last seen play count. Sync compares these with the source to
 * choose between starting, updating and stopping. Entries whose source is no longer listed are
 * dropped at the end of the pass.
 */
#include "engine/audio/MixerSources.h"

#include "engine/audio/SynthClips.h"
#include "engine/core/Log.h"

namespace pg {

// The mixer must outlive the bridge, which stops its tracked voices here; one-shots are not
// tracked and play on.
AudioBridge::~AudioBridge() {
    for (auto& [_, e] : entries_)
        if (e.voice) mixer_.Stop(e.voice);
}

std::shared_ptr<const AudioClip> AudioBridge::Clip(const std::string& name) {
    auto clip = SynthClips::Get(name);
    // insert reports true only for a new name, so each missing sound is logged once, not every
    // frame.
    if (!clip && reported_.insert(name).second) Log::Warn("no sound named \"" + name + "\": the source stays silent");
    return clip;
}

Mixer::VoiceId AudioBridge::VoiceOf(const AudioSource* source) const {
    auto it = entries_.find(source);
    return it == entries_.end() ? 0 : it->second.voice;
}

void AudioBridge::Sync() {
    mixer_.SetMasterVolume(AudioListener::Volume());
    mixer_.SetAllPaused(AudioListener::Paused());

    std::set<const AudioSource*> seen;
    for (AudioSource* src : AudioSource::All()) {
        seen.insert(src);
        Entry& e = entries_[src];
        if (e.source.Get() != src) {
            // New, or another source now lives at a dead one's address.
            if (e.voice) mixer_.Stop(e.voice);
            e = Entry{};
            e.source = src;
        }
        // Muting only zeroes the volume, so the clip keeps its place and moves on unheard.
        const float volume = src->mute ? 0.0f : src->Volume();
        // One-shots come before the playing check, so a stopped source can still fire them. Volume
        // and pitch are fixed at the start.
        for (const auto& shot : src->TakeOneShots())
            if (auto clip = Clip(shot.clip)) mixer_.Play(clip, volume * shot.volumeScale, src->Pitch(), false);

        if (!src->IsPlaying() || src->clip.empty()) {
            if (e.voice) mixer_.Stop(e.voice);
            e.voice = 0;
            e.playCount = src->PlayCount();
            continue;
        }
        // Every Play restarts the clip, even on a source that was already playing.
        if (e.playCount != src->PlayCount() || e.clip != src->clip) {
            if (e.voice) mixer_.Stop(e.voice);
            e.voice = 0;
            e.clip = src->clip;
            // The count is stored even when no voice starts, so a missing clip is not tried again
            // every frame.
            e.playCount = src->PlayCount();
            if (auto clip = Clip(src->clip)) e.voice = mixer_.Play(clip, volume, src->Pitch(), src->loop);
        } else if (e.voice) {
            // Once a clip has run out the mixer no longer knows the id, and these calls do
            // nothing.
            mixer_.SetVolume(e.voice, volume);
            mixer_.SetPitch(e.voice, src->Pitch());
            mixer_.SetLoop(e.voice, src->loop);
        }
        if (e.voice) mixer_.SetPaused(e.voice, src->IsPaused());
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        // The key may point to a destroyed source, so it is only compared, never dereferenced.
        if (!seen.count(it->first)) {
            if (it->second.voice) mixer_.Stop(it->second.voice);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace pg
