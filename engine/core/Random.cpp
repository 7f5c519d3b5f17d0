/*
 * Draws ints and floats from the engine's one generator, so the same seed and order of calls
 * repeat the same values.
 */
#include "engine/core/Random.h"

#include <random>

#include "engine/core/Engine.h"

namespace pg {
namespace {
std::mt19937& Gen() { return Engine::Get().RandomSource(); }
}  // namespace

void Random::Seed(uint32_t seed) { Gen().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range takes no draw, so the generator's sequence does not advance.
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(Gen());
}

float Random::Range(float min, float max) {
    if (max < min) std::swap(min, max);
    // The closed range: draw on [0, 1] with both ends reachable.
    uint32_t r = Gen()();
    float t = static_cast<float>(static_cast<double>(r) / 4294967295.0);
    return min + (max - min) * t;
}

}  // namespace pg
