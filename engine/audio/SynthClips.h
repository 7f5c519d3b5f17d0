#pragma once
// The game's sounds, synthesised at start-up instead of shipped as files: the engine hum (its
// pitch follows the revs through the source's pitch), the turbine whine, the button click and the
// music of the menus and of the game. Each clip is made once and is the same on every run.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Mixer.h"

namespace pg {

class SynthClips {
public:
    static constexpr int kSampleRate = 48000;
    // "engine", "turbine", "click", "ambience", "music" (the menus), "gamemusic". nullptr for any
    // other name.
    static std::shared_ptr<const AudioClip> Get(const std::string& name);
    static const std::vector<std::string>& Names();
    // Makes now the clips the scenes play, so their first use in play does not stall a frame;
    // those are kept for the process. Any other ("gamemusic") is made when asked for and freed
    // once nothing holds it.
    static void Prepare();
    // True while the clip is made and kept or held.
    static bool Held(const std::string& name);
};

}  // namespace pg
