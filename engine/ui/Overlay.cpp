#include "engine/ui/Overlay.h"

#include "engine/core/Engine.h"

namespace pg {
namespace {
// The current engine's labels: this frame's queue and the last completed frame's.
struct OverlayModule : EngineModule {
    std::vector<OverlayLabel> current, last;
    void EndFrame() override { Overlay::EndFrame(); }
};

OverlayModule& M() { return Engine::Get().Own<OverlayModule>(); }
}  // namespace

void Overlay::Label(const OverlayRect& rect, const std::string& text, const OverlayStyle& style) {
    M().current.push_back({rect, text, style});
}

const std::vector<OverlayLabel>& Overlay::Labels() { return M().current; }
const std::vector<OverlayLabel>& Overlay::LastFrame() { return M().last; }

void Overlay::EndFrame() {
    M().last = std::move(M().current);
    M().current.clear();
}

}  // namespace pg
