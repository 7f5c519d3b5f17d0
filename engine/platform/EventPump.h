#pragma once
// Turns SDL's events into the engine's input: keys, the mouse as the pointer (or, on a phone, as
// a touch), real touches, the wheel, window resizes and quitting. Everything goes through
// InputFeed, the same door the script driver uses.
#include <functional>
#include <map>
#include <optional>

#include <SDL_events.h>

#include "engine/input/Input.h"

namespace pg {

struct PumpSettings {
    // Phone: the left mouse button is finger 0 instead of the mouse.
    bool phone = false;
    // Scripted runs take no input from the devices, only window events.
    bool deviceInput = true;
};

class EventPump {
public:
    explicit EventPump(PumpSettings settings = {}) : settings_(settings) {}

    // Window size in screen coordinates and in drawable pixels, to place the pointer in pixels.
    void SetSizes(int windowW, int windowH, int drawableW, int drawableH);
    std::function<void()> onResize;
    std::function<void()> onToggleFullscreen;

    // Every waiting event; call once a frame.
    void PumpAll();
    void Handle(const SDL_Event& e);

    static std::optional<Key> KeyFromSdl(SDL_Keycode code);
    // Window coordinates (origin top-left) to frame pixels (origin bottom-left, y up).
    Vec2 ToPixels(float windowX, float windowY) const;

private:
    PumpSettings settings_;
    int windowW_ = 1280, windowH_ = 720, drawableW_ = 1280, drawableH_ = 720;
    std::map<SDL_FingerID, int> fingers_;
    int nextFinger_ = 1;  // 0 is the mouse on a phone
};

}  // namespace pg
