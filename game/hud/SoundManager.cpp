/*
 * Plays the click sound and silences or restarts the music and general sources on the game's click
 * and pause events, listening only while enabled.
 */
#include "game/hud/SoundManager.h"

#include "game/levelflow/EventManager.h"

namespace pg {

void SoundManager::OnEnable() {
    EventManager::ClickSoundEvent.Subscribe(Event<>::Handler::Of<&SoundManager::ClickSoundPlay>(this));
    EventManager::GamePauseEvent.Subscribe(Event<bool>::Handler::Of<&SoundManager::StopAllSounds>(this));
}

void SoundManager::OnDisable() {
    EventManager::ClickSoundEvent.Unsubscribe(Event<>::Handler::Of<&SoundManager::ClickSoundPlay>(this));
    EventManager::GamePauseEvent.Unsubscribe(Event<bool>::Handler::Of<&SoundManager::StopAllSounds>(this));
}

void SoundManager::ClickSoundPlay() {
    if (AudioSource* s = generalMusicSource.Get()) s->PlayOneShot(clickSound, 1.0f);
}

// Despite its name it handles both directions: true stops the two sources, false plays them again.
// Either source may be unset and is then skipped.
void SoundManager::StopAllSounds(bool paused) {
    AudioSource* music = backGroundMusicSource.Get();
    AudioSource* general = generalMusicSource.Get();
    if (paused) {
        if (music) music->Stop();
        if (general) general->Stop();
    } else {
        if (music) music->Play();
        if (general) general->Play();
    }
}

}  // namespace pg
