/*
 * Starts SDL video, turning to the offscreen driver when the normal start fails, then makes a
 * window and its GL context as a pair, with a second GL profile to fall back on. Open fills a
 * Window step by step and can return at several points; the destructor then releases as much as
 * was reached. Loading the GL functions and setting the swap interval act on the current context,
 * so both follow SDL_GL_MakeCurrent.
 */
#include "engine/platform/Window.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/render/gl/GL.h"

namespace pg {
namespace {

void* LoadProc(const char* name) { return SDL_GL_GetProcAddress(name); }

bool InitVideo(std::string& error) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    // Kept now because the second attempt replaces SDL's error text; the first failure is the one
    // worth reporting.
    std::string first = SDL_GetError();
    // No display reachable: SDL's offscreen driver still gives a GL context through EGL.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // If the environment already asked for the offscreen driver, a retry would only repeat the
    // same failure.
    if (!asked || std::string(asked) != "offscreen") {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            Log::Info("video: no display (" + first + "), drawing off-screen");
            return true;
        }
    }
    error = "cannot start video: " + first;
    return false;
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowConfig& config, std::string& error) {
    if (!InitVideo(error)) return nullptr;
    std::unique_ptr<Window> w(new Window());
    w->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

    struct Attempt {
        int profile, major, minor;
        bool gles;
    };
    const Attempt core{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false}, es{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true};
    // By default core 3.3 is tried first and ES 3.0 second; preferGles swaps them.
    const Attempt attempts[] = {config.preferGles ? es : core, config.preferGles ? core : es};
    std::string reasons;
    for (const Attempt& a : attempts) {
        // SDL's GL attributes are global and are read when a window is created, so each attempt
        // starts from the defaults and sets its own before SDL_CreateWindow.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // The renderer draws into a frame of its own, with its own depth, and only copies colour
        // here: a depth buffer on the window would be a frame's worth of memory for nothing.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                      config.height, flags);
        if (!w->window_) {
            reasons += std::string(" window: ") + SDL_GetError() + ";";
            continue;
        }
        w->context_ = SDL_GL_CreateContext(w->window_);
        if (w->context_) {
            w->gles_ = a.gles;
            break;
        }
        // The error is read before SDL_DestroyWindow, which could replace it. The window goes too,
        // since its pixel format was chosen for the refused profile.
        reasons += std::string(a.gles ? " GLES 3.0: " : " GL 3.3 core: ") + SDL_GetError() + ";";
        SDL_DestroyWindow(w->window_);
        // Cleared so that the destructor does not destroy the same window again if no later
        // attempt succeeds.
        w->window_ = nullptr;
    }
    if (!w->context_) {
        error = "no GL context:" + reasons;
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    if (!gl::Load(&LoadProc, error)) return nullptr;
    // Some servers refuse a swap interval (Xvfb refuses 0): the frame limiter covers for it.
    w->vsync_ = config.vsync && SDL_GL_SetSwapInterval(1) == 0 && w->driver_ != "offscreen";
    if (!config.vsync) SDL_GL_SetSwapInterval(0);
    w->fullscreen_ = config.fullscreen;
    Log::Info("window: " + std::to_string(config.width) + "x" + std::to_string(config.height) + " on " + w->driver_ +
              (w->gles_ ? ", OpenGL ES" : ", OpenGL core") + (w->vsync_ ? ", vsync" : ", frame limiter"));
    return w;
}

// Torn down in reverse order of creation: the context before its window, and both before the video
// subsystem. The null checks cover a Window that Open gave up on halfway.
Window::~Window() {
    gl::Unload();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }
void Window::WindowSize(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }
void Window::Swap() { SDL_GL_SwapWindow(window_); }

// fullscreen_ changes only when SDL accepts the switch, so after a refusal ToggleFullscreen asks
// for the same mode again.
void Window::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        fullscreen_ = on;
    else
        Log::Warn(std::string("fullscreen refused: ") + SDL_GetError());
}

}  // namespace pg
