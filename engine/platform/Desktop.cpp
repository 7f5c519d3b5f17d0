#include "engine/platform/Desktop.h"

#include <SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <thread>

#include "engine/audio/MixerSources.h"
#include "engine/audio/SynthClips.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Particles.h"
#include "engine/render/UiDraw.h"
#include "engine/ui/Screen.h"

namespace pg {

namespace {
// Frames after a scene comes in before the heap is trimmed: its first frames bake and upload what
// it shows, and by then the temporaries of that and of the load are free.
constexpr int kTrimAfterFrames = 3;
// Blocks from this size up get pages of their own, given back when freed. Left to itself, glibc
// raises the bound to the largest block freed so far (up to 32 MB), and from then on the large
// blocks of a load (textures, the terrain's arrays, the driver's buffers) come from the heap, where
// the holes they leave stay resident: about 6 MB more in the game scene after a level change.
constexpr int kOwnPagesFrom = 128 * 1024;
}  // namespace

Desktop::Desktop(Engine& engine, const DesktopConfig& config) : engine_(engine), config_(config), pump_(config.input) {}

std::unique_ptr<Desktop> Desktop::Open(Engine& engine, const DesktopConfig& config, std::string& error) {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kOwnPagesFrom);
#endif
    std::unique_ptr<Desktop> d(new Desktop(engine, config));
    d->window_ = Window::Open(config.window, error);
    if (!d->window_) return nullptr;
    d->renderer_ = std::make_unique<GLRenderer>(d->window_->IsGles());
    if (!d->renderer_->Init(error)) return nullptr;
    d->particles_ = std::make_unique<ParticleRenderer>();
    ParticleRenderer* particles = d->particles_.get();
    GLRenderer* renderer = d->renderer_.get();
    d->renderer_->SetWorldSprites([particles, renderer](SpriteBatch& batch, const CameraView& camera) {
        particles->Update(Time::DeltaTime());
        int n = particles->Build(batch, camera);
        BuildLines(batch, camera, renderer->LastView().lines);
        return n;
    });
    d->ui_ = std::make_unique<UiPainter>();
    Desktop* painterOwner = d.get();
    d->renderer_->SetScreenSprites([painterOwner](ScreenFrame& frame, int width, int height) {
        if (!painterOwner->fontRegistered_) {
            if (auto atlas = painterOwner->ui_->FontAtlas())
                painterOwner->renderer_->RegisterTexture(UiPainter::kFontTexture, std::move(atlas), GLRenderer::Packing::WithSprites);
            painterOwner->fontRegistered_ = true;
        }
        painterOwner->ui_->Build(frame, width, height);
    });
    if (config.audio) {
        SynthClips::Prepare();
        d->audio_ = std::make_unique<MixerDevice>();
        d->audioBridge_ = std::make_unique<AudioBridge>(d->audio_->GetMixer());
    }
    Desktop* self = d.get();
    d->pump_.onResize = [self] { self->Resized(); };
    d->pump_.onToggleFullscreen = [self] {
        self->window_->ToggleFullscreen();
        self->Resized();
    };
    d->Resized();
    d->renderer_->SetShowFrame([self] {
        int ww, wh;
        self->window_->DrawableSize(ww, wh);
        self->renderer_->Present(ww, wh);
        self->window_->Swap();
    });
    engine.AddModule(d->renderer_.get());
    engine.AddModule(d.get());
    return d;
}

Desktop::~Desktop() {
    engine_.RemoveModule(this);
    if (renderer_) engine_.RemoveModule(renderer_.get());
    audioBridge_.reset();
    audio_.reset();
    // GL objects go before the context that holds them.
    renderer_.reset();
    window_.reset();
}

void Desktop::Resized() {
    int ww, wh, dw, dh;
    window_->WindowSize(ww, wh);
    window_->DrawableSize(dw, dh);
    if (dw < 1 || dh < 1) return;  // minimised
    pump_.SetSizes(ww, wh, dw, dh);
    renderer_->SetFrameSize(dw, dh);
    // The interface's canvas and the cameras follow the window.
    Screen::SetSize(dw, dh);
}

void Desktop::Draw() {
    if (audioBridge_) audioBridge_->Sync();
}

void Desktop::SceneActivated(Scene&) { trimInFrames_ = kTrimAfterFrames; }

void Desktop::EndFrame() {
    pump_.PumpAll();
    if (trimInFrames_ > 0 && --trimInFrames_ == 0) {
#if defined(__GLIBC__)
        // malloc keeps the pages a load freed (about 5 MB in the game scene) and play does not
        // fill them again: they go back to the system once, a millisecond or two.
        malloc_trim(0);
#endif
    }
}

void Desktop::RunLoop(double maxFps) {
    using clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / maxFps));
    auto last = clock::now();
    bool limit = !window_->HasVsync();
    // Some drivers accept a swap interval and then do not wait: watch the first second of frames.
    int watched = 0;
    double watchedSeconds = 0;
    while (!Application::QuitRequested() && !engine_.IsShutDown()) {
        auto start = clock::now();
        double dt = std::chrono::duration<double>(start - last).count();
        last = start;
        engine_.Step(dt);
        // A paced loop waits for the next frame anyway: what was drawn goes to the window now,
        // not during the next frame, a frame late. Only a frame over its time is left to overlap.
        if (!limit || clock::now() < start + frame) renderer_->ShowDrawnFrame();
        if (!limit && watched < 60) {
            watchedSeconds += std::chrono::duration<double>(clock::now() - start).count();
            if (++watched == 60 && watchedSeconds / 60 < 0.5 / maxFps) {
                limit = true;
                Log::Info("video: the swap does not wait for the display, limiting the frame rate");
            }
        }
        if (limit) std::this_thread::sleep_until(start + frame);
    }
}

}  // namespace pg
