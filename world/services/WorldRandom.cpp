/*
 * A pointer checked at each Get selects the random source; an installed source is not owned.
 */
#include "world/services/WorldRandom.hpp"

namespace zarvo {
namespace {

engine::Random* installed = nullptr;

}  // namespace

engine::Random& WorldRandom::Get() { return installed ? *installed : engine::Random::Shared(); }

void WorldRandom::Install(engine::Random* random) { installed = random; }

}  // namespace zarvo
