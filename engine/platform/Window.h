#pragma once
// The SDL2 window with its GL context. With no display it opens through SDL's offscreen video
// driver (EGL and Mesa), which draws the same pixels with no X server.
#include <memory>
#include <string>

struct SDL_Window;

namespace pg {

struct WindowConfig {
    std::string title = "Pitgrove";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool fullscreen = false;
    bool vsync = true;
    // Ask for OpenGL ES 3 first, as a phone would; desktop GL 3.3 core is then the fallback.
    bool preferGles = false;
};

class Window {
public:
    // Opens the window and a GL 3.3 core context (an OpenGL ES 3 one where core is refused) and
    // loads the GL functions. nullptr with the reason when there is no way to draw.
    static std::unique_ptr<Window> Open(const WindowConfig& config, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Pixels of the drawable area, and the window's size in screen coordinates (they differ on
    // high-density screens).
    void DrawableSize(int& width, int& height) const;
    void WindowSize(int& width, int& height) const;
    void Swap();
    void SetFullscreen(bool on);
    bool Fullscreen() const { return fullscreen_; }
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }

    bool IsGles() const { return gles_; }
    // True when the swap waits for the display; otherwise the loop limits the frame rate itself.
    bool HasVsync() const { return vsync_; }
    const std::string& VideoDriver() const { return driver_; }
    SDL_Window* Handle() const { return window_; }

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    bool vsync_ = false;
    bool fullscreen_ = false;
    std::string driver_;
};

}  // namespace pg
