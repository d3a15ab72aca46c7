/*
 * Produces pseudo-random integers, floats and points from four 64-bit words of state. Seed fills
 * the words, NextU64 advances them, and the other draws are built on NextU64, so the order of
 * calls decides what each one gets. Nothing here locks, so threads sharing an instance must
 * coordinate their calls.
 */
#include "engine/random/Random.hpp"

#include <random>

namespace engine {
namespace {

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must stay within 1 to 63, because a shift by 64 is undefined.
constexpr std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

Random::Random(std::uint64_t seed) { Seed(seed); }

Random& Random::Shared() {
    static Random shared([] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }());
    return shared;
}

void Random::Seed(std::uint64_t seed) {
    // SplitMix advances the local seed through its reference, so each word differs.
    for (auto& word : s_) word = SplitMix(seed);
}

std::uint64_t Random::NextU64() {
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    // Taken before s_[1] changes below; the order of these updates defines the sequence.
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps: exact in a float, 0 and 1 both reachable.
    constexpr std::uint32_t kSteps = (1u << 24) - 1;
    return static_cast<float>(NextU64() >> 40) / static_cast<float>(kSteps);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widening first keeps the full int range from overflowing: its span is 4294967295.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Multiply-and-shift with rejection of the biased low zone (Lemire).
    std::uint64_t x = NextU64() >> 32;
    std::uint64_t product = x * span;
    std::uint32_t low = static_cast<std::uint32_t>(product);
    if (low < span) {
        // This is 2^32 mod span, 6 for a span of 10. There x = 3000000000 gives a high half of 6
        // and a large low half, so the result is min + 6.
        const std::uint32_t threshold = static_cast<std::uint32_t>(-static_cast<std::uint32_t>(span) % span);
        while (low < threshold) {
            x = NextU64() >> 32;
            product = x * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(min + static_cast<std::int64_t>(product >> 32));
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

Vector2 Random::InsideUnitCircle() {
    // Points in the square's corners are redrawn, since scaling them inward would spoil the
    // uniform spread.
    for (;;) {
        Vector2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.SqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 Random::InsideUnitSphere() {
    for (;;) {
        Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.SqrMagnitude() <= 1.0f) return p;
    }
}

}  // namespace engine
