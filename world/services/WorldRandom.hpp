#pragma once
// The random source of the world's game logic: the process's shared source (seeded per
// map server) unless a test installs its own.
#include "engine/random/Random.hpp"

namespace zarvo {

class WorldRandom {
public:
    static engine::Random& Get();
    static void Install(engine::Random* random);  // null: back to the shared source

    WorldRandom() = delete;
};

}  // namespace zarvo
