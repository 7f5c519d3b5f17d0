#include "engine/ui/Screen.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"

namespace pg {
namespace {
int g_width = 1280;
int g_height = 720;
}  // namespace

int Screen::Width() { return g_width; }
int Screen::Height() { return g_height; }

void Screen::SetSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Warn("screen size " + std::to_string(width) + "x" + std::to_string(height) + " refused");
        return;
    }
    g_width = width;
    g_height = height;
    // The cameras keep their own copy for their aspect and pointer rays.
    Camera::SetScreenSize(width, height);
}

}  // namespace pg
