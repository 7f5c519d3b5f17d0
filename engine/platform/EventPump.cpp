/*
 * Drains SDL's queue and turns each event into InputFeed calls or into the resize, fullscreen and
 * quit actions. Quitting and window events are handled ahead of the deviceInput check, so scripted
 * runs still get them. Mouse positions go through ToPixels and depend on the sizes last given to
 * SetSizes, while touches arrive as fractions and are scaled by the drawable size directly. A
 * finger keeps its number in fingers_ until it is lifted.
 */
#include "engine/platform/EventPump.h"

#include <SDL.h>

#include <cmath>

#include "engine/core/Application.h"

namespace pg {

// The ranges rely on Key listing letters, digits, F-keys and keypad digits in the same unbroken
// order as SDL: SDLK_c is SDLK_a + 2 and so gives Key::A + 2. Keypad 0 has its own case because
// SDL places it after keypad 9.
std::optional<Key> EventPump::KeyFromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<Key>(static_cast<int>(Key::Keypad1) + (k - SDLK_KP_1));
    switch (k) {
        case SDLK_KP_0: return Key::Keypad0;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_LSHIFT: return Key::LeftShift;
        case SDLK_RSHIFT: return Key::RightShift;
        case SDLK_LCTRL: return Key::LeftCtrl;
        case SDLK_RCTRL: return Key::RightCtrl;
        default: return std::nullopt;
    }
}

// A pair with a zero or negative side is ignored and the last good one stays, which keeps ToPixels
// from dividing by zero.
void EventPump::SetSizes(int windowW, int windowH, int drawableW, int drawableH) {
    if (windowW > 0 && windowH > 0) windowW_ = windowW, windowH_ = windowH;
    if (drawableW > 0 && drawableH > 0) drawableW_ = drawableW, drawableH_ = drawableH;
}

// With a 1280x720 window on a 2560x1440 drawable, the point (100, 20) becomes (200, 1400):
// doubled, with y measured from the bottom.
Vec2 EventPump::ToPixels(float x, float y) const {
    float sx = static_cast<float>(drawableW_) / windowW_, sy = static_cast<float>(drawableH_) / windowH_;
    return {x * sx, (static_cast<float>(windowH_) - y) * sy};
}

void EventPump::PumpAll() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
}

void EventPump::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: Application::Quit(); return;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && onResize) onResize();
            // Keys held while the window lost focus would never see their release.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && settings_.deviceInput) {
                for (int k = 0; k < static_cast<int>(Key::Count); ++k) InputFeed::SetKey(static_cast<Key>(k), false);
                for (int b = 0; b < Input::kMouseButtons; ++b) InputFeed::SetMouseButton(b, false);
            }
            return;
        default: break;
    }
    if (!settings_.deviceInput) return;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = e.type == SDL_KEYDOWN;
            SDL_Keycode code = e.key.keysym.sym;
            // Key repeats are excluded, or holding the key down would flip the window back and
            // forth.
            if (down && !e.key.repeat &&
                (code == SDLK_F11 || (code == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
                if (onToggleFullscreen) onToggleFullscreen();
                return;
            }
            auto key = KeyFromSdl(code);
            if (!key) return;
            InputFeed::SetKey(*key, down);
            return;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // a real touch already fed
            Vec2 p = ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            InputFeed::SetMousePosition(p);
            // A drag moves the finger only while the left button is held; a finger has no hovering
            // position as the mouse does.
            if (settings_.phone && (e.motion.state & SDL_BUTTON_LMASK)) InputFeed::SetFinger(0, p, true);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            Vec2 p = ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            InputFeed::SetMousePosition(p);
            int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                       : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            // Extra buttons have already moved the pointer by this point, but press nothing.
            if (button < 0) return;
            // On a phone only the left button becomes a touch; right and middle still arrive as
            // mouse buttons.
            if (settings_.phone && button == 0)
                InputFeed::SetFinger(0, p, down);
            else
                InputFeed::SetMouseButton(button, down);
            return;
        }
        case SDL_MOUSEWHEEL: {
            // SDL reports the opposite sign when the system scrolls in the flipped direction, so
            // both axes are turned back.
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            InputFeed::AddScroll(static_cast<float>(e.wheel.y) * flip, static_cast<float>(e.wheel.x) * flip);
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            bool down = e.type != SDL_FINGERUP;
            auto it = fingers_.find(e.tfinger.fingerId);
            // A finger is numbered at its first press or motion, and a release of an unknown one
            // is dropped. Numbers are not reused: after finger 1 lifts, the next touch is 2, even
            // from the same SDL id.
            if (it == fingers_.end()) {
                if (!down) return;
                it = fingers_.emplace(e.tfinger.fingerId, nextFinger_++).first;
            }
            // Touch y runs from 0 at the top to 1 at the bottom, so 0.25 on a 720-pixel drawable
            // lands at 540.
            Vec2 p{e.tfinger.x * drawableW_, (1.0f - e.tfinger.y) * drawableH_};
            InputFeed::SetFinger(it->second, p, down);
            // The entry goes only after SetFinger has used its number for the release.
            if (!down) fingers_.erase(it);
            return;
        }
        default: return;
    }
}

}  // namespace pg
