#pragma once
// The sound card behind the mixer. When no device opens (no sound card, as on the build machines)
// it opens SDL's silent dummy device instead; when even that fails the game runs on without
// sound. Either way the mixer keeps its voices, so the game behaves the same.
#include <memory>
#include <string>

#include "engine/audio/Mixer.h"

namespace pg {

class MixerDevice {
public:
    // Never fails: look at Silent() and Driver() to see what opened.
    explicit MixerDevice(int rate = 48000);
    ~MixerDevice();
    MixerDevice(const MixerDevice&) = delete;
    MixerDevice& operator=(const MixerDevice&) = delete;

    Mixer& GetMixer() { return *mixer_; }
    // True when nothing will be heard (the dummy driver, or no device at all).
    bool Silent() const { return silent_; }
    const std::string& Driver() const { return driver_; }
    bool Open() const { return device_ != 0; }

private:
    static void Callback(void* self, unsigned char* stream, int bytes);
    std::unique_ptr<Mixer> mixer_;
    unsigned device_ = 0;
    bool silent_ = true;
    std::string driver_;
};

}  // namespace pg
