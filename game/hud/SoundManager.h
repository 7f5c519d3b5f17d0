#pragma once
// The click of every button and the music stop while the game is paused.
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"

namespace pg {

class SoundManager : public Behaviour {
    PG_COMPONENT(SoundManager)
public:
    Ref<AudioSource> backGroundMusicSource;
    Ref<AudioSource> generalMusicSource;
    std::string clickSound = "click";

    void OnEnable() override;
    void OnDisable() override;

private:
    void ClickSoundPlay();
    void StopAllSounds(bool paused);
};

}  // namespace pg
