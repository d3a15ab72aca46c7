#pragma once
// A seedable source of random numbers for game logic (xoshiro256**, seeded through
// splitmix64): the same seed gives the same sequence on every machine. Not for secrets;
// cryptographic randomness comes from engine/crypto.
#include <cstdint>

#include "engine/base/Vector2.hpp"
#include "engine/base/Vector3.hpp"

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed);

    // The process's shared source; seeded from the system at first use unless Seed is called.
    static Random& Shared();

    void Seed(std::uint64_t seed);
    std::uint64_t NextU64();

    // Uniform in [0, 1]: both ends can come out.
    float Value();
    // Uniform whole number from `min` up to `max`, `max` excluded; `min` when max <= min.
    int Range(int min, int max);
    // Uniform in [min, max].
    float Range(float min, float max);
    // A uniform point inside (or on) the unit circle and the unit sphere.
    Vector2 InsideUnitCircle();
    Vector3 InsideUnitSphere();

private:
    std::uint64_t s_[4];
};

}  // namespace engine
