#pragma once
namespace pg {
// `screenshot FILE`: writes the last frame drawn as a PNG (needs a window, not --headless).
void RegisterScreenshotCommand();
}  // namespace pg
