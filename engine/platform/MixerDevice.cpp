#include "engine/platform/MixerDevice.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace pg {

void MixerDevice::Callback(void* self, unsigned char* stream, int bytes) {
    auto* d = static_cast<MixerDevice*>(self);
    d->mixer_->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

MixerDevice::MixerDevice(int rate) {
    auto tryOpen = [&](int wantRate) -> bool {
        SDL_AudioSpec want{}, got{};
        want.freq = wantRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &MixerDevice::Callback;
        want.userdata = this;
        // The mixer is built for the rate the device really runs at, before the device starts.
        SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (!id) return false;
        mixer_ = std::make_unique<Mixer>(got.freq);
        device_ = id;
        return true;
    };

    std::string why;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && tryOpen(rate)) {
        driver_ = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
        silent_ = driver_ == "dummy" || driver_ == "disk";
    } else {
        why = SDL_GetError();
        // No sound card: the dummy driver takes the samples and plays them to nobody.
        SDL_AudioQuit();
        if (SDL_AudioInit("dummy") == 0 && tryOpen(rate)) {
            driver_ = "dummy";
            Log::Info("audio: no sound device (" + why + "), playing silently");
        } else {
            Log::Warn("audio: no device at all (" + why + "), playing silently");
        }
    }
    if (!mixer_) mixer_ = std::make_unique<Mixer>(rate);
    if (device_) SDL_PauseAudioDevice(device_, 0);
}

MixerDevice::~MixerDevice() {
    if (device_) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // The dummy fallback was started outside SDL's subsystem count; this stops it too.
    SDL_AudioQuit();
}

}  // namespace pg
