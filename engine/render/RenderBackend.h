#pragma once
// What draws the frame. The desktop build draws with GL; headless runs (tests, benchmarks, CI
// without a display) use the NullRenderer, which draws nothing. Game code never sees either.
#include <string>

#include "engine/core/Engine.h"

namespace pg {

class RenderBackend : public EngineModule {
public:
    ~RenderBackend() override;
    RenderBackend(const RenderBackend&) = delete;
    RenderBackend& operator=(const RenderBackend&) = delete;

    virtual const char* Name() const = 0;
    // Writes the last frame drawn as a PNG. False, with the reason, when there is no picture.
    virtual bool Screenshot(const std::string& file, std::string& error) = 0;
    long FramesDrawn() const { return framesDrawn_; }

    // The backend in use, or nullptr when none is.
    static RenderBackend* Current();

protected:
    RenderBackend();
    long framesDrawn_ = 0;
};

class NullRenderer final : public RenderBackend {
public:
    const char* Name() const override { return "null"; }
    void Draw() override { ++framesDrawn_; }
    bool Screenshot(const std::string& file, std::string& error) override;
};

}  // namespace pg
