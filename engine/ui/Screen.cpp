/*
 * Holds the window size in a module owned by the current engine, so the static calls read and
 * change that engine's values.
 */
#include "engine/ui/Screen.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace pg {
namespace {
struct ScreenModule : EngineModule {
    int width = 1280;
    int height = 720;
};

ScreenModule& S() { return Engine::Get().Own<ScreenModule>(); }
}  // namespace

int Screen::Width() { return S().width; }
int Screen::Height() { return S().height; }

void Screen::SetSize(int width, int height) {
    // Both sides are checked before either is stored, so a refused call keeps the old size.
    if (width <= 0 || height <= 0) {
        Log::Warn("screen size " + std::to_string(width) + "x" + std::to_string(height) + " refused");
        return;
    }
    S().width = width;
    S().height = height;
}

}  // namespace pg
