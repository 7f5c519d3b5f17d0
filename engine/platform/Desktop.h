#pragma once
// The desktop game around the engine: the window, the GL renderer, the sound device and the
// input from SDL. It joins the engine's frame as a module: the renderer draws in Draw, showing
// the frame before on the window once this one's CPU work is done, and at the end of each frame
// waiting events are read for the next one. RunLoop, which idles between frames, shows each
// frame in its own turn when it has time to spare.
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/MixerDevice.h"
#include "engine/platform/Window.h"
#include "engine/render/gl/GLRenderer.h"

namespace pg {

class AudioBridge;
class ParticleRenderer;
class UiPainter;

struct DesktopConfig {
    WindowConfig window;
    PumpSettings input;
    bool audio = true;
};

class Desktop final : public EngineModule {
public:
    // Opens everything and adds itself and the renderer to the engine. nullptr with the reason
    // when no window or GL context can be had.
    static std::unique_ptr<Desktop> Open(Engine& engine, const DesktopConfig& config, std::string& error);
    ~Desktop() override;

    GLRenderer& Renderer() { return *renderer_; }
    Window& GetWindow() { return *window_; }
    // nullptr when started without audio.
    MixerDevice* Audio() { return audio_.get(); }
    EventPump& Events() { return pump_; }

    // Frames on the wall clock until the game quits: the display's vsync paces them, or the
    // frame limiter at `maxFps` where there is none.
    void RunLoop(double maxFps = 60.0);

    void Draw() override;
    void EndFrame() override;
    // A few frames later the heap gives back what the load left free.
    void SceneActivated(Scene& scene) override;

private:
    Desktop(Engine& engine, const DesktopConfig& config);
    void Resized();

    Engine& engine_;
    DesktopConfig config_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GLRenderer> renderer_;
    std::unique_ptr<MixerDevice> audio_;
    std::unique_ptr<AudioBridge> audioBridge_;
    std::unique_ptr<ParticleRenderer> particles_;
    std::unique_ptr<UiPainter> ui_;
    bool fontRegistered_ = false;
    int trimInFrames_ = 0;
    EventPump pump_;
};

}  // namespace pg
