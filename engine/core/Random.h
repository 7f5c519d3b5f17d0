#pragma once
// The game's one random source, the engine's, seeded from the command line so runs can be replayed.
#include <cstdint>

namespace pg {

class Random {
public:
    static void Seed(uint32_t seed);
    // Uniform int in [minInclusive, maxExclusive); returns min when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float in [min, max].
    static float Range(float min, float max);
    static float Value() { return Range(0.0f, 1.0f); }
};

}  // namespace pg
