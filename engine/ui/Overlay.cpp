#include "engine/ui/Overlay.h"

namespace pg {
namespace {
std::vector<OverlayLabel>& Current() {
    static std::vector<OverlayLabel> v;
    return v;
}
std::vector<OverlayLabel>& Last() {
    static std::vector<OverlayLabel> v;
    return v;
}
}  // namespace

void Overlay::Label(const OverlayRect& rect, const std::string& text, const OverlayStyle& style) {
    Current().push_back({rect, text, style});
}

const std::vector<OverlayLabel>& Overlay::Labels() { return Current(); }
const std::vector<OverlayLabel>& Overlay::LastFrame() { return Last(); }

void Overlay::EndFrame() {
    Last() = std::move(Current());
    Current().clear();
}

void Overlay::Clear() {
    Current().clear();
    Last().clear();
}

}  // namespace pg
