#pragma once
// A linear RGBA colour, 0..1 per channel: materials, interface graphics and the overlay share it.

namespace pg {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
};

}  // namespace pg
