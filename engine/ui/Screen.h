#pragma once
// The window's size in pixels, the current engine's. The platform layer sets it when the window
// opens or resizes; headless runs keep the default 1280x720 unless a test or script sets another.
// The cameras read it too.
namespace pg {

class Screen {
public:
    static int Width();
    static int Height();
    static void SetSize(int width, int height);
};

}  // namespace pg
