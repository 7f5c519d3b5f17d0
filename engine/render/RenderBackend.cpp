/*
 * Tracks the backend in use: each one registers itself when constructed, and the newest wins.
 */
#include "engine/render/RenderBackend.h"

namespace pg {
namespace {
RenderBackend* current = nullptr;
}

RenderBackend::RenderBackend() { current = this; }

RenderBackend::~RenderBackend() {
    // An older backend destroyed late must not clear a newer one's registration.
    if (current == this) current = nullptr;
}

RenderBackend* RenderBackend::Current() { return current; }

bool NullRenderer::Screenshot(const std::string& file, std::string& error) {
    error = "no picture to write to " + file + ": headless runs draw nothing (run without --headless)";
    return false;
}

}  // namespace pg
